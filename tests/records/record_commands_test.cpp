// SPDX-License-Identifier: GPL-3.0-or-later
#include "records_fixture.h"

#include "app/records/data_table_model.h"

#include <QAbstractItemModelTester>

using namespace Qt::StringLiterals;
using namespace catalog;

class RecordCommandsTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        addRecord(u"Alien"_s, u"1"_s, u"Fox"_s);
        addRecord(u"Brazil"_s, u"2"_s);
        addRecord(u"Brazil"_s, u"3"_s);
        addRecord(u"Zelig"_s, u"4"_s);
        addRow(kPublishers, {u"Fox"_s, u"Pico Blvd"_s});
        addRow(kRating, {u"Brazil"_s, u"Dystopia"_s, u"5"_s});
    }
    QStringList titleAndId() const {
        QStringList keys;
        for (const DataRow& row : table(kBooks).rows())
            keys.append(row.text(BookTitle) + u'/' + row.text(BookId));
        return keys;
    }
};

// Storing in Edit mode removes the current record first and puts the stored one at its
// title's place; Copy stores a new record under the copied key, which overwrites the first
// row holding that key.
TEST_F(RecordCommandsTest, EditAndCopyStoreAtTheTitlesPlace) {
    const struct {
        const char* what;
        void (Form1::*command)();
        int current;
        QString newTitle; // empty: unchanged
        QStringList after;
    } cases[] = {
        {"edit, title unchanged",
         &Form1::button15_Click,
         0,
         {},
         {u"Alien/1"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
        {"edit, title changed",
         &Form1::button15_Click,
         0,
         u"Xanadu"_s,
         {u"Brazil/2"_s, u"Brazil/3"_s, u"Xanadu/1"_s, u"Zelig/4"_s}},
        {"edit of a second row lands before the first of its title",
         &Form1::button15_Click,
         2,
         {},
         {u"Alien/1"_s, u"Brazil/3"_s, u"Brazil/2"_s, u"Zelig/4"_s}},
        {"copy, key unchanged: the first row is overwritten",
         &Form1::button16_Click,
         1,
         {},
         {u"Alien/1"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
        {"copy of the second row overwrites nothing: it lands before the first",
         &Form1::button16_Click,
         2,
         {},
         {u"Alien/1"_s, u"Brazil/3"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
        {"copy, title changed",
         &Form1::button16_Click,
         3,
         u"Annie"_s,
         {u"Alien/1"_s, u"Annie/4"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
    };
    const QStringList start = titleAndId();
    for (const auto& c : cases) {
        form->books.table(kBooks).clearRows();
        for (const QString& key : start)
            addRecord(key.section(u'/', 0, 0), key.section(u'/', 1), u"Fox"_s);
        selectRecord(c.current);
        (form.get()->*c.command)();
        EXPECT_EQ(shownViews(), QStringList{u"panel2"_s}) << c.what;
        EXPECT_FALSE(form->button19->isVisibleTo(form.get())) << c.what;
        EXPECT_EQ(form->ISBN->text(), start[c.current].section(u'/', 1)) << c.what;
        EXPECT_EQ(form->Address->text(), u"Pico Blvd"_s) << c.what; // the studio's look-up
        if (!c.newTitle.isEmpty())
            form->TITLE->setText(c.newTitle);
        form->button1_Click();
        EXPECT_EQ(titleAndId(), c.after) << c.what;
        EXPECT_EQ(form->button1->text(), u"Add"_s) << c.what;
        EXPECT_EQ(form->gridModel->tableRowCount(), c.after.size()) << c.what;
    }
}

TEST_F(RecordCommandsTest, EditFillsEveryFieldAndTheReviewFromTheLiveCatalog) {
    selectRecord(1);
    form->books.table(kBooks).setText(1, BookCoverType, u"Sleeve"_s);
    form->books.table(kBooks).setText(1, BookYear, u"1985"_s);
    form->bindGridToSnapshot();
    form->dataGrid1->setCurrentIndex(form->gridModel->index(1, 0));
    // A cell typed into the snapshot reaches the catalog, and so what Edit reads.
    form->gridModel->setData(form->gridModel->index(1, BookYear), u"2000"_s);
    form->button15_Click();
    EXPECT_EQ(form->TITLE->text(), u"Brazil"_s);
    EXPECT_EQ(form->YEAR->text(), u"2000"_s);
    EXPECT_EQ(form->cvrtype->currentText(), u"Sleeve"_s);
    EXPECT_EQ(form->TITLEREVIEW->toPlainText(), u"Dystopia"_s);
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
}

TEST_F(RecordCommandsTest, EditWithoutACurrentRecordKeepsTheFormAndStoresANewRecord) {
    form->books.table(kBooks).clearRows();
    form->bindGridToSnapshot();
    form->TITLE->setText(u"Typed"_s);
    form->button15_Click();
    EXPECT_EQ(form->TITLE->text(), u"Typed"_s);
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
    form->button1_Click();
    EXPECT_EQ(titleAndId(), QStringList{u"Typed/"_s});
}

TEST_F(RecordCommandsTest, DeleteRemovesOnlyTheRecordAndKeepsItsReview) {
    form->changed = false;
    selectRecord(1);
    form->button7_Click();
    EXPECT_EQ(titleAndId(), (QStringList{u"Alien/1"_s, u"Brazil/3"_s, u"Zelig/4"_s}));
    EXPECT_TRUE(form->gridShowsSnapshot());
    EXPECT_EQ(form->dataGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(form->changed) << "closing must ask about the deletion";
    EXPECT_EQ(table(kRating).rowCount(), 1);

    form->dataGrid1->setCurrentIndex(form->gridModel->index(1, 0));
    form->button7_Click(); // no record of the title is left
    EXPECT_EQ(titleAndId(), (QStringList{u"Alien/1"_s, u"Zelig/4"_s}));
    form->menuItem8_Click();
    form->TITLE->setText(u"Brazil"_s);
    form->TITLE_Leave();
    EXPECT_EQ(form->TITLEREVIEW->toPlainText(), u"Dystopia"_s);
}

// Rows added and removed in a snapshot are added and removed in the catalog too, so that the
// grid's row numbers are always the catalog's.
TEST_F(RecordCommandsTest, RowsAddedAndRemovedInASnapshotAreTheCatalogs) {
    DataTableModel* model = form->gridModel;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    form->bindGridToSnapshot();
    form->changed = false;
    EXPECT_EQ(model->rowCount(), 5); // the line for a new row
    form->dataGrid1->selectRow(0);
    form->deleteGridRows();
    EXPECT_EQ(titleAndId(), (QStringList{u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}));
    EXPECT_TRUE(form->changed);
    EXPECT_TRUE(model->setData(model->index(3, BookTitle), u"Alien"_s));
    EXPECT_EQ(titleAndId(), (QStringList{u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s, u"Alien/"_s}));
    EXPECT_EQ(std::as_const(form->gridSnapshot).table(kBooks), table(kBooks));
}

// Rows are added at the end and removed where they stand on the live catalog.
TEST_F(RecordCommandsTest, TheGridAddsAndRemovesRowsOfTheLiveCatalog) {
    DataTableModel* model = form->gridModel;
    QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    form->bindGridToCatalog();
    form->changed = false;

    ASSERT_EQ(model->rowCount(), 5); // the line for a new row
    EXPECT_EQ(model->headerData(4, Qt::Vertical).toString(), u"*"_s);
    EXPECT_TRUE(model->setData(model->index(4, BookYear), u"2001"_s));
    EXPECT_EQ(table(kBooks).rowCount(), 5);
    EXPECT_EQ(table(kBooks).text(4, BookYear), u"2001"_s);
    EXPECT_FALSE(table(kBooks).row(4).isSet(BookTitle));
    EXPECT_EQ(model->rowCount(), 6);

    form->dataGrid1->selectRow(1);
    form->deleteGridRows();
    EXPECT_EQ(titleAndId(), (QStringList{u"Alien/1"_s, u"Brazil/3"_s, u"Zelig/4"_s, u"/"_s}));
    form->dataGrid1->setCurrentIndex(model->index(4, 0)); // the line for a new row
    EXPECT_EQ(form->currentRecord(), -1);
    EXPECT_TRUE(form->changed);
}

// Whatever the user does to the catalog in the grid, over the catalog or a snapshot of it,
// marks it changed, so that closing asks; an editor opened and closed without typing changes
// nothing.
TEST_F(RecordCommandsTest, GridEditsOfTheLiveCatalogMarkItChanged) {
    const struct {
        const char* edit;
        bool snapshot;
        int row;
        int column;
        QString typed; // empty: Delete on the row
        bool changes;
        QStringList after;
    } cases[] = {
        {"typed cell",
         false,
         0,
         BookId,
         u"9"_s,
         true,
         {u"Alien/9"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
        {"line for a new row",
         false,
         4,
         BookTitle,
         u"Heat"_s,
         true,
         {u"Alien/1"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s, u"Heat/"_s}},
        {"Delete key", false, 1, BookTitle, {}, true, {u"Alien/1"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
        {"typed cell of a snapshot",
         true,
         0,
         BookId,
         u"9"_s,
         true,
         {u"Alien/9"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edit);
        SetUp();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        if (c.snapshot)
            form->bindGridToSnapshot();
        else
            form->bindGridToCatalog();
        form->changed = false;
        QTableView* grid = form->dataGrid1;
        grid->setFocus();
        grid->setCurrentIndex(grid->model()->index(c.row, c.column));
        if (c.typed.isEmpty()) {
            grid->selectRow(c.row);
            QTest::keyClick(grid, Qt::Key_Delete);
        } else {
            // The first key opens the editor over the cell, replacing its text; each key goes
            // to whatever has the focus.
            for (const QChar key : c.typed)
                QTest::keyClicks(QApplication::focusWidget(), QString(key));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QApplication::processEvents(); // the editor commits once the key is handled
        }
        EXPECT_EQ(titleAndId(), c.after);
        EXPECT_EQ(form->changed, c.changes);
    }

    // An editor opened on an unset cell and closed by Return gives back nothing: the cell
    // stays unset. (F2 is the window's Edit DVD key.)
    form->bindGridToCatalog();
    form->changed = false;
    form->dataGrid1->edit(form->gridModel->index(0, BookYear));
    ASSERT_NE(qobject_cast<QLineEdit*>(QApplication::focusWidget()), nullptr);
    ASSERT_TRUE(form->dataGrid1->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QApplication::processEvents(); // the editor commits once the key is handled
    EXPECT_FALSE(table(kBooks).row(0).isSet(BookYear));
    EXPECT_FALSE(form->changed);
}

TEST_F(RecordCommandsTest, HeaderClicksNeverReorderTheRows) {
    form->bindGridToCatalog();
    QHeaderView* header = form->dataGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(BookTitle) + 5, 5));
    EXPECT_EQ(titleAndId(),
              (QStringList{u"Alien/1"_s, u"Brazil/2"_s, u"Brazil/3"_s, u"Zelig/4"_s}));
    EXPECT_EQ(form->gridModel->data(form->gridModel->index(3, 0)).toString(), u"Zelig"_s);
}
