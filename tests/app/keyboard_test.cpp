// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard alone reaches every command: a DVD stored with its review, lent, returned, put
// in a report and printed, without one mouse event; and a focused button shows it has the focus.

#include "user_input.h"

#include <QAbstractButton>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <functional>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// Counts the mouse presses anywhere in the program.
class MouseWatch final : public QObject {
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress ||
            event->type() == QEvent::MouseButtonDblClick)
            ++presses;
        return false;
    }
};

// Tab until `control` has the focus; false when it never comes.
bool tabTo(const QWidget* control) {
    for (int i = 0; i < 60 && QApplication::focusWidget() != control; ++i)
        pressKey(Qt::Key_Tab);
    return QApplication::focusWidget() == control;
}

} // namespace

TEST_F(UserInputTest, TheKeyboardAloneStoresLendsReturnsReportsAndPrints) {
    QTemporaryDir reports;
    form->MyPath2 = reports.path();
    MouseWatch mouse;
    qApp->installEventFilter(&mouse);

    // A DVD with a review: the detailed sections open with Ctrl+D, Ctrl+Return stores.
    pressKey(Qt::Key_F1);
    ASSERT_EQ(QApplication::focusWidget(), form->TITLE);
    typeText(u"Heat"_s);
    pressKey(Qt::Key_Tab);
    typeText(u"H1"_s);
    pressKey(Qt::Key_D, Qt::ControlModifier);
    ASSERT_TRUE(tabTo(form->TITLERATING));
    typeText(u"5"_s);
    pressKey(Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form->TITLEREVIEW);
    typeText(u"Tense"_s);
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(table(kBooks).rowCount(), 1);
    EXPECT_EQ(table(kBooks).text(0, BookId), u"H1"_s);
    EXPECT_EQ(table(kRating).text(0, 1), u"Tense"_s);
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});

    // Lent to Ann ("Done" is in the tab order) and returned.
    pressKey(Qt::Key_F7);
    typeText(u"Ann"_s);
    ASSERT_TRUE(tabTo(form->button8));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(table(kLoanedTo).rowCount(), 1);
    EXPECT_EQ(table(kLoanedTo).text(0, LoanId), u"H1"_s);
    pressKey(Qt::Key_F8);
    EXPECT_NE(table(kLoanedTo).text(0, LoanReturned), u"Still Out"_s);

    // A report of one field, made a PDF with Ctrl+P.
    pressKey(Qt::Key_F5);
    ASSERT_EQ(QApplication::focusWidget(), form->listBox1);
    pressKey(Qt::Key_Down);
    ASSERT_TRUE(tabTo(form->button12));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(form->listBox2->count(), 1);
    ASSERT_TRUE(tabTo(form->button14));
    pressKey(Qt::Key_Space);
    ASSERT_EQ(shownViews(), (QStringList{u"panel10"_s, u"panel18"_s}));
    pressKey(Qt::Key_P, Qt::ControlModifier);
    ASSERT_EQ(desktop.opened.size(), 1);
    EXPECT_TRUE(QFileInfo::exists(desktop.opened[0].toLocalFile()));
    EXPECT_EQ(QDir(reports.path()).entryList({u"*.pdf"_s}, QDir::Files).size(), 1);

    qApp->removeEventFilter(&mouse);
    EXPECT_EQ(mouse.presses, 0);
    EXPECT_EQ(desktop.messageCount(), 0);
}

// Ctrl+Return goes the way of a click: the title box is left first, so its look-up fills the
// form before the store, and "Add + Return" has its own key.
TEST_F(UserInputTest, StoreKeysRunTheTitleLookUpFirst) {
    twoRecords();
    pressKey(Qt::Key_F1);
    typeText(u"Alien"_s);
    pressKey(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(table(kBooks).rowCount(), 2); // stored over "Alien" A1, found by the look-up
    EXPECT_EQ(table(kBooks).text(0, BookStar), u"Sigourney Weaver"_s);
    EXPECT_EQ(shownViews(), QStringList{u"panel2"_s}); // "Add + Return" stays in the form
    EXPECT_EQ(QApplication::focusWidget(), form->TITLE);

    typeText(u"Brazil"_s);
    pressKey(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(table(kBooks).rowCount(), 2);
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
}

// A button with the focus looks different from the same button without it: reached by Tab
// where it is in the tab order, given the focus as a click gives it where it is not.
TEST_F(UserInputTest, FocusedPictureButtonsShowTheFocus) {
    twoRecords();
    const struct Row {
        const char* view;
        QKeyCombination open;
        std::function<QList<QAbstractButton*>(Form1&)> clicked, tabbed;
    } rows[] = {
        {"collection view", Qt::Key_unknown,
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button3, f.button15, f.button25};
         },
         [](Form1&) {
             return QList<QAbstractButton*>{};
         }},
        {"search bar", Qt::CTRL | Qt::SHIFT | Qt::Key_F,
         [](Form1&) { return QList<QAbstractButton*>{}; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button26, f.button27};
         }},
        {"entry view", Qt::Key_F1,
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button1, f.button19, f.button2, f.button21};
         },
         [](Form1&) {
             return QList<QAbstractButton*>{};
         }},
        {"loan view", Qt::Key_F7, [](Form1&) { return QList<QAbstractButton*>{}; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button8, f.button9};
         }},
        {"report designer", Qt::Key_F5, [](Form1&) { return QList<QAbstractButton*>{}; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button12, f.button14, f.button18};
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        if (row.open.key() != Qt::Key_unknown)
            pressKey(row.open.key(), row.open.keyboardModifiers());
        const auto check = [](QAbstractButton* button, const std::function<void()>& focus) {
            ASSERT_TRUE(button->isVisible()) << button->objectName().toStdString();
            const QImage plain = button->grab().toImage();
            focus();
            ASSERT_TRUE(button->hasFocus()) << button->objectName().toStdString();
            EXPECT_NE(button->grab().toImage(), plain) << button->objectName().toStdString();
        };
        for (QAbstractButton* button : row.clicked(*form))
            check(button, [button] { button->setFocus(Qt::MouseFocusReason); });
        for (QAbstractButton* button : row.tabbed(*form))
            check(button, [button] { tabTo(button); });
    }
}
