// SPDX-License-Identifier: GPL-3.0-or-later
// The main menu and the tooltips. A menu item and the toolbar button for the same command run
// the very same handler; nothing here is ever disabled or renamed, but for Undo and Redo,
// which name the step they take and are greyed when there is none or it cannot be seen.

#include "app/form1.h"

#include <QAbstractButton>
#include <QLabel>
#include <QMenuBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QToolButton>

#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// How long a tip waits before showing, and the window after one in which the next shows at
// once when the pointer moves to another button.
class ToolTipTimings final : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        switch (hint) {
        case SH_ToolTip_WakeUpDelay:
            return 1000;
        case SH_ToolTip_FallAsleepDelay:
            return 500;
        default:
            return QProxyStyle::styleHint(hint, option, widget, returnData);
        }
    }
};

} // namespace

void Form1::buildMenus() {
    struct Item {
        QAction** field;
        const char16_t* name;
        const char16_t* caption;
        QKeySequence shortcut;
        void (Form1::*handler)();
    };
    const auto addMenu = [this](const QString& title, std::initializer_list<Item> items) {
        QMenu* menu = menuBar()->addMenu(title);
        for (const Item& item : items) {
            QAction* action = menu->addAction(QString::fromUtf16(item.caption));
            action->setObjectName(QString::fromUtf16(item.name));
            action->setShortcut(item.shortcut);
            // Reached from every view, whichever panel has the focus.
            action->setShortcutContext(Qt::WindowShortcut);
            connect(action, &QAction::triggered, this,
                    [this, handler = item.handler] { runCommand(handler); });
            *item.field = action;
        }
        return menu;
    };
    const QKeySequence none;
    // The desktop's usual keys for the file commands, spelled out: the toolkit's own list
    // would give Save As no key on some desktops.
    fileMenu = addMenu(
        u"File"_s,
        {{&menuItem9, u"menuItem9", u"&New", Qt::CTRL | Qt::Key_N, &Form1::menuItem9_Click},
         {&menuItem2, u"menuItem2", u"&Open", Qt::CTRL | Qt::Key_O, &Form1::menuItem2_Click},
         {&menuItem3, u"menuItem3", u"&Save", Qt::CTRL | Qt::Key_S, &Form1::menuItem3_Click},
         {&menuItem4, u"menuItem4", u"S&ave As", Qt::CTRL | Qt::SHIFT | Qt::Key_S,
          &Form1::menuItem4_Click},
         {&menuItem28, u"menuItem28", u"&Import\u2026", none, &Form1::menuItem28_Click},
         {&exportWebPageAction, u"exportWebPageAction", u"Export as Web Page...", none,
          &Form1::exportWebPage},
         {&menuItem6, u"menuItem6", u"Exit", Qt::CTRL | Qt::Key_Q, &Form1::menuItem6_Click}});
    collectionMenu = addMenu(
        u"Collection"_s,
        {{&menuItem8, u"menuItem8", u"Add DVD", QKeySequence(Qt::Key_F1), &Form1::menuItem8_Click},
         {&menuItem15, u"menuItem15", u"Edit DVD", QKeySequence(Qt::Key_F2),
          &Form1::button15_Click},
         {&menuItem16, u"menuItem16", u"Copy DVD", QKeySequence(Qt::Key_F3),
          &Form1::button16_Click},
         {&menuItem17, u"menuItem17", u"Delete DVD", QKeySequence(Qt::Key_F4),
          &Form1::button7_Click},
         {&findAction, u"findAction", u"Find...", Qt::CTRL | Qt::Key_F, &Form1::openFindPanel}});
    buildUndoActions();
    buildStatisticsCommand();
    reportMenu = addMenu(
        u"Report"_s,
        {{&menuItem11, u"menuItem11", u"Report Wizard", QKeySequence(Qt::Key_F5),
          &Form1::menuItem11_Click},
         {&menuItem24, u"menuItem24", u"Load Report", none, &Form1::button30_Click},
         {&menuItem25, u"menuItem25", u"Loan Out Report", none, &Form1::menuItem25_Click},
         {&menuItem26, u"menuItem26", u"Loan History Report", none, &Form1::menuItem26_Click}});
    totalsMenu = addMenu(u"Totals"_s, {{&menuItem13, u"menuItem13", u"Count Wizard",
                                        QKeySequence(Qt::Key_F6), &Form1::menuItem13_Click}});
    borrowMenu = addMenu(u"Borrow"_s, {{&menuItem18, u"menuItem18", u"Loan Out",
                                        QKeySequence(Qt::Key_F7), &Form1::button10_Click},
                                       {&menuItem19, u"menuItem19", u"Return",
                                        QKeySequence(Qt::Key_F8), &Form1::button11_Click},
                                       {&menuItem20, u"menuItem20", u"Status",
                                        QKeySequence(Qt::Key_F9), &Form1::button17_Click}});
    // The loans' terms close the Borrow menu; they have no keys.
    for (const auto& [field, name, caption, handler] :
         {std::tuple{&overdueLoansAction, u"overdueLoansAction"_s, u"Overdue Loans"_s,
                     &Form1::showoverduetable},
          std::tuple{&loanSettingsAction, u"loanSettingsAction"_s, u"Loan Settings\u2026"_s,
                     &Form1::loanSettingsAction_Click}}) {
        QAction* action = borrowMenu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, handler = handler] { runCommand(handler); });
        *field = action;
    }
    helpMenu = addMenu(
        u"Help"_s,
        {{&menuItem22, u"menuItem22", u"About", none, &Form1::menuItem22_Click},
         {&menuItem23, u"menuItem23", u"Index", QKeySequence(Qt::Key_F10),
          &Form1::menuItem23_Click},
         {&menuItem27, u"menuItem27", u"Import Version 1 DVD", none, &Form1::menuItem27_Click}});
    fileMenu->setObjectName(u"fileMenu"_s);
    collectionMenu->setObjectName(u"collectionMenu"_s);
    reportMenu->setObjectName(u"reportMenu"_s);
    totalsMenu->setObjectName(u"totalsMenu"_s);
    borrowMenu->setObjectName(u"borrowMenu"_s);
    helpMenu->setObjectName(u"helpMenu"_s);
    menuBar()->setObjectName(u"mainMenu1"_s);
}

void Form1::createtooltips() {
    if (!toolTip1)
        toolTip1 = new ToolTipTimings();
    toolTip1->setParent(this);
    // Tips show even while another window is the active one.
    setAttribute(Qt::WA_AlwaysShowToolTips);
    const auto tip = [this](QAbstractButton* button, const QString& text) {
        if (!button)
            return;
        button->setToolTip(text);
        button->setToolTipDuration(5000);
        button->setStyle(toolTip1);
    };
    tip(button3, u"Start a New Collection"_s);
    tip(button4, u"Open Your Collection"_s);
    tip(button5, u"Save Your Collection"_s);
    tip(button6, u"Add a CD to Collection"_s);
    tip(button15, u"Edit Active CD"_s);
    tip(button16, u"Copy Active CD"_s);
    tip(button7, u"Delete Active CD"_s);
    tip(button22, u"Open Reports Wizard"_s);
    tip(button23, u"Open Count Wizard"_s);
    tip(button25, u"Search for a CD (Ctrl+Shift+F)"_s);
    tip(button10, u"Loan Out Active CD"_s);
    tip(button11, u"Mark Active CD as Returned"_s);
    tip(button17, u"Find Status of Active CD"_s);
    tip(button24, u"Open Help File"_s);
    // The report viewer's buttons, once the viewer builds them.
    tip(findChild<QAbstractButton*>(u"button30"_s), u"Open Report"_s);
    tip(findChild<QAbstractButton*>(u"button31"_s), u"Save Report"_s);
    tip(findChild<QAbstractButton*>(u"button28"_s), u"Make Report a PDF for Printing (Ctrl+P)"_s);
    tip(findChild<QAbstractButton*>(u"button29"_s), u"Close Report"_s);
    // The entry view's bar, whose buttons are no tab stops: the tips name their keys.
    tip(button1, u"Store the DVD (Ctrl+Return)"_s);
    tip(button19, u"Store the DVD and start the next one (Ctrl+Shift+Return)"_s);
    if (label23) {
        label23->setToolTip(u"Open or close the detailed sections (Ctrl+D)"_s);
        label23->setToolTipDuration(5000);
        label23->setStyle(toolTip1);
    }
}
