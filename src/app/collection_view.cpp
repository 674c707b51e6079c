// SPDX-License-Identifier: GPL-3.0-or-later
// The collection view: the toolbar row along its top edge and the grid region below it.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"
#include "app/records/data_table_model.h"

#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QTableView>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// Makes one toolbar button as a 32 by 32 square at `x` on the top row of `parent`, with its
// picture from the ":/icons/<icon>.svg" resource drawn at 28 by 28 inside it.
QToolButton* newToolButton(QWidget* parent, const QString& name, int x, const QString& icon) {
    QToolButton* button = newPictureButton(parent, name);
    button->setGeometry(x, 0, 32, 32);
    button->setIcon(QIcon(u":/icons/"_s + icon + u".svg"_s));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    takeFocusWhenClicked(button);
    return button;
}

} // namespace

void Form1::buildCollectionView() {
    // panel8 is built hidden (its last argument is false) and spans 176 pixels: the 32-pixel
    // toolbar row, then panel7 from y 32.
    panel8 = newPanel(client, u"panel8"_s, QRect(0, 8, 800, 176), false);

    // Five groups: file, record, report and search, loan, help.
    const struct {
        // The address of the Form1 member that the loop fills, so that the buttons can still be
        // reached by name after the table is gone.
        QToolButton** field;
        const char16_t* name;
        // Left edge in pixels; the gaps between groups come from these numbers, e.g. the file
        // group ends at 64 + 32 = 96 and the record group starts at 208.
        int x;
        const char16_t* icon;
        // The command to run, passed to runCommand rather than connected straight to the click.
        void (Form1::*handler)();
    } buttons[] = {
        {&button3, u"button3", 0, u"new", &Form1::menuItem9_Click},
        {&button4, u"button4", 32, u"open", &Form1::menuItem2_Click},
        {&button5, u"button5", 64, u"save", &Form1::menuItem3_Click},
        {&button6, u"button6", 208, u"add", &Form1::menuItem8_Click},
        {&button15, u"button15", 240, u"edit", &Form1::button15_Click},
        {&button16, u"button16", 272, u"copy", &Form1::button16_Click},
        {&button7, u"button7", 304, u"delete", &Form1::button7_Click},
        {&button22, u"button22", 384, u"report", &Form1::menuItem11_Click},
        {&button23, u"button23", 416, u"count", &Form1::menuItem13_Click},
        {&button25, u"button25", 448, u"search", &Form1::button25_Click},
        {&button10, u"button10", 520, u"loan", &Form1::button10_Click},
        {&button11, u"button11", 552, u"return", &Form1::button11_Click},
        {&button17, u"button17", 584, u"status", &Form1::button17_Click},
        {&button24, u"button24", 712, u"help", &Form1::menuItem23_Click},
    };
    // The buttons are made and stored in table order, so button25 is set before the key connected
    // at the end of this builder can reach it.
    for (const auto& b : buttons) {
        *b.field =
            newToolButton(panel8, QString::fromUtf16(b.name), b.x, QString::fromUtf16(b.icon));
        // The handler is captured by value because `buttons` is a local array; a reference to `b`
        // would dangle once this builder returns.
        connect(*b.field, &QToolButton::clicked, this,
                [this, handler = b.handler] { runCommand(handler); });
    }

    // panel7 starts under the toolbar row at y 32 and ends at 168, inside panel8's 176 pixels.
    panel7 = newPanel(panel8, u"panel7"_s, QRect(0, 32, 800, 136), true);
    anchorIn(panel7, kAnchorAll);

    dataGrid1 = new QTableView(panel7);
    dataGrid1->setObjectName(u"dataGrid1"_s);
    // The grid keeps the toolkit's own colours, as the window's maroon would hide its lines.
    QPalette toolkit = QApplication::palette();
    // Setting each role to its own brush marks it as set on this palette, so the grid keeps these
    // four roles instead of taking them from the window around it.
    for (QPalette::ColorRole role :
         {QPalette::Window, QPalette::WindowText, QPalette::Button, QPalette::ButtonText})
        toolkit.setBrush(role, toolkit.brush(role));
    dataGrid1->setPalette(toolkit);
    dataGrid1->setAutoFillBackground(true);
    // The view keeps the model that gridModel points to now; a model assigned to gridModel later
    // does not reach the grid.
    dataGrid1->setModel(gridModel);
    // Sorting is off and the column headers take no clicks, so rows stay in the model's order.
    dataGrid1->setSortingEnabled(false);
    dataGrid1->setWordWrap(false);
    dataGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dataGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    // With AnyKeyPressed, typing on a selected cell opens its editor with that key.
    dataGrid1->setEditTriggers(QAbstractItemView::DoubleClicked |
                               QAbstractItemView::EditKeyPressed |
                               QAbstractItemView::AnyKeyPressed);
    QHeaderView* columns = dataGrid1->horizontalHeader();
    columns->setFont(windowFont(14, false));
    // Columns start at 200 pixels wide and the user can drag them to other widths.
    columns->setSectionResizeMode(QHeaderView::Interactive);
    columns->setDefaultSectionSize(200);
    columns->setHighlightSections(false);
    columns->setSectionsClickable(false);
    // Fixed row heights: the view never measures a row, so a table of any length scrolls at
    // once.
    QHeaderView* rows = dataGrid1->verticalHeader();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    // Each row's height is the font's line height plus 8, e.g. a 16-pixel line gives rows 24
    // pixels high.
    rows->setDefaultSectionSize(dataGrid1->fontMetrics().height() + 8);
    rows->setFixedWidth(20);
    dockIn(dataGrid1, Dock::Fill);

    // The grid's own row deletion.
    auto* deleteRows = new QAction(dataGrid1);
    deleteRows->setShortcut(QKeySequence::Delete);
    // With WidgetShortcut, Delete removes rows only while the grid itself has the focus, so Delete
    // in an open cell editor still edits the text.
    deleteRows->setShortcutContext(Qt::WidgetShortcut);
    dataGrid1->addAction(deleteRows);
    connect(deleteRows, &QAction::triggered, this, &Form1::deleteGridRows);

    buildSearchBar();
    buildFindPanel();
    // The search button has no menu item; its key reaches it from the collection view.
    connect(addViewKeys(panel8, {Qt::CTRL | Qt::SHIFT | Qt::Key_F}), &QAction::triggered, this,
            [this] { clickFromKeyboard(button25); });
}
