// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include "app/records/data_table_model.h"

#include <QCheckBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

#include <functional>

using namespace Qt::StringLiterals;

// The form as built, before any command: its look, and a client area of 1000 by 533 placed right
// under the menu bar, where only panel8 shows.
TEST_F(FormTest, StartsInTheCollectionViewFillingTheClientArea) {
    EXPECT_EQ(form->windowTitle(), u"Reelkeeper"_s);
    EXPECT_FALSE(form->windowIcon().isNull());
    EXPECT_EQ(form->font().family(), u"Microsoft Sans Serif"_s);
    EXPECT_EQ(form->font().pointSize(), 12);
    EXPECT_EQ(form->palette().color(QPalette::Window), QColor(128, 0, 0));
    EXPECT_EQ(form->client->size(), QSize(1000, 533));
    EXPECT_EQ(form->client->y(), form->menuBar()->height());

    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    EXPECT_EQ(form->panel8->geometry(), QRect(0, 0, 1000, 533));
    // panel7 sits under a 32-pixel strip and stops 8 short of the bottom: 32 + 493 = 525 of the
    // 533.
    EXPECT_EQ(form->panel7->geometry(), QRect(0, 32, 1000, 493));
    EXPECT_EQ(form->dataGrid1->geometry(), form->panel7->rect());
    EXPECT_FALSE(form->changed);
    EXPECT_TRUE(form->catalogFileName().isEmpty());
    // isVisibleTo(panel6) being false means autosave is hidden inside its own panel, not just off
    // screen because the entry view is hidden.
    EXPECT_FALSE(form->autosave->isVisibleTo(form->panel6));
    EXPECT_FALSE(form->autosave->isChecked());
    EXPECT_FALSE(form->gridShowsSnapshot());
    // The grid has all 23 columns bound but no rows, as no catalog file has been named yet.
    EXPECT_EQ(form->dataGrid1->model()->columnCount(), 23);
    EXPECT_EQ(form->gridModel->tableRowCount(), 0);
    EXPECT_EQ(form->dataGrid1->columnWidth(0), 200);
    EXPECT_EQ(form->dataGrid1->horizontalHeader()->font().pointSize(), 14);
    // MyPath is kept with a trailing slash; MyPath2 starts as the folder the fixture's desktop
    // reports.
    EXPECT_TRUE(form->MyPath.endsWith(u'/'));
    EXPECT_EQ(form->MyPath2, desktop.folder);
    EXPECT_EQ(form->button1->text(), u"Add"_s);
    EXPECT_EQ(form->label23->text(), u"[OPEN DETAILED]"_s);
}

// Each row starts from the collection view of a catalog with two records.
TEST_F(FormTest, ViewTransitions) {
    using Step = std::function<void(Form1&)>;
    // One row per command sequence. Its steps call the handlers directly, so no focus or key
    // handling is involved.
    const struct Row {
        const char* operation;
        Step steps;
        // Compared as a whole list against shownViews(), so order counts. "Add DVD twice" shows
        // that menuItem8 toggles back to panel8. The Count Wizard and search panels show over
        // panel8, not in its place.
        QStringList shown;
    } rows[] = {
        {"Add DVD", [](Form1& f) { f.menuItem8_Click(); }, {u"panel2"_s}},
        {"Add DVD twice",
         [](Form1& f) { f.menuItem8_Click(), f.menuItem8_Click(); },
         {u"panel8"_s}},
        {"Edit DVD", [](Form1& f) { f.button15_Click(); }, {u"panel2"_s}},
        {"Copy DVD", [](Form1& f) { f.button16_Click(); }, {u"panel2"_s}},
        {"entry Cancel", [](Form1& f) { f.menuItem8_Click(), f.button2_Click(); }, {u"panel8"_s}},
        {"Loan Out", [](Form1& f) { f.button10_Click(); }, {u"panel9"_s}},
        {"loan Done", [](Form1& f) { f.button10_Click(), f.button8_Click(); }, {u"panel8"_s}},
        {"loan Cancel", [](Form1& f) { f.button10_Click(), f.button9_Click(); }, {u"panel8"_s}},
        {"Report Wizard", [](Form1& f) { f.menuItem11_Click(); }, {u"panel10"_s, u"panel17"_s}},
        {"designer Cancel",
         [](Form1& f) { f.menuItem11_Click(), f.button18_Click(); },
         {u"panel8"_s}},
        {"viewer close", [](Form1& f) { f.menuItem11_Click(), f.button29_Click(); }, {u"panel8"_s}},
        {"Count Wizard", [](Form1& f) { f.menuItem13_Click(); }, {u"panel11"_s, u"panel8"_s}},
        {"About", [](Form1& f) { f.menuItem22_Click(); }, {u"panel14"_s}},
        {"About and back",
         [](Form1& f) { f.menuItem22_Click(), f.button36_Click(); },
         {u"panel8"_s}},
        {"Import Version 1 DVD",
         [](Form1& f) { f.menuItem27_Click(); },
         {u"panel2"_s, u"panel20"_s}},
        {"import Cancel",
         [](Form1& f) { f.menuItem27_Click(), f.button33_Click(); },
         {u"panel8"_s}},
        {"search", [](Form1& f) { f.button25_Click(); }, {u"panel8"_s, u"panel15"_s}},
        {"search close", [](Form1& f) { f.button25_Click(), f.button27_Click(); }, {u"panel8"_s}},
        {"Delete, Return, Status, Index change no view",
         [](Form1& f) {
             // Each of these four handlers changes records or the index but leaves the collection
             // view in front.
             f.button7_Click(), f.button11_Click(), f.button17_Click(), f.menuItem23_Click();
         },
         {u"panel8"_s}},
        // Commands reached by key from another view act on the views as they find them.
        {"Edit from the loan view, then Done",
         [](Form1& f) { f.button10_Click(), f.button15_Click(), f.button8_Click(); },
         {u"panel2"_s, u"panel8"_s}},
        {"About from the loan view, then back",
         [](Form1& f) { f.button10_Click(), f.menuItem22_Click(), f.button36_Click(); },
         {u"panel9"_s, u"panel8"_s}},
        {"Count Wizard over the report designer",
         [](Form1& f) { f.menuItem11_Click(), f.menuItem13_Click(); },
         {u"panel11"_s, u"panel10"_s, u"panel17"_s}},
        {"Import while the entry view shows, then Add DVD",
         [](Form1& f) { f.menuItem8_Click(), f.menuItem27_Click(), f.menuItem8_Click(); },
         {u"panel2"_s, u"panel20"_s}},
    };
    for (const Row& row : rows) {
        // SetUp() is called again for every row, so each row starts on a fresh form and a catalog
        // of two records, with nothing left over from the row before.
        SetUp();
        addBooks({u"Alien"_s, u"Brazil"_s});
        row.steps(*form);
        EXPECT_EQ(shownViews(), row.shown) << row.operation;
    }
}

// button1's caption follows the entry mode. In Edit mode button19 is hidden, and leaving through
// menuItem8 shows it again while the mode stays.
TEST_F(FormTest, EntryModesAndAddReturnButton) {
    form->button15_Click();
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
    EXPECT_FALSE(form->button19->isVisibleTo(form->panel6));
    form->menuItem8_Click(); // back to the collection view; form and mode are kept
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
    EXPECT_TRUE(form->button19->isVisibleTo(form->panel6));

    form->button16_Click();
    EXPECT_EQ(form->button1->text(), u"Copy"_s);
    form->button2_Click(); // Cancel resets the mode
    EXPECT_EQ(form->button1->text(), u"Add"_s);
}

// With no record to lend, Loan Out never leaves the collection view.
TEST_F(FormTest, LoanOutOnAnEmptyCatalogDoesNothing) {
    form->button10_Click();
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
}

// resettextboxes hides panel3 and puts back label23's open caption only while the entry view is on
// screen.
TEST_F(FormTest, ResettingClosesOnlyDetailedSectionsThatAreOnScreen) {
    form->menuItem8_Click();
    for (QWidget* section : {form->panel3, form->panel4, form->panel5})
        section->show();
    form->label23->setText(u"[CLOSE DETAILED]"_s);
    // Here menuItem8 has put the entry view in front, so the sections are on screen and get
    // closed.
    form->resettextboxes();
    EXPECT_FALSE(form->panel3->isVisibleTo(form->panel2));
    EXPECT_EQ(form->label23->text(), u"[OPEN DETAILED]"_s);

    // With the entry view hidden the sections are not on screen and are left alone.
    form->panel3->show();
    form->label23->setText(u"[CLOSE DETAILED]"_s);
    form->resettextboxes(); // from the collection view: ends in the entry view
    EXPECT_TRUE(form->panel3->isVisibleTo(form->panel2));
    EXPECT_EQ(form->label23->text(), u"[CLOSE DETAILED]"_s);
}

// Cancel binds the grid to a snapshot of the catalog as it is then. Menu Add DVD binds it to the
// live catalog instead.
TEST_F(FormTest, GridBindingFollowsTheCommands) {
    addBooks({u"Alien"_s});
    form->button2_Click(); // Cancel: a fresh snapshot
    EXPECT_TRUE(form->gridShowsSnapshot());
    EXPECT_EQ(form->gridModel->tableRowCount(), 1);
    EXPECT_EQ(form->dataGrid1->currentIndex().row(), 0);

    // A cell typed into the snapshot reaches the catalog too.
    form->dataGrid1->model()->setData(form->dataGrid1->model()->index(0, 0), u"Aliens"_s);
    EXPECT_EQ(form->books.table(catalog::kBooks).text(0, 0), u"Aliens"_s);
    EXPECT_TRUE(form->changed);
    addBooks({u"Brazil"_s});
    // The snapshot does not grow when a record is added after it was taken: 1 row while the
    // catalog has 2.
    EXPECT_EQ(form->gridModel->tableRowCount(), 1);

    form->menuItem8_Click(); // Add DVD: the live catalog
    EXPECT_FALSE(form->gridShowsSnapshot());
    EXPECT_EQ(form->gridModel->tableRowCount(), 2);
    form->dataGrid1->model()->setData(form->dataGrid1->model()->index(1, 0), u"Brazil!"_s);
    EXPECT_EQ(form->books.table(catalog::kBooks).text(1, 0), u"Brazil!"_s);
    EXPECT_TRUE(form->changed);
}

// The Count Wizard and search panels are opened first so their geometry can be checked after the
// resize. The client grows by exactly the window's growth: 1000 + 200 by 533 + 100.
TEST_F(FormTest, ResizingKeepsDocksAnchorsAndFloatingPanels) {
    form->menuItem13_Click();
    form->button25_Click();
    form->resize(form->width() + 200, form->height() + 100);
    QApplication::processEvents();
    const QSize client = form->client->size();
    ASSERT_EQ(client, QSize(1200, 633));
    EXPECT_EQ(form->panel8->geometry(), QRect(QPoint(0, 0), client));
    // The docked grid keeps its 32 top and 8 bottom margins: 633 - 32 - 8 = 593.
    EXPECT_EQ(form->panel7->geometry(), QRect(0, 32, 1200, 593));
    EXPECT_EQ(form->dataGrid1->geometry(), form->panel7->rect());
    // The floating panels keep their position and size whatever the client size.
    EXPECT_EQ(form->panel11->geometry(), QRect(168, 16, 368, 80));
    EXPECT_EQ(form->panel15->geometry(), QRect(304, 8, 360, 64));

    // panel2 keeps fixed margins to the client edges: 1200 - 8 - 0 = 1192 wide and 633 - 8 - 5 =
    // 620 high.
    form->menuItem8_Click();
    EXPECT_EQ(form->panel2->geometry(), QRect(8, 8, 1192, 620)); // 8, 8, 0, 5
    // panel6 is docked to panel2's bottom: 620 - 64 = 556.
    EXPECT_EQ(form->panel6->geometry(), QRect(0, 556, 1192, 64));
    EXPECT_EQ(form->panel1->geometry(), QRect(0, 0, 1192, 440));

    // The margins hold when the window shrinks too: the client is 900 by 583, so panel2 is 900 - 8
    // by 583 - 13.
    form->resize(form->width() - 300, form->height() - 50);
    QApplication::processEvents();
    EXPECT_EQ(form->panel2->geometry(), QRect(8, 8, 892, 570));
}

// Each docked view is checked on first showing, when it must already fill the 1000 by 533 client.
// Cancel, back and Done between them return to the collection view.
TEST_F(FormTest, DockedViewsFillTheClientAreaWhenShown) {
    form->menuItem22_Click();
    EXPECT_EQ(form->panel14->geometry(), QRect(0, 0, 1000, 533));
    form->button36_Click();
    form->menuItem11_Click();
    EXPECT_EQ(form->panel10->geometry(), QRect(0, 0, 1000, 533));
    EXPECT_EQ(form->panel17->geometry(), QRect(0, 0, 1000, 533));
    form->button18_Click();
    addBooks({u"Alien"_s});
    form->button10_Click();
    EXPECT_EQ(form->panel9->geometry(), QRect(0, 0, 1000, 533));
    form->button8_Click();
    // The import view fills panel1, the entry form's upper part, rather than the whole client
    // area.
    form->menuItem27_Click();
    EXPECT_EQ(form->panel20->geometry(), form->panel1->rect());
}
