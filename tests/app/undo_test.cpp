// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and Redo of the catalog, driven with the keys and clicks a user gives: each command's
// step is named in the menu, taken back and made again, with the saved state and the pick
// lists following, while text boxes keep their own Ctrl+Z.

#include "user_input.h"

#include "app/records/data_table_model.h"
#include "catalog/dataset_xml.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

void press(QKeyCombination key) {
    QTest::keyClick(QApplication::focusWidget(), key.key(), key.keyboardModifiers());
    QApplication::processEvents();
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QKeyCombination kUndo = Qt::CTRL | Qt::Key_Z;
const QKeyCombination kRedo = Qt::CTRL | Qt::SHIFT | Qt::Key_Z;
const QKeyCombination kRedoToo = Qt::CTRL | Qt::Key_Y;

} // namespace

class UndoTest : public UserInputTest {
protected:
    QTemporaryDir dir;

    // Opens a catalog file of the given titles, IDs "1", "2", ... and the grid focused.
    QString openTitles(const QStringList& titles) {
        catalog::DataSet set = catalogWithTitles(titles);
        for (qsizetype row = 0; row < titles.size(); ++row)
            set.table(catalog::kBooks).setText(row, catalog::BookId, QString::number(row + 1));
        const QString file = dir.filePath(u"films.dvd"_s);
        catalog::writeDataSetXml(set, file);
        desktop.openNames.push_back(file);
        form->menuItem2_Click();
        focusGridRow(0);
        return file;
    }

    void focusGridRow(int row) {
        form->dataGrid1->setFocus();
        form->dataGrid1->setCurrentIndex(form->gridModel->index(row, 0));
        QApplication::processEvents();
    }

    int rowOf(const QString& title) const {
        const catalog::DataTable& books = std::as_const(form->books).table(catalog::kBooks);
        for (int row = 0; row < books.rowCount(); ++row) {
            if (books.text(row, catalog::BookTitle) == title)
                return row;
        }
        return -1;
    }

    QStringList titles() const {
        QStringList out;
        for (const catalog::DataRow& row : std::as_const(form->books).table(catalog::kBooks).rows())
            out.append(row.text(catalog::BookTitle) + u'/' + row.text(catalog::BookId));
        return out;
    }

    // F1, the title and ID typed, and "Add" clicked.
    void storeNew(const QString& title, const QString& id, const QString& star = QString()) {
        press(Qt::Key_F1);
        typeText(title);
        form->ISBN->setText(id);
        form->AUTHOR->setEditText(star);
        QTest::mouseClick(form->button1, Qt::LeftButton);
        QApplication::processEvents();
    }
};

// Deleting a record and taking it back with the grid focused: it returns at its place, the
// grid's current row is on it, and the catalog is as last written again.
TEST_F(UndoTest, DeleteThenCtrlZBringsTheRecordBackAtItsPlace) {
    openTitles({u"Alien"_s, u"Brazil"_s, u"Casablanca"_s});
    const QStringList before = titles();
    EXPECT_FALSE(form->undoAction->isEnabled());
    EXPECT_EQ(form->undoAction->text(), u"Undo"_s);

    focusGridRow(1);
    press(Qt::Key_F4);
    ASSERT_EQ(titles(), (QStringList{u"Alien/1"_s, u"Casablanca/3"_s}));
    ASSERT_TRUE(form->changed);
    EXPECT_EQ(form->undoAction->text(), u"Undo Delete \u201CBrazil\u201D"_s);
    EXPECT_TRUE(form->undoAction->isEnabled());
    EXPECT_FALSE(form->redoAction->isEnabled());

    ASSERT_EQ(QApplication::focusWidget(), form->dataGrid1);
    press(kUndo);
    EXPECT_EQ(titles(), before);
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(form->dataGrid1->currentIndex().row(), 1);
    EXPECT_TRUE(form->gridShowsSnapshot());
    EXPECT_EQ(form->gridModel->tableRowCount(), 3);
    EXPECT_EQ(form->redoAction->text(), u"Redo Delete \u201CBrazil\u201D"_s);
    EXPECT_FALSE(form->undoAction->isEnabled());
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});

    for (const QKeyCombination redo : {kRedo, kRedoToo}) {
        press(redo);
        EXPECT_EQ(titles(), (QStringList{u"Alien/1"_s, u"Casablanca/3"_s}));
        EXPECT_TRUE(form->changed);
        press(kUndo);
        EXPECT_EQ(titles(), before);
    }
}

// Each command's step as the menu names it, and undoing it gives back the catalog before it.
TEST_F(UndoTest, EveryCommandIsOneNamedStep) {
    openTitles({u"Alien"_s, u"Heat"_s});
    desktop.clock = QDateTime(QDate(2024, 5, 1), QTime(10, 0));
    const struct {
        const char* name;
        std::function<void()> run;
        QString step;
    } commands[] = {
        {"store new", [this] { storeNew(u"Brazil"_s, u"3"_s); }, u"Add \u201CBrazil\u201D"_s},
        {"store over the same key", [this] { storeNew(u"Heat"_s, u"2"_s, u"Pacino"_s); },
         u"Replace \u201CHeat\u201D"_s},
        {"edit",
         [this] {
             focusGridRow(rowOf(u"Heat"_s));
             press(Qt::Key_F2);
             form->EDITION->setFocus(); // the title's look-up runs as the focus leaves it
             typeText(u"Mann"_s);
             QTest::mouseClick(form->button1, Qt::LeftButton);
         },
         u"Edit \u201CHeat\u201D"_s},
        {"copy",
         [this] {
             focusGridRow(rowOf(u"Heat"_s));
             press(Qt::Key_F3);
             form->TITLE->setText(u"Heat & Dust"_s);
             form->ISBN->setText(u"7"_s); // a disc of its own, to be lent apart
             QTest::mouseClick(form->button1, Qt::LeftButton);
         },
         u"Copy to \u201CHeat & Dust\u201D"_s},
        {"loan",
         [this] {
             focusGridRow(rowOf(u"Heat"_s));
             press(Qt::Key_F7);
             typeText(u"Ann"_s);
             QTest::mouseClick(form->button8, Qt::LeftButton);
         },
         u"Lend 2 to Ann"_s},
        {"grid cell",
         [this] {
             focusGridRow(0);
             typeText(u"Aliens"_s);
             press(Qt::Key_Return);
         },
         u"Edit cell"_s},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.name);
        const catalog::DataSet before = form->books;
        command.run();
        QApplication::processEvents();
        ASSERT_NE(form->books, before);
        EXPECT_EQ(form->undoAction->text(),
                  u"Undo "_s + QString(command.step).replace(u'&', u"&&"_s));
        form->undoAction->trigger(); // from the menu, wherever the focus is
        EXPECT_EQ(form->books, before);
        form->redoAction->trigger();
        EXPECT_NE(form->books, before);
    }

    // A return takes back only the return: the loan stays.
    focusGridRow(rowOf(u"Heat"_s));
    press(Qt::Key_F8);
    EXPECT_EQ(form->undoAction->text(), u"Undo Return 2"_s);
    form->undoAction->trigger();
    const catalog::DataTable& loans = std::as_const(form->books).table(catalog::kLoanedTo);
    ASSERT_EQ(loans.rowCount(), 1);
    EXPECT_EQ(loans.text(0, catalog::LoanReturned), u"Still Out"_s);
}

// A text box keeps its own Ctrl+Z for what was typed in it, and neither redo key reaches the
// catalog from it.
TEST_F(UndoTest, TextBoxesKeepTheirOwnUndo) {
    openTitles({u"Alien"_s, u"Brazil"_s});
    // Two deletions and one of them undone: both an undo and a redo wait.
    press(Qt::Key_F4);
    press(Qt::Key_F4);
    press(kUndo);
    const QStringList waiting{u"Brazil/2"_s};
    ASSERT_EQ(titles(), waiting);
    ASSERT_TRUE(form->undoAction->isEnabled() && form->redoAction->isEnabled());

    press(Qt::Key_F1);
    ASSERT_EQ(QApplication::focusWidget(), form->TITLE);
    typeText(u"Heat"_s);
    press(kUndo);
    EXPECT_EQ(form->TITLE->text(), QString());
    for (const QKeyCombination key : {kUndo, kRedo, kRedoToo}) {
        press(key);
        EXPECT_EQ(titles(), waiting);
    }

    // The grid's cell editor too.
    press(Qt::Key_F1);
    focusGridRow(0);
    typeText(u"X"_s);
    ASSERT_NE(QApplication::focusWidget(), form->dataGrid1);
    for (const QKeyCombination key : {kUndo, kRedo, kRedoToo}) {
        press(key);
        EXPECT_EQ(titles(), waiting);
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(form->history.stepCount(), 2);
}

// Undo back to what Autosave wrote writes again, so the file follows the catalog; the pick
// lists lose what the undone record brought.
TEST_F(UndoTest, AutosaveWritesAnUndoAndThePickListsFollow) {
    const QString file = openTitles({u"Alien"_s});
    const QByteArray written = contents(file);
    const catalog::DataSet opened = form->books;
    form->autosave->setChecked(true);
    storeNew(u"Heat"_s, u"9"_s, u"Pacino"_s);
    ASSERT_NE(contents(file), written);
    ASSERT_FALSE(form->changed);
    ASSERT_GE(form->AUTHOR->findText(u"Pacino"_s), 0);

    form->undoAction->trigger();
    EXPECT_FALSE(form->changed);
    EXPECT_EQ(titles(), QStringList{u"Alien/1"_s});
    EXPECT_EQ(catalog::readCatalogFile(file), opened);
    EXPECT_EQ(form->AUTHOR->findText(u"Pacino"_s), -1);
}

// New and Open start an empty history; Save keeps it and makes the saved state the current one.
TEST_F(UndoTest, SaveKeepsTheHistoryNewClearsIt) {
    openTitles({u"Alien"_s, u"Brazil"_s});
    press(Qt::Key_F4);
    form->menuItem3->trigger();
    EXPECT_FALSE(form->changed);
    form->undoAction->trigger();
    EXPECT_TRUE(form->changed); // the file has the deletion
    form->redoAction->trigger();
    EXPECT_FALSE(form->changed);

    form->menuItem9->trigger();
    EXPECT_FALSE(form->undoAction->isEnabled());
    EXPECT_FALSE(form->redoAction->isEnabled());
}

// Undo and Redo act only where their change can be seen: in front of the reports, the count
// box, the about and the import views they are greyed and their keys leave the catalog alone,
// while a report cell's editor keeps its own Ctrl+Z.
TEST_F(UndoTest, UndoIsGreyedWhereItsChangeCannotBeSeen) {
    const struct Row {
        const char* view;
        std::function<void(Form1&)> open;
    } rows[] = {
        {"report designer",
         [](Form1&) {
             press(Qt::Key_F5);
         }},
        {"report viewer",
         [](Form1& f) {
             f.menuItem26->trigger();
         }},
        {"count box",
         [](Form1&) {
             press(Qt::Key_F6);
         }},
        {"about view",
         [](Form1& f) {
             f.menuItem22->trigger();
         }},
        {"import view",
         [](Form1& f) {
             f.menuItem27->trigger();
         }},
        {"loan view, the last step no loan's",
         [](Form1&) {
             press(Qt::Key_F7);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        form = std::make_unique<Form1>(desktop);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        openTitles({u"Alien"_s, u"Brazil"_s, u"Casablanca"_s});
        press(Qt::Key_F4);
        press(Qt::Key_F4);
        press(kUndo); // an undo and a redo wait
        const QStringList waiting = titles();
        ASSERT_TRUE(form->undoAction->isEnabled() && form->redoAction->isEnabled());

        row.open(*form);
        QApplication::processEvents();
        EXPECT_FALSE(form->undoAction->isEnabled());
        EXPECT_FALSE(form->redoAction->isEnabled());
        // The keys as they reach the view's buttons, lists and grids, where no text is typed.
        for (int tab = 0; tab < 4; ++tab) {
            for (const QKeyCombination key : {kUndo, kRedo, kRedoToo})
                press(key);
            press(Qt::Key_Tab);
        }
        EXPECT_EQ(titles(), waiting);
    }
}

// In the report viewer a cell's editor takes back its own typing; the catalog stays.
TEST_F(UndoTest, AReportCellEditorKeepsItsOwnUndo) {
    openTitles({u"Alien"_s, u"Brazil"_s});
    press(Qt::Key_F4);
    const QStringList waiting = titles();
    form->menuItem26->trigger(); // an empty loan report: its grid has the line for a new row
    form->dataGrid2->setFocus();
    form->dataGrid2->setCurrentIndex(form->dataGrid2->model()->index(0, 0));
    typeText(u"Zoe"_s);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    press(kUndo); // the key that opened the editor gave its text; what was typed after goes
    EXPECT_EQ(editor->text(), u"Z"_s);
    EXPECT_EQ(titles(), waiting);
}

// In the loan view, undo takes back a loan step and nothing else.
TEST_F(UndoTest, TheLoanViewUndoesLoansOnly) {
    openTitles({u"Alien"_s, u"Brazil"_s});
    press(Qt::Key_F7);
    typeText(u"Ann"_s);
    QTest::mouseClick(form->button8, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(std::as_const(form->books).table(catalog::kLoanedTo).rowCount(), 1);

    press(Qt::Key_F7);
    EXPECT_TRUE(form->undoAction->isEnabled());
    form->button8->setFocus(); // on "Done", where Ctrl+Z is no box's own
    press(kUndo);
    EXPECT_EQ(std::as_const(form->books).table(catalog::kLoanedTo).rowCount(), 0);
    EXPECT_EQ(form->dataGrid1->currentIndex().row(), 0);
    EXPECT_TRUE(form->isShown(form->panel9));
}
