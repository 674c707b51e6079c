// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/data_table_model.h"
#include "catalog/dataset_xml.h"
#include "dbase_writer.h"
#include "form_fixture.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using namespace testdbf;

namespace {

RowCells dvd(const QByteArray& id, const QByteArray& title, const QByteArray& star) {
    // Like the tool test's rows, but with the co-star chosen per row.
    return {{id, title, "Drama", star, "", "Director", "", "1999", "120", "Shop", "20040315"}};
}

class ImportViewTest : public FormTest {
protected:
    QTemporaryDir folder;

    void writeTable(const QList<RowCells>& rows) {
        ASSERT_TRUE(writeFile(folder.filePath(u"dvd.dbf"_s), dbaseTable({version1Fields(), rows})));
    }
    void openImportView() {
        // Opens the import view, then points its folder box at the fixture's folder, which holds
        // dvd.dbf once writeTable has run.
        form->menuItem27_Click();
        form->dir->setText(folder.path());
    }
    QStringList titles() const {
        QStringList out;
        // Reads the titles through the const catalog, in the catalog's row order.
        for (const catalog::DataRow& row : std::as_const(form->books).table(catalog::kBooks).rows())
            out.append(row.text(catalog::BookTitle));
        return out;
    }
};

} // namespace

TEST_F(ImportViewTest, ImportsEveryRowAndReturnsToTheCollectionView) {
    writeTable({dvd("2", "Zulu", "Caine"), dvd("1", "Alien", "Weaver")});
    openImportView();
    EXPECT_EQ(shownViews(), (QStringList{u"panel2"_s, u"panel20"_s}));
    form->button32_Click();

    // Written as Zulu then Alien, the rows come out as Alien then Zulu.
    EXPECT_EQ(titles(), (QStringList{u"Alien"_s, u"Zulu"_s}));
    const catalog::DataTable& books = std::as_const(form->books).table(catalog::kBooks);
    // Weaver at row 0 shows that the whole record moved with its title.
    EXPECT_EQ(books.text(0, catalog::BookCoStar), u"Weaver"_s);
    EXPECT_TRUE(form->changed);
    EXPECT_TRUE(form->gridShowsSnapshot());
    EXPECT_EQ(form->gridModel->tableRowCount(), 2);
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    // After a good import the status line is empty.
    EXPECT_TRUE(form->label55->text().isEmpty());
}

TEST_F(ImportViewTest, AnImportAfterEditRemovesNoRecord) {
    addBooks({u"Kept"_s});
    form->bindGridToCatalog();
    // "Edit" on button1 stands for the form in edit mode; the import must leave the record being
    // edited in place.
    form->button1->setText(u"Edit"_s);
    writeTable({dvd("9", "New", "S")});
    openImportView();
    form->button32_Click();
    EXPECT_EQ(titles(), (QStringList{u"Kept"_s, u"New"_s}));
}

TEST_F(ImportViewTest, AFailureSaysSoInTheStatusLineAndKeepsTheView) {
    // No writeTable call here, so the folder holds no table.
    openImportView(); // the folder holds no table
    form->button32_Click();
    EXPECT_EQ(form->label55->text(), u"Unable to import Data"_s);
    EXPECT_TRUE(form->isShown(form->panel20));
    EXPECT_EQ(bookCount(), 0);
    EXPECT_FALSE(form->changed);
    // With no data-access version reported, no update question is asked after the failure.
    EXPECT_EQ(desktop.questionCount(), 0); // no data-access version on this platform

    form->button33_Click(); // Cancel, then the view again: the status line stays
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    form->menuItem27_Click();
    EXPECT_EQ(form->label55->text(), u"Unable to import Data"_s);
}

TEST_F(ImportViewTest, OldDataAccessComponentsAreOfferedAnUpdate) {
    const struct {
        std::optional<QString> version;
        bool asked;
    } cases[] = {{u"2.5"_s, true}, {u"2.8"_s, false}, {u"6.0"_s, false}, {std::nullopt, false}};
    for (const auto& c : cases) {
        desktop.boxes.clear();
        desktop.opened.clear();
        desktop.accessVersion = c.version;
        if (c.asked)
            desktop.answers.push_back(true);
        form->checkDataAccessVersion();
        EXPECT_EQ(desktop.questionCount(), c.asked ? 1 : 0)
            << c.version.value_or(u"none"_s).toStdString();
        EXPECT_EQ(desktop.opened.size(), c.asked ? 1 : 0);
        if (c.asked) {
            EXPECT_EQ(desktop.boxes.first().caption, u"Update Files"_s);
        }
    }
}

TEST_F(ImportViewTest, WithAutosaveTheFileIsWrittenOnceWithEveryRow) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"c.dvd"_s);
    // The queued name answers the Save As dialog that menuItem4 opens.
    desktop.saveNames.push_back(path);
    form->menuItem4_Click(); // Save As gives the catalog a file and shows Autosave
    form->autosave->setChecked(true);
    writeTable({dvd("1", "A", "S"), dvd("2", "B", "S")});
    openImportView();
    form->button32_Click();
    EXPECT_FALSE(form->changed);
    // The file on disk equals the catalog in memory and changed is cleared, so autosave wrote it
    // after all the rows were in.
    EXPECT_EQ(catalog::readDataSetXml(path, catalog::newCatalog()), form->books);
}

TEST_F(ImportViewTest, AFailedAutosaveKeepsTheImportedRowsAndSaysWhichFile) {
    QTemporaryDir dir;
    const QString path = dir.filePath(u"gone/c.dvd"_s);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"gone"_s));
    desktop.saveNames.push_back(path);
    form->menuItem4_Click();
    form->autosave->setChecked(true);
    // The folder is removed after Save As, so the autosave write after the import fails.
    ASSERT_TRUE(QDir(dir.filePath(u"gone"_s)).removeRecursively());
    writeTable({dvd("1", "A", "S"), dvd("2", "B", "S")});
    openImportView();
    desktop.boxes.clear();
    form->button32_Click();
    EXPECT_EQ(titles(), (QStringList{u"A"_s, u"B"_s}));
    // changed stays set because the rows are in memory but not on disk.
    EXPECT_TRUE(form->changed);
    EXPECT_EQ(form->label55->text(), u"2 rows were imported, but c.dvd could not be written."_s);
    EXPECT_TRUE(form->panel20->isVisibleTo(form.get()));
    // The boxes are cleared before the import, so the one box counted is the write's warning.
    ASSERT_EQ(desktop.boxes.size(), 1); // the write's own warning, no update question
    EXPECT_TRUE(desktop.boxes.first().text.contains(QDir::toNativeSeparators(path)))
        << desktop.boxes.first().text.toStdString();
}

TEST_F(FormTest, HelpOpensTheWorkingDirectorysHelpFileOrSaysWhereItLooked) {
    QTemporaryDir dir;
    // MyPath must end in a separator; the help file name is appended to it.
    form->MyPath = dir.path() + u'/';
    form->menuItem23_Click();
    // With no help file, one message names the path looked at and nothing is opened.
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_TRUE(desktop.boxes.first().text.contains(dir.filePath(u"reelkeeper.chm"_s)));
    EXPECT_TRUE(desktop.opened.isEmpty());

    // An empty file is enough for the help to open as a local file URL.
    QFile help(dir.filePath(u"reelkeeper.chm"_s));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    form->menuItem23_Click();
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(help.fileName())});
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
}

TEST_F(FormTest, AboutClearsTheFormAndBackReturnsToTheCollectionView) {
    form->menuItem8_Click(); // the entry view, with something typed
    // Text typed in the entry view must be cleared by About.
    form->TITLE->setText(u"typed"_s);
    form->menuItem22_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel14"_s});
    EXPECT_EQ(form->label53->text(), u"Reelkeeper"_s);
    EXPECT_EQ(form->label52->text(), u"Version 2.0"_s);
    EXPECT_TRUE(form->TITLE->text().isEmpty());
    form->button36_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    // Back also resets button1 from its entry-view text to Add.
    EXPECT_EQ(form->button1->text(), u"Add"_s);
}

// The whole import is one step, named with the culture's digit grouping; undoing it gives
// back the catalog and the pick lists as they were, and the catalog is unchanged again.
TEST_F(ImportViewTest, AnImportIsOneStepToUndo) {
    addBooks({u"Kept"_s});
    form->bindGridToCatalog();
    QList<RowCells> rows;
    for (int i = 0; i < 1234; ++i)
        rows.append(dvd(QByteArray::number(i), "Film " + QByteArray::number(i), "Star"));
    writeTable(rows);
    // Snapshot that the undo must give back exactly.
    const catalog::DataSet before = form->books;
    openImportView();
    QTest::mouseClick(form->button32, Qt::LeftButton);
    ASSERT_EQ(bookCount(), 1235);
    // The imported co-star is in the AUTHOR pick list after the import and gone again after the
    // undo.
    ASSERT_GE(form->AUTHOR->findText(u"Star"_s), 0);
    EXPECT_EQ(form->undoAction->text(), u"Undo Import 1,234 DVDs"_s);

    form->undoAction->trigger();
    EXPECT_EQ(form->books, before);
    EXPECT_FALSE(form->changed);
    // The grid shows the one kept row again after the undo.
    EXPECT_EQ(form->gridModel->tableRowCount(), 1);
    EXPECT_EQ(form->AUTHOR->findText(u"Star"_s), -1);
    EXPECT_EQ(form->redoAction->text(), u"Redo Import 1,234 DVDs"_s);

    // Redo restores all 1235 rows and sets changed again.
    form->redoAction->trigger();
    EXPECT_EQ(bookCount(), 1235);
    EXPECT_TRUE(form->changed);
}
