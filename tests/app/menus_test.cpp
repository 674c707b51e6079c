// SPDX-License-Identifier: GPL-3.0-or-later
#include "form_fixture.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QTemporaryDir>
#include <QToolButton>

using namespace Qt::StringLiterals;

// The menu bar's own actions stand for its menus, one per top-level menu, so their texts give the
// titles in the order they appear.
TEST_F(FormTest, MenuBarHasSixMenusWithTheirItemsAndKeys) {
    const QList<QAction*> menus = form->menuBar()->actions();
    QStringList titles;
    for (QAction* menu : menus)
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList{u"File"_s, u"Collection"_s, u"Report"_s, u"Totals"_s,
                                   u"Borrow"_s, u"Help"_s}));

    // Each row names a menu by its index in that order and gives the action expected at the next
    // position: object name, caption with its mnemonic, and the portable key text. All-empty rows
    // match separators, which have no name, caption or key.
    const struct {
        int menu;
        const char16_t* field;
        const char16_t* caption;
        const char16_t* key;
    } items[] = {
        {0, u"menuItem9", u"&New", u"Ctrl+N"},
        {0, u"menuItem2", u"&Open", u"Ctrl+O"},
        {0, u"menuItem3", u"&Save", u"Ctrl+S"},
        {0, u"menuItem4", u"S&ave As", u"Ctrl+Shift+S"},
        {0, u"menuItem28", u"&Import\u2026", u""},
        {0, u"exportWebPageAction", u"Export as Web Page...", u""},
        {0, u"menuItem6", u"Exit", u"Ctrl+Q"},
        {1, u"menuItem8", u"Add DVD", u"F1"},
        {1, u"menuItem15", u"Edit DVD", u"F2"},
        {1, u"menuItem16", u"Copy DVD", u"F3"},
        {1, u"menuItem17", u"Delete DVD", u"F4"},
        {1, u"findAction", u"Find...", u"Ctrl+F"},
        {1, u"", u"", u""}, // a separator
        {1, u"undoAction", u"Undo", u"Ctrl+Z"},
        {1, u"redoAction", u"Redo", u"Ctrl+Shift+Z"},
        {1, u"", u"", u""},
        {1, u"menuItemStatistics", u"Statistics…", u""},
        {2, u"menuItem11", u"Report Wizard", u"F5"},
        {2, u"menuItem24", u"Load Report", u""},
        {2, u"menuItem25", u"Loan Out Report", u""},
        {2, u"menuItem26", u"Loan History Report", u""},
        {3, u"menuItem13", u"Count Wizard", u"F6"},
        {4, u"menuItem18", u"Loan Out", u"F7"},
        {4, u"menuItem19", u"Return", u"F8"},
        {4, u"menuItem20", u"Status", u"F9"},
        {4, u"overdueLoansAction", u"Overdue Loans", u""},
        {4, u"loanSettingsAction", u"Loan Settings\u2026", u""},
        {5, u"menuItem22", u"About", u""},
        {5, u"menuItem23", u"Index", u"F10"},
        {5, u"menuItem27", u"Import Version 1 DVD", u""},
    };
    // Each menu keeps its own next position, so the rows must follow each menu's action order.
    // Once the loop ends, position[m] is the number of rows for menu m; for example, File has 7
    // rows and so must have exactly 7 actions.
    QList<qsizetype> position(6, 0);
    for (const auto& item : items) {
        const QList<QAction*> actions = menus[item.menu]->menu()->actions();
        const qsizetype at = position[item.menu]++;
        // This stops before indexing past the end when a menu has fewer actions than the table has
        // rows for it.
        ASSERT_LT(at, actions.size());
        QAction* action = actions[at];
        EXPECT_EQ(action->objectName(), QString::fromUtf16(item.field));
        EXPECT_EQ(action->text(), QString::fromUtf16(item.caption));
        // An empty string makes an empty QKeySequence, so an item without a key in the table must
        // also have no shortcut.
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf16(item.key)))
            << action->objectName().toStdString();
    }
    // This catches actions beyond the last row of each menu, which the loop above never reaches.
    for (int menu = 0; menu < 6; ++menu)
        EXPECT_EQ(menus[menu]->menu()->actions().size(), position[menu]) << menu;
}

// Buttons sit 32 pixels apart, and the wider gaps between 64 and 208, 304 and 384, 448 and 520,
// and 584 and 712 split them into five groups.
TEST_F(FormTest, ToolbarButtonsStandInFiveGroupsWithTheirTips) {
    const struct {
        QToolButton* button;
        int x;
        const char16_t* tip;
    } buttons[] = {
        {form->button3, 0, u"Start a New Collection"},
        {form->button4, 32, u"Open Your Collection"},
        {form->button5, 64, u"Save Your Collection"},
        {form->button6, 208, u"Add a CD to Collection"},
        {form->button15, 240, u"Edit Active CD"},
        {form->button16, 272, u"Copy Active CD"},
        {form->button7, 304, u"Delete Active CD"},
        {form->button22, 384, u"Open Reports Wizard"},
        {form->button23, 416, u"Open Count Wizard"},
        {form->button25, 448, u"Search for a CD (Ctrl+Shift+F)"},
        {form->button10, 520, u"Loan Out Active CD"},
        {form->button11, 552, u"Mark Active CD as Returned"},
        {form->button17, 584, u"Find Status of Active CD"},
        {form->button24, 712, u"Open Help File"},
    };
    // Each button must be a 32 by 32 child of panel8 at the top edge, show an icon and no text,
    // and keep its tip up for 5000 ms. Its style must open the tip after 1000 ms.
    for (const auto& b : buttons) {
        EXPECT_EQ(b.button->parentWidget(), form->panel8);
        EXPECT_EQ(b.button->geometry(), QRect(b.x, 0, 32, 32))
            << b.button->objectName().toStdString();
        EXPECT_FALSE(b.button->icon().isNull());
        EXPECT_TRUE(b.button->text().isEmpty());
        EXPECT_EQ(b.button->toolTip(), QString::fromUtf16(b.tip));
        EXPECT_EQ(b.button->toolTipDuration(), 5000);
        EXPECT_EQ(b.button->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay, nullptr, b.button),
                  1000);
    }
    // This attribute lets tool tips show even while the window is not active.
    EXPECT_TRUE(form->testAttribute(Qt::WA_AlwaysShowToolTips));
}

// Pressing the toolbar button and choosing the menu item end in the same state.
TEST_F(FormTest, MenuItemAndToolbarButtonRunTheSameCommand) {
    const struct {
        const char16_t* button;
        const char16_t* item;
    } pairs[] = {
        {u"button3", u"menuItem9"},   {u"button4", u"menuItem2"},   {u"button5", u"menuItem3"},
        {u"button6", u"menuItem8"},   {u"button15", u"menuItem15"}, {u"button16", u"menuItem16"},
        {u"button22", u"menuItem11"}, {u"button23", u"menuItem13"}, {u"button10", u"menuItem18"},
        {u"button24", u"menuItem23"},
    };
    // Each press starts from a fresh fixture with one book, the changed flag set, and the desktop
    // recorders emptied. The first question is answered false, and one empty choice is queued for
    // the open and for the save name.
    const auto run = [this](const std::function<void()>& press) {
        SetUp();
        desktop.boxes.clear();
        desktop.dialogs.clear();
        desktop.opened.clear();
        desktop.answers = {false};
        desktop.openNames = {std::nullopt};
        desktop.saveNames = {std::nullopt};
        addBooks({u"Alien"_s});
        form->changed = true;
        press();
        // The state compared is the shown views, button1's caption, the counts of boxes, dialogs
        // and opened URLs, the first dialog's kind (empty when none was shown), and the book
        // count.
        QStringList state = shownViews();
        state << form->button1->text() << QString::number(desktop.boxes.size())
              << QString::number(desktop.dialogs.size())
              << (desktop.dialogs.isEmpty() ? QString() : QString::number(desktop.dialogs[0].kind))
              << QString::number(desktop.opened.size()) << QString::number(bookCount());
        return state;
    };
    for (const auto& pair : pairs) {
        const QString button = QString::fromUtf16(pair.button);
        const QString item = QString::fromUtf16(pair.item);
        const QStringList byButton = run([&] { form->findChild<QToolButton*>(button)->click(); });
        const QStringList byMenu = run([&] { form->findChild<QAction*>(item)->trigger(); });
        // A run with no press gives the baseline. Since byButton must differ from it, a pair whose
        // commands both do nothing cannot pass.
        const QStringList untouched = run([] {});
        EXPECT_EQ(byButton, byMenu) << button.toStdString();
        EXPECT_NE(byButton, untouched) << button.toStdString() << " did nothing to compare";
    }
}

TEST_F(FormTest, FunctionKeysWorkFromEveryView) {
    // Shortcuts are matched for the active window, so the form must be active before keys are
    // sent.
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    addBooks({u"Alien"_s});

    // The first key goes to the grid and the later ones go to the form itself, so the keys must
    // work wherever the key event lands.
    QTest::keyClick(static_cast<QWidget*>(form->dataGrid1), Qt::Key_F1);
    EXPECT_EQ(shownViews(), QStringList{u"panel2"_s});
    QTest::keyClick(form.get(), Qt::Key_F1); // the same key toggles back
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});

    QTest::keyClick(form.get(), Qt::Key_F7); // loan view
    EXPECT_EQ(shownViews(), QStringList{u"panel9"_s});
    QTest::keyClick(form.get(), Qt::Key_F5); // report designer, the loan view behind it
    // The report designer shows three panels: panel10, panel17, and panel9, the loan view behind
    // it.
    EXPECT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel17"_s, u"panel9"_s}));
    QTest::keyClick(form.get(), Qt::Key_F6);
    EXPECT_TRUE(form->isShown(form->panel11));
    QTest::keyClick(form.get(), Qt::Key_F2);
    EXPECT_EQ(form->button1->text(), u"Edit"_s);
    QTest::keyClick(form.get(), Qt::Key_F3);
    EXPECT_EQ(form->button1->text(), u"Copy"_s);
    // F10 opens the help file only when it is found. An empty reelkeeper.chm is made in a
    // temporary folder, and MyPath ends with '/' so the file name joins onto it.
    QTemporaryDir helpFolder;
    QFile help(helpFolder.filePath(u"reelkeeper.chm"_s));
    ASSERT_TRUE(help.open(QIODevice::WriteOnly));
    help.close();
    form->MyPath = helpFolder.path() + u'/';
    QTest::keyClick(form.get(), Qt::Key_F10);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(help.fileName()));
}

// The keys are declared once, where the window makes its actions; the man page and the guide's
// key table must name every one of them, and the command of each menu item that has a key.
TEST_F(FormTest, EveryKeyIsInTheManPageTheGuideAndTheReadme) {
    // The man page, guide and README are read from two directories above the fixtures path.
    const QString sources = QStringLiteral(REELKEEPER_FIXTURES "/../..");
    QFile manFile(sources + u"/docs/man/reelkeeper.1"_s);
    QFile guideFile(sources + u"/docs/guide/index.html"_s);
    QFile readmeFile(sources + u"/README.md"_s);
    ASSERT_TRUE(manFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(guideFile.open(QIODevice::ReadOnly));
    ASSERT_TRUE(readmeFile.open(QIODevice::ReadOnly));
    const QString man = QString::fromUtf8(manFile.readAll());
    const QString guide = QString::fromUtf8(guideFile.readAll());
    // The README's key table: the first cell of each row after the "| key | command |" header,
    // naming keys apart by " / " or ", ".
    QStringList readmeKeys;
    // The text after the first key-table header, up to the next blank line, holds the rows. A row
    // such as "| F1 / Ctrl+N, Ctrl+O | … |" has its first cell split on " / " and then ", ",
    // giving F1, Ctrl+N and Ctrl+O. The header's line end and the divider row add entries that no
    // key text equals.
    const QString readmeTable = QString::fromUtf8(readmeFile.readAll())
                                    .section(u"| key | command |"_s, 1)
                                    .section(u"\n\n"_s, 0, 0);
    for (const QString& row : readmeTable.split(u'\n')) {
        for (const QString& keys : row.section(u'|', 1, 1).split(u" / "_s))
            readmeKeys += keys.trimmed().split(u", "_s);
    }
    // The man page's key list: its ".B" lines after ".SS Keys", each naming keys apart by ", ".
    QStringList manKeys;
    // The man page's key section runs from ".SS Keys" to the next line starting ".SH".
    const QString keysSection = man.section(u".SS Keys"_s, 1).section(u"\n.SH"_s, 0, 0);
    for (const QString& line : keysSection.split(u'\n')) {
        // A line like ".B Ctrl+S, Ctrl+Shift+S" loses its three-character ".B " prefix and yields
        // two keys.
        if (line.startsWith(u".B "_s))
            manKeys += line.mid(3).split(u", "_s);
    }
    // The guide's key table: its rows, each starting with the keys it explains.
    const QString table = guide.section(u"<table"_s, 1).section(u"</table>"_s, 0, 0);

    // This counts the actions that have a shortcut; the lower bound checked at the end stops the
    // loop from passing when none are found.
    int checked = 0;
    for (QAction* action : form->findChildren<QAction*>()) {
        if (action->shortcut().isEmpty())
            continue;
        ++checked;
        // The portable text spells the key the way the documents do, for example "Ctrl+Shift+Z".
        const QString key = action->shortcut().toString(QKeySequence::PortableText);
        SCOPED_TRACE(key.toStdString() + " (" + action->objectName().toStdString() + ")");
        EXPECT_TRUE(manKeys.contains(key));
        // The row is the text after "<kbd>key</kbd>" up to the next "</tr>", and it is empty when
        // that tag is absent. Including the closing tag keeps "Ctrl+S" from matching the cell for
        // "Ctrl+Shift+S".
        const QString row =
            table.section(u"<kbd>"_s + key + u"</kbd>"_s, 1).section(u"</tr>"_s, 0, 0);
        EXPECT_FALSE(row.isEmpty()) << "not in the guide's key table";
        EXPECT_TRUE(readmeKeys.contains(key)) << "not in the README's key table";
        // A menu item's command is named beside its key.
        if (qobject_cast<QMenu*>(action->parent())) {
            const QString command = action->text().remove(u'&');
            EXPECT_TRUE(row.contains(command)) << command.toStdString() << " not in the guide";
            EXPECT_TRUE(keysSection.contains(command))
                << command.toStdString() << " not in the man page";
        }
    }
    // The F keys, Undo and Redo, the file keys and the views' own.
    EXPECT_GE(checked, 20);
}
