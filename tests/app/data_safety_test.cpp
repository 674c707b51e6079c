// SPDX-License-Identifier: GPL-3.0-or-later
// Nothing the user typed is lost on the way out: the save question has no third answer, an
// open cell editor commits before any command, a cell typed over a snapshot reaches the
// catalog, Autosave covers the whole stored record, a DVD typed but never stored is not
// dropped unasked, and tables and columns of other programs survive a save.

#include "user_input.h"

#include "app/records/data_table_model.h"
#include "catalog/dataset_xml.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DataSafetyTest : public UserInputTest {
protected:
    QTemporaryDir dir;

    QString path(const QString& name) const { return dir.filePath(name); }

    // Opens a catalog file of the given titles; the grid on the live catalog.
    QString openTitles(const QStringList& titles) {
        const QString file = path(u"films.dvd"_s);
        catalog::writeDataSetXml(catalogWithTitles(titles), file);
        desktop.openNames.push_back(file);
        form->menuItem2_Click();
        return file;
    }

    QStringList savedTitles(const QString& file) const {
        QStringList titles;
        const catalog::DataSet saved = catalog::readCatalogFile(file);
        const catalog::DataTable& books = saved.table(catalog::kBooks);
        for (qsizetype row = 0; row < books.rowCount(); ++row)
            titles.append(books.text(row, catalog::BookTitle));
        return titles;
    }

    // Types `text` into the grid's cell at (row, title column), leaving its editor open.
    void startTypingInGrid(int row, const QString& text) {
        form->dataGrid1->setFocus();
        form->dataGrid1->setCurrentIndex(form->gridModel->index(row, catalog::BookTitle));
        QApplication::processEvents();
        typeText(text);
        ASSERT_NE(QApplication::focusWidget(), form->dataGrid1) << "no editor opened";
    }

    QString liveTitle(qsizetype row) const {
        return std::as_const(form->books).table(catalog::kBooks).text(row, catalog::BookTitle);
    }
};

} // namespace

// The real question box: Escape and its close button leave it open; only Yes or No answer it.
TEST(SaveQuestion, EscapeAndTheCloseButtonAreNoAnswer) {
    for (const auto button : {QMessageBox::Yes, QMessageBox::No}) {
        bool stayedOpen = false;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QTest::keyClick(box, Qt::Key_Escape);
            const bool closed = box->close();
            QApplication::processEvents();
            stayedOpen = box->isVisible() && !closed;
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        });
        QtDesktop desktop;
        const bool yes =
            desktop.askYesNo(nullptr, u"Do you wish to save changes?"_s, u"Changes Made"_s);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(yes, button == QMessageBox::Yes);
    }
}

// Yes with a catalog never saved opens Save As; cancelling it cancels the command.
TEST_F(DataSafetyTest, CancellingTheQuestionsSaveAsCancelsTheCommand) {
    const struct {
        const char* name;
        std::function<void(Form1&)> run;
    } commands[] = {
        {"New",
         [](Form1& f) {
             f.menuItem9->trigger();
         }},
        {"Open",
         [](Form1& f) {
             f.menuItem2->trigger();
         }},
        {"Exit",
         [](Form1& f) {
             f.menuItem6->trigger();
         }},
        {"frame close",
         [](Form1& f) {
             f.close();
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        SetUp();
        addBooks({u"Alien"_s});
        form->bindGridToCatalog();
        form->changed = true;
        desktop.answers = {true};
        desktop.saveNames = {std::nullopt};
        command.run(*form);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(bookCount(), 1);
        EXPECT_TRUE(form->changed);
        EXPECT_TRUE(desktop.openNames.empty());
        EXPECT_TRUE(desktop.answers.empty());
    }
}

// A DVD typed into the form is asked about before Exit, the frame close, New and Open drop
// it: No goes back to the form with the text, Yes lets the command go on.
TEST_F(DataSafetyTest, ATypedButUnstoredDvdIsNotDroppedUnasked) {
    const struct {
        const char* name;
        std::function<void(Form1&)> run;
        std::function<bool(Form1&)> wentOn;
    } commands[] = {
        {"Exit", [](Form1& f) { f.menuItem6->trigger(); },
         [](Form1& f) {
             return !f.isVisible();
         }},
        {"frame close", [](Form1& f) { f.close(); },
         [](Form1& f) {
             return !f.isVisible();
         }},
        {"New", [](Form1& f) { f.menuItem9->trigger(); },
         [](Form1& f) {
             return f.TITLE->text().isEmpty();
         }},
        {"Open", [](Form1& f) { f.menuItem2->trigger(); },
         [](Form1& f) {
             return f.TITLE->text().isEmpty();
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        SetUp();
        desktop.boxes.clear();
        pressKey(Qt::Key_F1);
        typeText(u"Heat"_s);
        pressKey(Qt::Key_F1); // back to the list: the form keeps the text
        ASSERT_FALSE(form->isShown(form->panel2));

        desktop.answers = {false};
        command.run(*form);
        ASSERT_EQ(desktop.questionCount(), 1);
        EXPECT_EQ(desktop.boxes[0].text, u"The DVD in the form has not been stored. Discard it?"_s);
        // Enter keeps the typed DVD.
        EXPECT_EQ(desktop.boxes[0].safe, SafeAnswer::No);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isShown(form->panel2));
        EXPECT_EQ(form->TITLE->text(), u"Heat"_s);

        desktop.answers = {true};
        desktop.openNames = {std::nullopt};
        command.run(*form);
        EXPECT_TRUE(command.wentOn(*form));
    }

    // A form as it was reset or filled asks nothing.
    SetUp();
    desktop.boxes.clear();
    addBooks({u"Alien"_s});
    form->bindGridToCatalog();
    pressKey(Qt::Key_F2); // Edit fills the form from the record
    form->menuItem6->trigger();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

// An editor still open in the grid commits its text before a menu command, a function key
// or the frame's close acts.
TEST_F(DataSafetyTest, AnOpenCellEditorCommitsBeforeEveryCommand) {
    const struct {
        const char* name;
        std::function<void(Form1&)> run;
        std::function<void(const QString& file)> check;
    } commands[] = {
        {"File > Save", [](Form1& f) { f.menuItem3->trigger(); },
         [this](const QString& file) {
             EXPECT_EQ(savedTitles(file), (QStringList{u"Alien"_s, u"Heat"_s}));
             EXPECT_FALSE(form->changed);
         }},
        {"File > Exit", [](Form1& f) { f.menuItem6->trigger(); },
         [this](const QString&) {
             // The save question came, so the edit was known; No then ends the program.
             EXPECT_EQ(desktop.questionCount(), 1);
             EXPECT_FALSE(form->isVisible());
         }},
        {"frame close", [](Form1& f) { f.close(); },
         [this](const QString&) {
             EXPECT_EQ(desktop.questionCount(), 1);
             EXPECT_FALSE(form->isVisible());
         }},
        {"F2", [](Form1&) { pressKey(Qt::Key_F2); },
         [this](const QString&) {
             EXPECT_EQ(form->TITLE->text(), u"Heat"_s);
         }},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        SetUp();
        desktop.boxes.clear();
        const QString file = openTitles({u"Alien"_s, u"Brazil"_s});
        startTypingInGrid(1, u"Heat"_s);
        desktop.answers = {false}; // No at the save question, if it comes
        command.run(*form);
        QApplication::processEvents();
        EXPECT_EQ(liveTitle(1), u"Heat"_s);
        command.check(file);
    }
}

// After a Delete the grid shows a snapshot; a cell typed there, a row added and a row
// removed reach the live catalog, mark it changed and are saved.
TEST_F(DataSafetyTest, EditsOfASnapshotReachTheCatalog) {
    const QString file = openTitles({u"Alien"_s, u"Brazil"_s, u"Casablanca"_s});
    form->dataGrid1->setFocus();
    form->dataGrid1->setCurrentIndex(form->gridModel->index(0, 0));
    pressKey(Qt::Key_F4); // Delete "Alien"
    ASSERT_TRUE(form->gridShowsSnapshot());
    form->menuItem3->trigger();
    ASSERT_FALSE(form->changed);

    startTypingInGrid(0, u"Brazil 2"_s);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(liveTitle(0), u"Brazil 2"_s);
    EXPECT_TRUE(form->changed);

    // The line below the last row appends a row.
    startTypingInGrid(2, u"Heat"_s);
    pressKey(Qt::Key_Return);
    EXPECT_EQ(bookCount(), 3);
    EXPECT_EQ(liveTitle(2), u"Heat"_s);

    // The grid's own deletion of the selected row.
    form->dataGrid1->setFocus();
    form->dataGrid1->selectRow(1);
    pressKey(Qt::Key_Delete);
    EXPECT_EQ(bookCount(), 2);
    EXPECT_EQ(std::as_const(form->books).table(catalog::kBooks),
              std::as_const(form->gridSnapshot).table(catalog::kBooks));

    form->menuItem3->trigger();
    EXPECT_EQ(savedTitles(file), (QStringList{u"Brazil 2"_s, u"Heat"_s}));
}

// With Autosave ticked, Add writes the record, its studio, its store and its review in one
// write; nothing is left unsaved, so closing asks nothing.
TEST_F(DataSafetyTest, AutosaveWritesTheWholeStoredRecord) {
    const QString file = openTitles({u"Alien"_s});
    pressKey(Qt::Key_F1);
    form->autosave->setChecked(true);
    typeText(u"Heat"_s);
    form->PUBLISHER->setEditText(u"Warner"_s);
    form->STORE->setEditText(u"Corner Shop"_s);
    form->TITLEREVIEW->setPlainText(u"Tense"_s);
    form->TITLERATING->setText(u"5"_s);
    QTest::mouseClick(form->button1, Qt::LeftButton);
    QApplication::processEvents();

    EXPECT_FALSE(form->changed);
    const catalog::DataSet saved = catalog::readCatalogFile(file);
    EXPECT_EQ(saved, form->books);
    const catalog::DataTable& rating = saved.table(catalog::kRating);
    ASSERT_EQ(rating.rowCount(), 1);
    EXPECT_EQ(rating.text(0, 1), u"Tense"_s);
    desktop.boxes.clear();
    form->close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(desktop.boxes.isEmpty());
}

// A catalog with a sixth table and extra columns, written by another program: opened, changed
// and saved, it keeps them with their values; the new record leaves them unset, and the grid
// shows only the record's own columns.
TEST_F(DataSafetyTest, TablesAndColumnsOfOtherProgramsSurviveASave) {
    catalog::DataSet other = catalogWithTitles({u"Alien"_s});
    other.table(catalog::kBooks).addColumn(u"Barcode"_s);
    other.table(catalog::kBooks).setText(0, catalog::BooksColumnCount, u"123"_s);
    catalog::DataTable& loans = other.table(catalog::kLoanedTo);
    loans.addColumn(u"Phone"_s);
    catalog::DataRow loan = loans.newRow();
    loan.setText(catalog::LoanName, u"Ann"_s);
    loan.setText(catalog::LoanColumnCount, u"555"_s);
    loans.appendRow(loan);
    catalog::DataTable& tags = other.addTable(u"Tags"_s);
    tags.addColumn(u"Tag"_s);
    catalog::DataRow tag = tags.newRow();
    tag.setText(0, u"sci-fi"_s);
    tags.appendRow(tag);
    const QString file = path(u"other.dvd"_s);
    catalog::writeDataSetXml(other, file);
    const QByteArray written = contents(file);

    desktop.openNames = {file};
    form->menuItem2->trigger();
    EXPECT_EQ(form->books, other);
    for (int column = 0; column < form->gridModel->columnCount(); ++column)
        EXPECT_EQ(form->dataGrid1->isColumnHidden(column), column >= catalog::BooksColumnCount);

    form->menuItem3->trigger(); // unchanged: the same bytes
    EXPECT_EQ(contents(file), written);

    pressKey(Qt::Key_F1);
    typeText(u"Heat"_s);
    QTest::mouseClick(form->button1, Qt::LeftButton);
    form->menuItem3->trigger();
    const catalog::DataSet saved = catalog::readCatalogFile(file);
    EXPECT_EQ(saved, form->books);
    ASSERT_EQ(saved.tableCount(), 6);
    EXPECT_EQ(saved.table(5), other.table(5));
    EXPECT_EQ(saved.table(catalog::kLoanedTo), other.table(catalog::kLoanedTo));
    const catalog::DataTable& books = saved.table(catalog::kBooks);
    ASSERT_EQ(books.rowCount(), 2);
    EXPECT_EQ(books.text(0, catalog::BooksColumnCount), u"123"_s);
    EXPECT_FALSE(books.row(1).isSet(catalog::BooksColumnCount));
    // The replaced file is kept beside it.
    EXPECT_EQ(contents(file + u'~'), written);
}

// The real box of a question with buttons of its own: Enter and Escape choose its default,
// Cancel, which keeps everything as it is; a click chooses the button clicked.
TEST(ChoiceQuestion, EnterAndEscapeChooseCancel) {
    const QStringList buttons{u"Overwrite"_s, u"Save As…"_s, u"Cancel"_s};
    const struct {
        const char* how;
        std::function<void(QMessageBox*)> answer;
        int chosen;
    } answers[] = {
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, 2},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, 2},
        {"close button", [](QMessageBox* box) { box->close(); }, 2},
        {"a click",
         [](QMessageBox* box) { QTest::mouseClick(box->buttons().value(0), Qt::LeftButton); }, -1},
    };
    for (const auto& answer : answers) {
        SCOPED_TRACE(answer.how);
        QString clicked;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            clicked = box->buttons().value(0)->text();
            answer.answer(box);
        });
        QtDesktop desktop;
        const int chosen = desktop.askChoice(nullptr, u"The file has changed."_s, u"File Changed"_s,
                                             buttons, 2, 2);
        EXPECT_EQ(chosen, answer.chosen >= 0 ? answer.chosen : buttons.indexOf(clicked));
    }
}
