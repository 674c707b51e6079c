// SPDX-License-Identifier: GPL-3.0-or-later
// An Edit replaces the record it was opened on, whatever the user did between F2 and the
// store: nothing the grid's current row went through may make the store take another record.

#include "user_input.h"

#include "catalog/keyed_insertion.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include <functional>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

void clickRow(QTableView* grid, int row) {
    const QRect cell = grid->visualRect(grid->model()->index(row, 0));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
    QApplication::processEvents();
}

} // namespace

class EditedRecordTest : public UserInputTest {
protected:
    void SetUp() override {
        UserInputTest::SetUp();
        fourRecords();
    }

    // A window of its own for each case, in which nothing of the case before lingers.
    void freshWindow() {
        form = std::make_unique<Form1>(desktop);
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        fourRecords();
    }

    void fourRecords() {
        for (const auto& [title, id] : {std::pair{u"Alien"_s, u"1"_s},
                                        {u"Brazil"_s, u"2"_s},
                                        {u"Casablanca"_s, u"3"_s},
                                        {u"Dune"_s, u"4"_s}}) {
            QStringList texts(BooksColumnCount);
            texts[BookTitle] = title;
            texts[BookId] = id;
            texts[BookDirector] = u"Someone"_s;
            insertCatalogRow(form->books, CatalogTable::Books, texts, form->collation);
        }
        // One step to undo, so that a greyed Undo is greyed for the form's sake.
        {
            const Form1::CatalogChange step(*form, u"Add studio"_s);
            insertCatalogRow(form->books, CatalogTable::Publishers, {u"Fox"_s}, form->collation);
        }
        form->bindGridToCatalog();
        form->dataGrid1->setFocus();
        QApplication::processEvents();
    }

    QStringList records() const {
        QStringList out;
        for (const DataRow& row : table(kBooks).rows())
            out.append(row.text(BookTitle) + u'/' + row.text(BookId) + u'/' +
                       row.text(BookDirector));
        return out;
    }

    // F2 on "Brazil" and a new title typed over the old. (Leaving the title box fills the
    // form from the first record of the title typed, so the title is the one field that keeps
    // its change through every way back to the form.)
    void editBrazil() {
        clickRow(form->dataGrid1, 1);
        pressKey(Qt::Key_F2);
        ASSERT_EQ(form->button1->text(), u"Edit"_s);
        ASSERT_EQ(QApplication::focusWidget(), form->TITLE);
        form->TITLE->selectAll();
        typeText(u"Brazil 1985"_s);
    }
};

// Whatever moves the current row between F2 and the store, "Brazil" is the record replaced and
// every other record stays; a record deleted meanwhile is offered back as a new DVD.
TEST_F(EditedRecordTest, TheStoreReplacesTheRecordTheEditWasOpenedOn) {
    const struct Row {
        const char* steps;
        std::function<void(Form1&)> between;
        bool gone; // the edited record was deleted: the store asks
    } rows[] = {
        {"F1 F1", [](Form1&) { pressKey(Qt::Key_F1), pressKey(Qt::Key_F1); }, false},
        {"F1, a click on another row, F1",
         [](Form1& f) {
             pressKey(Qt::Key_F1);
             clickRow(f.dataGrid1, 3);
             pressKey(Qt::Key_F1);
         },
         false},
        {"F1, a search that finds another row, F1",
         [](Form1& f) {
             pressKey(Qt::Key_F1);
             click(f.button25);
             click(f.query);
             typeText(u"Dune"_s);
             click(f.button26);
             ASSERT_EQ(f.dataGrid1->currentIndex().row(), 3);
             pressKey(Qt::Key_F1);
         },
         false},
        {"F1, Ctrl+Z, F1",
         [](Form1& f) {
             pressKey(Qt::Key_F1);
             EXPECT_FALSE(f.undoAction->isEnabled());
             pressKey(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_EQ(std::as_const(f.books).table(kPublishers).rowCount(), 1);
             pressKey(Qt::Key_F1);
         },
         false},
        {"F1, a loan of another row, F1",
         [](Form1& f) {
             pressKey(Qt::Key_F1);
             clickRow(f.dataGrid1, 2);
             pressKey(Qt::Key_F7);
             typeText(u"Ann"_s);
             click(f.button8);
             pressKey(Qt::Key_F1);
         },
         false},
        {"F4 (the edited record itself is deleted)", [](Form1&) { pressKey(Qt::Key_F4); }, true},
        {"F1, a click on another row, F4, F1",
         [](Form1& f) {
             pressKey(Qt::Key_F1);
             clickRow(f.dataGrid1, 0);
             pressKey(Qt::Key_F4);
             pressKey(Qt::Key_F1);
         },
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.steps);
        if (&row != rows)
            freshWindow();
        const qsizetype questions = desktop.questionCount();

        editBrazil();
        EXPECT_FALSE(form->undoAction->isEnabled());
        row.between(*form);
        ASSERT_EQ(form->button1->text(), u"Edit"_s);
        ASSERT_TRUE(form->isShown(form->panel2));
        QStringList expected = records();
        if (row.gone) {
            desktop.answers.push_back(true); // store it as a new DVD
            expected.insert(1, u"Brazil 1985/2/Someone"_s);
        } else {
            expected.replace(expected.indexOf(u"Brazil/2/Someone"_s), u"Brazil 1985/2/Someone"_s);
        }
        click(form->button1);
        EXPECT_EQ(records(), expected);
        EXPECT_EQ(desktop.questionCount() - questions, row.gone ? 1 : 0);
        EXPECT_EQ(form->button1->text(), u"Add"_s);
        EXPECT_TRUE(form->undoAction->isEnabled());
    }
}

// The deleted record's question: No goes back to the form with what was typed, and stores
// nothing.
TEST_F(EditedRecordTest, NoToTheGoneRecordsQuestionGoesOnEditing) {
    editBrazil();
    pressKey(Qt::Key_F4);
    const QStringList left = records();
    desktop.answers.push_back(false);
    click(form->button1);
    ASSERT_EQ(desktop.questionCount(), 1);
    EXPECT_EQ(desktop.boxes.last().caption, u"DVD Not Found"_s);
    EXPECT_EQ(desktop.boxes.last().safe, SafeAnswer::No); // Enter goes on editing
    EXPECT_EQ(records(), left);
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
    EXPECT_EQ(form->TITLE->text(), u"Brazil 1985"_s);
    EXPECT_EQ(shownViews(), QStringList{u"panel2"_s});
    EXPECT_FALSE(form->undoAction->isEnabled());
}

// A cell typed over the edited record in the grid leaves it the record the Edit replaces.
TEST_F(EditedRecordTest, AGridEditOfTheRecordKeepsItTheEditsRecord) {
    editBrazil();
    pressKey(Qt::Key_F1); // the collection view, on the live catalog
    clickRow(form->dataGrid1, 1);
    typeText(u"Brazil (cut)"_s);
    pressKey(Qt::Key_Return);
    ASSERT_EQ(table(kBooks).text(1, BookTitle), u"Brazil (cut)"_s);
    pressKey(Qt::Key_F1);
    click(form->button1);
    EXPECT_EQ(records(), (QStringList{u"Alien/1/Someone"_s, u"Brazil 1985/2/Someone"_s,
                                      u"Casablanca/3/Someone"_s, u"Dune/4/Someone"_s}));
    EXPECT_EQ(desktop.questionCount(), 0);
}

// Columns that another program keeps after a table's own are not the form's: a stored DVD that
// replaces rows of "Books", "Publishers", "Store" and "Rating" leaves their values as they were.
TEST_F(UserInputTest, AReplacedRowKeepsTheColumnsTheFormDoesNotWrite) {
    const struct Table {
        QStringView name;
        QStringList row; // the table's own columns
    } tables[] = {
        {kBooks,
         [] {
             QStringList texts(BooksColumnCount);
             texts[BookTitle] = u"Alien"_s, texts[BookId] = u"A1"_s;
             texts[BookStudio] = u"Fox"_s, texts[BookStore] = u"Mall"_s;
             return texts;
         }()},
        {kPublishers, {u"Fox"_s, u"Pico Blvd"_s, {}, {}, {}, {}}},
        {kStore, {u"Mall"_s, u"good"_s, {}}},
        {kRating, {u"Alien"_s, u"A classic"_s, u"5"_s}},
    };
    const struct Store {
        const char* how;
        std::function<void(Form1&)> open; // leaves the entry form filled from "Alien"
    } stores[] = {
        {"Edit",
         [](Form1&) {
             pressKey(Qt::Key_F2);
         }},
        {"Add over the same key",
         [](Form1&) {
             pressKey(Qt::Key_F1);
             typeText(u"Alien"_s);
             pressKey(Qt::Key_Tab); // the title's look-up fills the rest
         }},
    };
    for (const Store& store : stores) {
        SCOPED_TRACE(store.how);
        form->books = newCatalog();
        for (const Table& t : tables) {
            DataTable& rows = form->books.table(t.name);
            const qsizetype extra = rows.addColumn(u"Extra"_s);
            DataRow row = rowFromTexts(rows, t.row);
            row.setText(extra, QString(u"kept in "_s + t.name.toString()));
            rows.appendRow(row);
        }
        form->bindGridToCatalog();
        form->dataGrid1->setFocus();
        QApplication::processEvents();

        store.open(*form);
        ASSERT_EQ(form->PUBLISHER->currentText(), u"Fox"_s);
        click(form->label23); // the detailed sections, where studio, store and review are
        for (QLineEdit* box : {form->EDITION, form->Address, form->STORERATE}) {
            click(box);
            box->selectAll();
            typeText(u"changed"_s);
        }
        click(form->button1);

        for (const Table& t : tables) {
            const DataTable& rows = table(t.name);
            ASSERT_EQ(rows.rowCount(), 1) << t.name.toString().toStdString();
            EXPECT_EQ(rows.text(0, rows.columnCount() - 1),
                      QString(u"kept in "_s + t.name.toString()));
        }
        EXPECT_EQ(table(kBooks).text(0, BookDirector), u"changed"_s);
        EXPECT_EQ(table(kPublishers).text(0, 1), u"changed"_s);
        EXPECT_EQ(table(kStore).text(0, 1), u"changed"_s);
        EXPECT_EQ(table(kRating).text(0, 1), u"A classic"_s);
    }
}
