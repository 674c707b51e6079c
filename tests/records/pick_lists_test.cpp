// SPDX-License-Identifier: GPL-3.0-or-later
#include "records_fixture.h"

#include "app/records/data_table_model.h"
#include "records/record_lookup.h"

#include <QPushButton>

#include <random>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// Values that differ only in case, accents or spaces, and the blank and empty entries.
const QStringList kValues = {u" "_s,   u""_s,    u"  "_s,  u"smith"_s, u"Smith"_s,
                             u"Zoë"_s, u"Zoe"_s, u"Åsa"_s, u"Jones"_s, u"jones "_s};
const QStringList kTitles = {u"Alien"_s, u"alien"_s, u"Brazil"_s, u"Zelig"_s};

} // namespace

class PickListsTest : public RecordsTest {
protected:
    std::mt19937 random{7};
    qsizetype below(qsizetype n) { return qsizetype(random() % std::uint32_t(n)); }
    const QString& value() { return kValues[below(kValues.size())]; }

    QList<QComboBox*> boxes() const {
        return {form->AUTHOR, form->coauthor, form->GENRE, form->PUBLISHER, form->STORE};
    }
    QList<QStringList> lists() const {
        QList<QStringList> all;
        for (const QComboBox* box : boxes())
            all.append(entries(box));
        return all;
    }

    // The form filled with random values and stored with the main button, in the mode the
    // form is in.
    void storeFromForm() {
        form->TITLE->setText(kTitles[below(kTitles.size())]);
        form->ISBN->setText(QString::number(below(3)));
        for (QComboBox* box :
             {form->AUTHOR, form->coauthor, form->GENRE, form->PUBLISHER, form->STORE})
            box->setEditText(value());
        form->button1_Click();
    }

    // What the window shows must be what rebuilding from every row gives: the same entries as
    // the plain rebuild, in the order the boxes get when the lists are made afresh.
    void expectListsAsRebuilt(int step) {
        const QList<QStringList> kept = lists();
        const records::PickLists rebuilt = records::buildPickLists(form->books);
        const auto asSet = [](const QStringList& list) {
            return QSet<QString>(list.begin(), list.end());
        };
        const QList<QStringList> expected = {rebuilt.stars, rebuilt.coStars, rebuilt.genres,
                                             rebuilt.studios, rebuilt.stores};
        for (qsizetype i = 0; i < kept.size(); ++i)
            EXPECT_EQ(asSet(kept[i]), asSet(expected[i])) << "list " << i << ", step " << step;

        // The same catalog in rows the counts have never seen: the lists are made afresh.
        DataSet fresh = form->books;
        for (QStringView name : {kBooks, kPublishers, kStore}) {
            DataTable& table = fresh.table(name);
            const catalog::RowList rows = table.rows();
            table.clearRows();
            for (const DataRow& row : rows)
                table.appendRow(row);
        }
        form->books = fresh;
        form->bindGridToCatalog();
        form->setupcombos();
        EXPECT_EQ(lists(), kept) << "step " << step;
    }
};

// Records stored, edited, copied and deleted, cells typed into the grid, rows added and removed
// there: after each reset the boxes hold what a rebuild gives, and none of these changes made
// the counts start afresh.
TEST_F(PickListsTest, FollowEveryChangeOfTheWindowAsARebuildWould) {
    for (int step = 0; step < 150; ++step) {
        const qsizetype records = bookCount();
        const int action = records == 0 ? 0 : int(below(7));
        if (action == 0) { // Add DVD and store
            form->menuItem8_Click();
            storeFromForm();
        } else if (action == 1 || action == 2) { // Edit or Copy the current record and store
            selectRecord(int(below(records)));
            (action == 1 ? form->button15_Click() : form->button16_Click());
            storeFromForm();
        } else if (action == 3) { // Delete
            selectRecord(int(below(records)));
            form->button7_Click();
        } else if (action == 4) { // a cell typed into the grid, or into its line for a new row
            selectRecord(0);
            const qsizetype columns[] = {BookStar, BookCoStar, BookGenre, BookTitle};
            const qsizetype row = below(records + 1);
            const QString text = value();
            // Only a typed value adds a row on the line for a new row.
            form->gridModel->setData(form->gridModel->index(int(row), int(columns[below(4)])),
                                     row == records && text.isEmpty() ? u"x"_s : text);
        } else if (action == 5) { // a row removed in the grid
            selectRecord(0);
            form->gridModel->removeRows(int(below(records)), 1);
        } else { // Add + Return, then Cancel
            form->menuItem8_Click();
            form->TITLE->setText(kTitles[below(kTitles.size())]);
            form->GENRE->setEditText(value());
            form->button19_Click();
            form->button2_Click();
        }
        ASSERT_TRUE(form->pickListCounts.matches(form->books)) << "step " << step;
        form->setupcombos();
        if (step % 10 == 9)
            expectListsAsRebuilt(step);
    }
}

// The user double-clicks a star in the grid and types over it: after the next reset the new
// star is offered and the old one, held by no other record, is gone.
TEST_F(PickListsTest, AStarTypedIntoTheGridIsOfferedAfterTheNextReset) {
    addRecord(u"Alien"_s, u"1"_s);
    addRecord(u"Brazil"_s, u"2"_s);
    form->books.table(kBooks).setText(0, BookStar, u"Weaver"_s);
    form->books.table(kBooks).setText(1, BookStar, u"Pryce"_s);
    form->setupcombos();
    selectRecord(0);
    const QModelIndex cell = form->gridModel->index(0, BookStar);
    form->dataGrid1->scrollTo(cell);
    const QPoint at = form->dataGrid1->visualRect(cell).center();
    QTest::mouseClick(form->dataGrid1->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(form->dataGrid1->viewport(), Qt::LeftButton, {}, at);
    QWidget* editor = QApplication::focusWidget();
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, u"Ripley"_s);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the grid takes the typed text after the key
    EXPECT_EQ(table(kBooks).text(0, BookStar), u"Ripley"_s);
    EXPECT_FALSE(entries(form->AUTHOR).contains(u"Ripley"_s)); // not before the reset

    QTest::mouseClick(form->button6, Qt::LeftButton); // Add DVD
    QTest::mouseClick(form->button2, Qt::LeftButton); // Cancel
    EXPECT_EQ(entries(form->AUTHOR), (QStringList{u""_s, u" "_s, u"Pryce"_s, u"Ripley"_s}));
    EXPECT_EQ(entries(form->coauthor), entries(form->AUTHOR));
}
