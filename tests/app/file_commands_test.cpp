// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "catalog/dataset_xml.h"
#include "records/data_table_model.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList titlesIn(const catalog::DataSet& set) {
    QStringList titles;
    const catalog::DataTable& books = set.table(catalog::kBooks);
    for (qsizetype row = 0; row < books.rowCount(); ++row)
        titles.append(books.text(row, catalog::BookTitle));
    return titles;
}

class FileCommandsTest : public FormTest {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A catalog file on disk with the given titles, written the way Save writes it.
    QString catalogFile(const QString& name, const QStringList& titles) {
        catalog::writeDataSetXml(catalogWithTitles(titles), path(name));
        return path(name);
    }

    void openCatalog(const QString& file) {
        desktop.openNames.push_back(file);
        form->menuItem2_Click();
    }

    // What a user could tell about the open catalog.
    QStringList state() const {
        return {titlesIn(form->books).join(u','),
                form->catalogFileName(),
                QString::number(form->changed),
                QString::number(form->autosave->isHidden()),
                QString::number(form->autosave->isChecked()),
                QString::number(form->gridModel->tableRowCount()),
                QString::number(form->gridShowsSnapshot())};
    }
};

} // namespace

TEST_F(FileCommandsTest, OpenReadsTheFileAndShowsItsRows) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s, u"Brazil"_s});
    form->changed = false;
    openCatalog(file);

    EXPECT_EQ(desktop.questionCount(), 0);
    ASSERT_EQ(desktop.dialogs.size(), 1);
    const FileDialogSettings& open = desktop.dialogs[0].settings;
    EXPECT_EQ(open.filter, u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML|All Files(*.*)|*.*"_s);
    EXPECT_EQ(open.defaultExtension, u"cds"_s);
    EXPECT_TRUE(open.title.isEmpty());

    EXPECT_EQ(titlesIn(form->books), (QStringList{u"Alien"_s, u"Brazil"_s}));
    EXPECT_EQ(form->books.tableCount(), 5);
    EXPECT_EQ(form->catalogFileName(), file);
    EXPECT_FALSE(form->changed);
    EXPECT_TRUE(form->autosave->isVisibleTo(form->panel6));
    EXPECT_FALSE(form->autosave->isChecked());
    EXPECT_EQ(form->gridModel->tableRowCount(), 2);
    EXPECT_TRUE(form->isShown(form->dataGrid1));
    EXPECT_FALSE(form->gridShowsSnapshot());
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
}

TEST_F(FileCommandsTest, OpenPromptsBeforeTheDialogEvenWhenCancelled) {
    addBooks({u"Alien"_s});
    form->changed = true;
    const QStringList before = state();
    desktop.answers = {false};
    desktop.openNames = {std::nullopt};
    form->menuItem2_Click();

    ASSERT_EQ(desktop.boxes.size(), 1);
    EXPECT_EQ(desktop.boxes[0].text, u"Do you wish to save changes?"_s);
    EXPECT_EQ(desktop.boxes[0].caption, u"Changes Made"_s);
    EXPECT_EQ(desktop.boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(desktop.dialogs.size(), 1);
    EXPECT_EQ(state(), before);
}

TEST_F(FileCommandsTest, FailedOpenChangesNothingAndNamesTheFile) {
    const QString good = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(good);
    addBooks({u"Brazil"_s});
    form->changed = true;
    form->autosave->setChecked(true);

    QFile garbage(path(u"broken.dvd"_s));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
    garbage.write("<Catalog_x0020_of_x0020_Books><Books><DVD>Half");
    garbage.close();
    const QString bad[] = {path(u"broken.dvd"_s), path(u"missing.dvd"_s), dir.path()};
    for (const QString& file : bad) {
        const QStringList before = state();
        desktop.boxes.clear();
        desktop.answers = {false};
        openCatalog(file);
        ASSERT_EQ(desktop.messageCount(), 1) << file.toStdString();
        const ShownBox& message = desktop.boxes.last();
        EXPECT_TRUE(message.text.contains(file)) << message.text.toStdString();
        EXPECT_EQ(message.icon, MessageIcon::Warning);
        EXPECT_EQ(state(), before) << file.toStdString();
    }
}

TEST_F(FileCommandsTest, NewGivesAnEmptyCatalogWithoutAFileName) {
    openCatalog(catalogFile(u"films.dvd"_s, {u"Alien"_s}));
    form->autosave->setChecked(true);
    form->menuItem8_Click(); // the entry view: New leaves the view as it is
    form->menuItem9_Click();
    EXPECT_EQ(desktop.questionCount(), 0); // nothing changed
    EXPECT_EQ(bookCount(), 0);
    EXPECT_TRUE(form->catalogFileName().isEmpty());
    EXPECT_TRUE(form->autosave->isHidden());
    EXPECT_FALSE(form->autosave->isChecked());
    EXPECT_EQ(form->gridModel->tableRowCount(), 0);
    EXPECT_FALSE(form->gridShowsSnapshot());
    EXPECT_EQ(shownViews(), QStringList{u"panel2"_s});
}

TEST_F(FileCommandsTest, SaveOfAnUnsavedCatalogAsksForANameAndCancelKeepsAll) {
    addBooks({u"Alien"_s});
    form->changed = true;
    const QStringList before = state();
    desktop.saveNames = {std::nullopt};
    form->menuItem3_Click();
    ASSERT_EQ(desktop.dialogs.size(), 1);
    EXPECT_EQ(desktop.dialogs[0].kind, ShownDialog::Save);
    EXPECT_EQ(desktop.dialogs[0].settings.filter,
              u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML"_s);
    EXPECT_EQ(desktop.dialogs[0].settings.defaultExtension, u"cds"_s);
    EXPECT_EQ(state(), before);
}

TEST_F(FileCommandsTest, SaveAsWritesTheCatalogAndSaveThenReusesTheName) {
    addBooks({u"Alien"_s, u"Brazil"_s});
    form->changed = true;
    form->autosave->setChecked(true); // the tick is kept by Save As
    const QString file = path(u"films.dvd"_s);
    desktop.saveNames = {file};
    form->menuItem4_Click();
    EXPECT_EQ(form->catalogFileName(), file);
    EXPECT_FALSE(form->changed);
    EXPECT_TRUE(form->autosave->isVisibleTo(form->panel6));
    EXPECT_TRUE(form->autosave->isChecked());
    EXPECT_EQ(catalog::readDataSetXml(file, catalog::newCatalog()), form->books);

    addBooks({u"Casablanca"_s});
    form->changed = true;
    form->menuItem3_Click(); // no dialog this time
    EXPECT_EQ(desktop.dialogs.size(), 1);
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(catalog::readDataSetXml(file, catalog::newCatalog()), form->books);

    // The dialog opens with the remembered name.
    desktop.saveNames = {std::nullopt};
    form->menuItem4_Click();
    EXPECT_EQ(desktop.dialogs.last().settings.fileName, file);
}

TEST_F(FileCommandsTest, SavedCatalogOpensAgainTheSame) {
    addBooks({u"Alien"_s, u"Brazil"_s});
    form->books.table(catalog::kBooks).setText(1, catalog::BookStar, u""_s);
    catalog::DataTable& loans = form->books.table(catalog::kLoanedTo);
    catalog::DataRow loan = loans.newRow();
    loan.setText(catalog::LoanName, u"Ann <& Bob>"_s);
    loan.setText(catalog::LoanReturned, catalog::kStillOut);
    loans.appendRow(loan);
    const catalog::DataSet saved = form->books;
    desktop.saveNames = {path(u"films.dvd"_s)};
    form->menuItem4_Click();
    form->menuItem9_Click();
    openCatalog(path(u"films.dvd"_s));
    EXPECT_EQ(form->books, saved);
}

TEST_F(FileCommandsTest, AutosaveFollowsSaveAsToTheNewPath) {
    const QString first = catalogFile(u"first.dvd"_s, {u"Alien"_s});
    openCatalog(first);
    form->autosave->setChecked(true);
    const QString second = path(u"second.dvd"_s);
    desktop.saveNames = {second};
    form->menuItem4_Click();
    const QByteArray firstBefore = contents(first);

    addBooks({u"Brazil"_s});
    form->changed = true;
    form->checkautosave();
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(contents(first), firstBefore);
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(second, catalog::newCatalog())),
              (QStringList{u"Alien"_s, u"Brazil"_s}));

    form->autosave->setChecked(false);
    addBooks({u"Casablanca"_s});
    form->changed = true;
    form->checkautosave();
    EXPECT_TRUE(form->changed);
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(second, catalog::newCatalog())).size(), 2);
}

TEST_F(FileCommandsTest, ExitWithChangesAsksAndYesSavesOrOpensSaveAs) {
    // With a file name, Yes writes there.
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    addBooks({u"Brazil"_s});
    form->changed = true;
    desktop.answers = {true};
    form->menuItem6_Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(file, catalog::newCatalog())).size(), 2);

    // Without one, Yes opens Save As; cancelling it keeps the program open with its changes,
    // and a name given there is where the catalog goes.
    SetUp();
    addBooks({u"Alien"_s});
    form->changed = true;
    desktop.dialogs.clear();
    desktop.answers = {true, true};
    desktop.saveNames = {std::nullopt, path(u"named.dvd"_s)};
    form->close(); // the frame's close box behaves the same
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->changed);
    form->close();
    EXPECT_FALSE(form->isVisible());
    ASSERT_EQ(desktop.dialogs.size(), 2);
    EXPECT_EQ(desktop.dialogs[0].kind, ShownDialog::Save);
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(path(u"named.dvd"_s), catalog::newCatalog())),
              QStringList{u"Alien"_s});

    // No changes, no question.
    SetUp();
    desktop.boxes.clear();
    form->menuItem6_Click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

TEST_F(FileCommandsTest, FailedWritesKeepThePreviousFileAndTheChanges) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    const QByteArray before = contents(file);
    addBooks({u"Brazil"_s});
    form->autosave->setChecked(true);
    // A folder where the file should be makes every write fail without touching the file:
    // the catalog file name is pointed at it.
    const QString blocked = path(u"blocked.dvd"_s);
    ASSERT_TRUE(QDir().mkpath(blocked + u"/inside"_s));
    const QString unwritable = path(u"no/such/folder/films.dvd"_s);

    const struct {
        const char* what;
        std::function<void()> run;
    } writes[] = {
        {"Save",
         [&] {
             form->saveFileDialog1.fileName = blocked, form->menuItem3_Click();
         }},
        {"Save As",
         [&] {
             form->saveFileDialog1.fileName = blocked;
             desktop.saveNames = {unwritable};
             form->menuItem4_Click();
             // The failed path does not become the catalog's name.
             EXPECT_EQ(form->catalogFileName(), blocked);
         }},
        {"prompt Yes",
         [&] {
             form->saveFileDialog1.fileName = blocked;
             desktop.answers = {true};
             form->checkforchanges();
         }},
        {"Autosave",
         [&] {
             form->saveFileDialog1.fileName = blocked, form->checkautosave();
         }},
    };
    for (const auto& write : writes) {
        form->changed = true;
        desktop.boxes.clear();
        write.run();
        EXPECT_TRUE(form->changed) << write.what;
        const auto failed =
            std::find_if(desktop.boxes.begin(), desktop.boxes.end(),
                         [](const ShownBox& b) { return b.kind == ShownBox::Message; });
        ASSERT_NE(failed, desktop.boxes.end()) << write.what;
        EXPECT_TRUE(failed->text.contains(u"blocked.dvd"_s) || failed->text.contains(unwritable))
            << failed->text.toStdString();
        EXPECT_EQ(contents(file), before) << write.what;
        EXPECT_EQ(titlesIn(form->books), (QStringList{u"Alien"_s, u"Brazil"_s})) << write.what;
    }
}

// Yes in the prompt with a write that fails holds New, Open and closing back: the catalog
// stays open as it was, still marked changed, and the message says so. Without a file name
// the prompt's Save As is the write.
TEST_F(FileCommandsTest, FailedWriteInThePromptHoldsTheCommandBack) {
    const QString other = catalogFile(u"other.dvd"_s, {u"Zulu"_s});
    const QString blocked = path(u"blocked.dvd"_s);
    ASSERT_TRUE(QDir().mkpath(blocked + u"/inside"_s));
    const QString unwritable = path(u"no/such/folder/films.dvd"_s);

    const struct {
        const char* command;
        std::function<void(Form1&)> run;
    } commands[] = {
        {"New",
         [](Form1& f) {
             f.menuItem9_Click();
         }},
        {"Open",
         [](Form1& f) {
             f.menuItem2_Click();
         }},
        {"Exit",
         [](Form1& f) {
             f.menuItem6_Click();
         }},
        {"frame close",
         [](Form1& f) {
             f.close();
         }},
    };
    for (const bool named : {true, false}) {
        for (const auto& command : commands) {
            SCOPED_TRACE(std::string(command.command) + (named ? " with a file name" : " unnamed"));
            SetUp();
            desktop.boxes.clear();
            addBooks({u"Alien"_s, u"Brazil"_s});
            form->bindGridToCatalog();
            form->changed = true;
            if (named)
                form->saveFileDialog1.fileName = blocked;
            else
                desktop.saveNames = {unwritable};
            desktop.answers = {true};
            desktop.openNames = {other}; // never asked for: the open dialog must not come
            const QStringList before = state();

            command.run(*form);
            EXPECT_TRUE(form->isVisible());
            EXPECT_EQ(state(), before);
            EXPECT_EQ(desktop.openNames.size(), 1u);
            ASSERT_EQ(desktop.messageCount(), 1);
            const ShownBox& failed = desktop.boxes.last();
            EXPECT_TRUE(failed.text.contains(named ? u"blocked.dvd"_s : unwritable))
                << failed.text.toStdString();
            EXPECT_TRUE(failed.text.contains(u"was not saved and is still open"_s))
                << failed.text.toStdString();
        }
    }
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(other, catalog::newCatalog())),
              QStringList{u"Zulu"_s});
}

// A data-set file that holds tables, none of them the catalog's, is no catalog: opening it
// changes nothing, so the next save cannot overwrite it. A file without tables is an empty
// catalog.
TEST_F(FileCommandsTest, OpenRefusesAFileThatIsNotACatalog) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    const QString report = path(u"report.xml"_s);
    catalog::DataSet saved(u"NewDataSet"_s);
    catalog::DataTable& table = saved.addTable(u"Table1"_s);
    table.addColumn(u"DVD"_s);
    table.appendRow(table.newRow());
    catalog::writeDataSetXml(saved, report);
    const QByteArray reportBytes = contents(report);
    form->changed = true;
    const QStringList before = state();

    desktop.answers = {false};
    openCatalog(report);
    EXPECT_EQ(state(), before);
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_TRUE(desktop.boxes.last().text.contains(u'"' + report + u"\" is not a catalog"_s))
        << desktop.boxes.last().text.toStdString();
    form->menuItem3_Click();
    EXPECT_EQ(contents(report), reportBytes);

    const QString empty = path(u"empty.xml"_s);
    catalog::writeDataSetXml(catalog::DataSet(u"NewDataSet"_s), empty);
    openCatalog(empty);
    EXPECT_EQ(state(), (QStringList{u""_s, empty, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
}
