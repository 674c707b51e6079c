// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "app/records/data_table_model.h"
#include "catalog/dataset_xml.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTableView>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Returns the file's bytes, or an empty array when it cannot be opened, so a missing file and an
// empty one compare equal.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Reads the BookTitle column of every row of the books table, in row order.
QStringList titlesIn(const catalog::DataSet& set) {
    QStringList titles;
    const catalog::DataTable& books = set.table(catalog::kBooks);
    for (qsizetype row = 0; row < books.rowCount(); ++row)
        titles.append(books.text(row, catalog::BookTitle));
    return titles;
}

class FileCommandsTest : public FormTest {
protected:
    // A member of the fixture, so re-running SetUp() inside a test keeps the same directory and
    // the files already written there.
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // A catalog file on disk with the given titles, written the way Save writes it.
    QString catalogFile(const QString& name, const QStringList& titles) {
        catalog::writeDataSetXml(catalogWithTitles(titles), path(name));
        // The full path is returned so tests can compare it directly with catalogFileName() and
        // with the texts of boxes.
        return path(name);
    }

    // The file is queued as the Open dialog's answer before the Open command runs. Any save
    // question the command raises first needs its own answer queued by the caller.
    void openCatalog(const QString& file) {
        desktop.openNames.push_back(file);
        form->menuItem2_Click();
    }

    // What a user could tell about the open catalog.
    QStringList state() const {
        // Seven entries in fixed order: titles joined by commas, file name, changed flag, autosave
        // box hidden, autosave box ticked, grid row count and whether the grid shows a snapshot.
        // Flags appear as "0" or "1".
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
    // With changed cleared, Open must go straight to its dialog, which the zero question count
    // checks.
    form->changed = false;
    openCatalog(file);

    EXPECT_EQ(desktop.questionCount(), 0);
    ASSERT_EQ(desktop.dialogs.size(), 1);
    const FileDialogSettings& open = desktop.dialogs[0].settings;
    // Open offers an All Files pair that Save's filter lacks, and no title of its own.
    EXPECT_EQ(open.filter, u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML|All Files(*.*)|*.*"_s);
    EXPECT_EQ(open.defaultExtension, u"cds"_s);
    EXPECT_TRUE(open.title.isEmpty());

    EXPECT_EQ(titlesIn(form->books), (QStringList{u"Alien"_s, u"Brazil"_s}));
    EXPECT_EQ(form->books.tableCount(), 5);
    EXPECT_EQ(form->catalogFileName(), file);
    EXPECT_FALSE(form->changed);
    // The autosave box is offered once the catalog has a file name, but it starts unticked.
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
    // The question comes before the dialog. Answering No and then cancelling the dialog with
    // nullopt must leave all seven state entries as they were.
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
    // Unclosed elements make the XML unreadable, so it cannot load as a catalog.
    garbage.write("<Catalog_x0020_of_x0020_Books><Books><DVD>Half");
    garbage.close();
    // The three failures are a truncated file, a file that does not exist, and the directory
    // itself.
    const QString bad[] = {path(u"broken.dvd"_s), path(u"missing.dvd"_s), dir.path()};
    for (const QString& file : bad) {
        const QStringList before = state();
        desktop.boxes.clear();
        // changed stays true after each failed open, so every pass needs a No queued for the save
        // question.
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
    // The view is switched first so the test can check that New keeps it as panel2.
    form->menuItem8_Click(); // the entry view: New leaves the view as it is
    form->menuItem9_Click();
    EXPECT_EQ(desktop.questionCount(), 0); // nothing changed
    EXPECT_EQ(bookCount(), 0);
    EXPECT_TRUE(form->catalogFileName().isEmpty());
    // With no file name there is nothing to autosave to, so the box is hidden and its tick
    // cleared.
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
    // nullopt is the test desktop's way of cancelling the save dialog.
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
    // With a name already known, Save writes without a dialog, so the dialog count stays at 1.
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
    // An empty star text and a loan name full of XML special characters must both survive the
    // round trip.
    form->books.table(catalog::kBooks).setText(1, catalog::BookStar, u""_s);
    catalog::DataTable& loans = form->books.table(catalog::kLoanedTo);
    catalog::DataRow loan = loans.newRow();
    loan.setText(catalog::LoanName, u"Ann <& Bob>"_s);
    loan.setText(catalog::LoanReturned, catalog::kStillOut);
    loans.appendRow(loan);
    // The copy is taken before saving so it can be compared with what is read back.
    const catalog::DataSet saved = form->books;
    desktop.saveNames = {path(u"films.dvd"_s)};
    form->menuItem4_Click();
    // New, then Open, so the comparison is against data read from disk and not what stayed in
    // memory.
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
    // Autosave now writes to the Save As target and leaves the first file byte for byte.
    form->checkautosave();
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(contents(first), firstBefore);
    EXPECT_EQ(titlesIn(catalog::readDataSetXml(second, catalog::newCatalog())),
              (QStringList{u"Alien"_s, u"Brazil"_s}));

    // Unticking stops autosave: changed stays true and the second file keeps its two titles.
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
    // A directory at the catalog's path, with a child folder in it.
    ASSERT_TRUE(QDir().mkpath(blocked + u"/inside"_s));
    const QString unwritable = path(u"no/such/folder/films.dvd"_s);

    const struct {
        const char* what;
        std::function<void()> run;
    } writes[] = {
        {"Save",
         [&] {
             // The comma operator sets the name and runs Save in one statement.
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
    // Each write starts marked changed and with no boxes. Afterwards it must still be changed, a
    // message must name the failed path, the original file must be untouched and the in-memory
    // titles kept.
    for (const auto& write : writes) {
        form->changed = true;
        desktop.boxes.clear();
        write.run();
        EXPECT_TRUE(form->changed) << write.what;
        // Questions such as the save prompt can come before the failure message, so the first
        // Message-kind box is searched for.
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
    // other.dvd is what Open would load if its dialog ever came; the last check proves it was
    // never read into the window and saved over.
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
    // Eight runs, each on a fresh form: the four commands with a name pointing at the blocked
    // folder, and without a name, where the prompt's Save As answers with an unwritable path.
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
            // The queued open name is still there, so Open never reached its dialog.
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
    // This data set has one table, Table1 with a DVD column, and none of the catalog's tables.
    catalog::DataSet saved(u"NewDataSet"_s);
    catalog::DataTable& table = saved.addTable(u"Table1"_s);
    table.addColumn(u"DVD"_s);
    table.appendRow(table.newRow());
    catalog::writeDataSetXml(saved, report);
    const QByteArray reportBytes = contents(report);
    form->changed = true;
    const QStringList before = state();

    // changed is true, so the save question comes first and is answered No.
    desktop.answers = {false};
    openCatalog(report);
    EXPECT_EQ(state(), before);
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_TRUE(desktop.boxes.last().text.contains(u'"' + report + u"\" is not a catalog"_s))
        << desktop.boxes.last().text.toStdString();
    // The refused file did not become the catalog's name, so Save goes to films.dvd and report.xml
    // keeps its bytes.
    form->menuItem3_Click();
    EXPECT_EQ(contents(report), reportBytes);

    const QString empty = path(u"empty.xml"_s);
    catalog::writeDataSetXml(catalog::DataSet(u"NewDataSet"_s), empty);
    openCatalog(empty);
    // The empty file opens as a catalog without rows under its own name, unchanged, with the
    // autosave box shown but unticked and an empty grid.
    EXPECT_EQ(state(), (QStringList{u""_s, empty, u"0"_s, u"0"_s, u"0"_s, u"0"_s, u"0"_s}));
}

namespace {

// The values follow the button order Overwrite, Save As…, Cancel, so the indexes are 0, 1 and 2.
// The expected default and cancel button is CancelSave, that is 2.
enum ChangedFileChoice { Overwrite, SaveElsewhere, CancelSave };

QStringList titlesOnDisk(const QString& file) {
    return titlesIn(catalog::readDataSetXml(file, catalog::newCatalog()));
}

} // namespace

// Another program added rows to the open catalog's file. No write replaces it unasked: Save,
// Save As onto it, Autosave and the save question ask, naming the file. Cancel, the default,
// keeps both the other program's file and the window's changes; Overwrite writes; Save As…
// puts the catalog elsewhere and leaves the file alone.
TEST_F(FileCommandsTest, NoSaveReplacesAFileChangedOnDiskUnasked) {
    // dialogFirst marks the command whose own Save dialog comes before the question, so its name
    // is queued ahead of any other.
    const struct {
        const char* command;
        bool dialogFirst;
        std::function<void(Form1&)> run;
    } saves[] = {
        {"Save", false,
         [](Form1& f) {
             f.menuItem3->trigger();
         }},
        {"Save As onto it", true,
         [](Form1& f) {
             f.menuItem4->trigger();
         }},
        {"Autosave", false,
         [](Form1& f) {
             f.autosave->setChecked(true);
             f.checkautosave();
         }},
        {"the save question", false,
         [](Form1& f) {
             f.menuItem6->trigger();
         }},
    };
    // Four commands times three choices gives twelve runs, each on a fresh form and a freshly
    // written file.
    for (const auto& save : saves) {
        for (const ChangedFileChoice choice : {CancelSave, Overwrite, SaveElsewhere}) {
            SCOPED_TRACE(std::string(save.command) + " choosing " + std::to_string(choice));
            SetUp();
            const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s, u"Brazil"_s});
            const QString elsewhere = path(u"elsewhere.dvd"_s);
            QFile::remove(elsewhere);
            openCatalog(file);
            addBooks({u"Casablanca"_s});
            form->changed = true;
            const QStringList mine = titlesIn(form->books);
            // Writing the file after it was opened stands for the other program adding Dune and
            // Eraserhead. Its bytes are kept so the test can show they survive.
            catalog::writeDataSetXml(
                catalogWithTitles({u"Alien"_s, u"Brazil"_s, u"Dune"_s, u"Eraserhead"_s}), file);
            const QByteArray theirs = contents(file);
            desktop.boxes.clear();
            desktop.saveNames.clear();
            // The single true answers the save question, which only the Exit case asks. choices
            // holds the button index for the File Changed question.
            desktop.answers = {true};
            if (save.dialogFirst)
                desktop.saveNames.push_back(file);
            // Save As… from the question opens one more Save dialog, which needs its own name.
            if (choice == SaveElsewhere)
                desktop.saveNames.push_back(elsewhere);
            desktop.choices = {choice};

            save.run(*form);
            // Each run asks the File Changed question exactly once and consumes the single queued
            // choice.
            ASSERT_TRUE(desktop.choices.empty());
            const ShownBox& asked = desktop.boxes.last();
            EXPECT_EQ(asked.caption, u"File Changed"_s);
            EXPECT_EQ(asked.text, file + u"\n\nThe file has been changed by another program since "
                                         u"it was opened. Overwrite it, save under another "
                                         u"name, or cancel?"_s);
            EXPECT_EQ(asked.buttons, (QStringList{u"Overwrite"_s, u"Save As…"_s, u"Cancel"_s}));
            EXPECT_EQ(asked.defaultButton, CancelSave);
            EXPECT_EQ(asked.cancelButton, CancelSave);
            // The question replaces any failure message, so none is shown.
            EXPECT_EQ(desktop.messageCount(), 0);
            if (choice == Overwrite) {
                EXPECT_EQ(titlesOnDisk(file), mine);
            } else {
                EXPECT_EQ(contents(file), theirs);
            }
            if (choice == SaveElsewhere) {
                EXPECT_EQ(titlesOnDisk(elsewhere), mine);
            }
            if (choice == CancelSave) {
                EXPECT_TRUE(form->isVisible());
                EXPECT_TRUE(form->changed);
                EXPECT_EQ(titlesIn(form->books), mine);
                EXPECT_EQ(form->catalogFileName(), file);
            }
        }
    }
    // Once overwritten, the file is the window's own again: the next save asks nothing.
    SetUp();
    desktop.boxes.clear();
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    catalog::writeDataSetXml(catalogWithTitles({u"Brazil"_s}), file);
    desktop.choices = {Overwrite};
    form->menuItem3->trigger();
    addBooks({u"Casablanca"_s});
    form->menuItem3->trigger();
    EXPECT_EQ(desktop.questionCount(), 1);
    EXPECT_EQ(titlesOnDisk(file), (QStringList{u"Alien"_s, u"Casablanca"_s}));
}

// A catalog the user marked read-only is not replaced: the window says so and offers Save As.
TEST_F(FileCommandsTest, AReadOnlyCatalogIsNotReplacedAndSaveAsIsOffered) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    // Owner and group may only read. Choice 1 is Cancel, since this question's buttons are Save
    // As… and Cancel.
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    const QByteArray before = contents(file);
    addBooks({u"Brazil"_s});
    form->changed = true;

    desktop.choices = {1};
    form->menuItem3->trigger();
    ASSERT_EQ(desktop.questionCount(), 1);
    EXPECT_EQ(desktop.boxes.last().caption, u"Read-Only File"_s);
    EXPECT_EQ(desktop.boxes.last().text,
              file + u"\n\nThe file is read-only, so the catalog was not saved there. Save it "
                     u"under another name?"_s);
    EXPECT_EQ(desktop.boxes.last().buttons, (QStringList{u"Save As…"_s, u"Cancel"_s}));
    EXPECT_TRUE(form->changed);
    EXPECT_EQ(contents(file), before);

    const QString copy = path(u"copy.dvd"_s);
    // Choice 0 is Save As…: the catalog moves to copy.dvd, is marked saved, and the read-only file
    // keeps its bytes.
    desktop.choices = {0};
    desktop.saveNames = {copy};
    form->menuItem3->trigger();
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(form->catalogFileName(), copy);
    EXPECT_EQ(titlesOnDisk(copy), (QStringList{u"Alien"_s, u"Brazil"_s}));
    EXPECT_EQ(contents(file), before);
}

// A catalog that another window or a tool run holds open for changes is opened only when the
// user says so; a mark whose process is gone counts for nothing. The window's own mark goes
// when it leaves the catalog.
TEST_F(FileCommandsTest, OpeningACatalogHeldElsewhereAsksFirst) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    const QString lockFile = catalog::CatalogLock::lockFileFor(file);
    QProcess holder;
    // A sleeping child process gives a live process id for the mark to name.
    holder.start(u"sleep"_s, {u"30"_s});
    ASSERT_TRUE(holder.waitForStarted());
    const auto markHeldBy = [&](qint64 pid) {
        QFile mark(lockFile);
        ASSERT_TRUE(mark.open(QIODevice::WriteOnly));
        // The mark holds three lines: the tool name, the host and the process id, which the
        // question text repeats.
        mark.write(
            u"reelkeeper-tool\n%1\n%2\n"_s.arg(QSysInfo::machineHostName()).arg(pid).toUtf8());
    };
    markHeldBy(holder.processId());

    // Choice 1 declines, which is also the default button, so the window stays without a catalog.
    desktop.choices = {1};
    openCatalog(file);
    ASSERT_EQ(desktop.questionCount(), 1);
    const ShownBox& asked = desktop.boxes.last();
    EXPECT_EQ(asked.caption, u"Catalog in Use"_s);
    EXPECT_EQ(asked.text, file + u"\n\nThis catalog is open for changes in reelkeeper-tool "
                                 u"(process %1 on %2). Open it anyway?"_s.arg(holder.processId())
                                     .arg(QSysInfo::machineHostName()));
    EXPECT_EQ(asked.defaultButton, 1);
    EXPECT_TRUE(form->catalogFileName().isEmpty());

    desktop.choices = {0};
    openCatalog(file);
    EXPECT_EQ(form->catalogFileName(), file);
    // Opening anyway writes the window's own mark with this process's id; New then removes it.
    EXPECT_TRUE(
        contents(lockFile).contains(QByteArray::number(QCoreApplication::applicationPid())));
    form->menuItem9_Click();
    EXPECT_FALSE(QFile::exists(lockFile));

    // Once the holder is killed and reaped, its id no longer names a live process. The mark is
    // ignored, the question count stays at 2 and the catalog opens.
    holder.kill();
    holder.waitForFinished();
    markHeldBy(holder.processId());
    openCatalog(file);
    EXPECT_EQ(desktop.questionCount(), 2);
    EXPECT_EQ(form->catalogFileName(), file);
}

// Where no backup can be kept the save goes on, and the window says so once for the file.
TEST_F(FileCommandsTest, ASaveThatKeepsNoBackupSaysSoOnce) {
    const QString file = catalogFile(u"films.dvd"_s, {u"Alien"_s});
    openCatalog(file);
    // A directory at the name with a trailing tilde, holding a child folder, stands in the way of
    // the backup copy.
    ASSERT_TRUE(QDir().mkpath(file + u"~/in the way"_s));
    for (const QString& title : {u"Brazil"_s, u"Casablanca"_s}) {
        addBooks({title});
        form->changed = true;
        form->menuItem3->trigger();
        EXPECT_FALSE(form->changed);
    }
    EXPECT_EQ(titlesOnDisk(file), (QStringList{u"Alien"_s, u"Brazil"_s, u"Casablanca"_s}));
    // Two saves, one message: the warning is given once for the file, and its text ends with the
    // system's error text.
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_EQ(desktop.boxes.last().caption, u"Saved Without Backup"_s);
    EXPECT_EQ(desktop.boxes.last().text,
              file + u"\n\nThe catalog was saved; no backup copy could be kept: Is a directory."_s);
}
