// SPDX-License-Identifier: GPL-3.0-or-later
// Input as a user gives it: the toolkit's steps between an input and its handler are part of
// what is tested.

#include "user_input.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// One notch of the wheel over the middle of `widget`, delivered as the toolkit delivers it:
// to the widget under the pointer, passed on to its parents while nobody takes it.
void turnWheel(QWidget* widget, int notches) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel); // as from the window system: it may travel up
    QApplication::instance()->notify(widget, &wheel);
}

} // namespace

// After every view switch the keys reach the first box of the view in front, never the
// hidden collection grid, and the catalog's records stay as they were.
TEST_F(UserInputTest, FocusFollowsTheViewInFront) {
    using Steps = std::function<void(Form1&)>;
    using Front = std::function<QWidget*(Form1&)>;
    const struct Row {
        const char* switchTo;
        Steps steps;
        Front front;
    } rows[] = {
        {"Loan Out (F7)", [](Form1&) { pressKey(Qt::Key_F7); },
         [](Form1& f) {
             return f.LNAME;
         }},
        {"Loan Out (toolbar)", [](Form1& f) { click(f.button10); },
         [](Form1& f) {
             return f.LNAME;
         }},
        {"loan Done",
         [](Form1& f) {
             pressKey(Qt::Key_F7), typeText(u"Ann"_s), click(f.button8);
             EXPECT_EQ(std::as_const(f.books).table(catalog::kLoanedTo).text(0, catalog::LoanName),
                       u"Ann"_s);
         },
         [](Form1& f) {
             return f.dataGrid1;
         }},
        {"loan Cancel", [](Form1& f) { pressKey(Qt::Key_F7), click(f.button9); },
         [](Form1& f) {
             return f.dataGrid1;
         }},
        {"Add DVD (F1)", [](Form1&) { pressKey(Qt::Key_F1); },
         [](Form1& f) {
             return f.TITLE;
         }},
        {"Edit DVD (toolbar)", [](Form1& f) { click(f.button15); },
         [](Form1& f) {
             return f.TITLE;
         }},
        {"entry Cancel", [](Form1& f) { pressKey(Qt::Key_F1), click(f.button2); },
         [](Form1& f) {
             return f.dataGrid1;
         }},
        {"Report Wizard (F5)", [](Form1&) { pressKey(Qt::Key_F5); },
         [](Form1& f) {
             return f.listBox1;
         }},
        {"designer Cancel", [](Form1& f) { pressKey(Qt::Key_F5), click(f.button18); },
         [](Form1& f) {
             return f.dataGrid1;
         }},
        {"Count Wizard (F6)", [](Form1&) { pressKey(Qt::Key_F6); },
         [](Form1& f) {
             return f.countfield;
         }},
        {"Loan Out Report",
         [](Form1& f) { f.menuItem25->trigger(), QApplication::processEvents(); },
         [](Form1& f) {
             return f.dataGrid2;
         }},
        {"viewer close",
         [](Form1& f) {
             f.menuItem25->trigger(), QApplication::processEvents(), click(f.button29);
         },
         [](Form1& f) {
             return f.dataGrid1;
         }},
        {"About", [](Form1& f) { f.menuItem22->trigger(), QApplication::processEvents(); },
         [](Form1& f) {
             return f.button36;
         }},
        {"Import Version 1 DVD",
         [](Form1& f) { f.menuItem27->trigger(), QApplication::processEvents(); },
         [](Form1& f) {
             return f.dir;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.switchTo);
        SetUp();
        twoRecords();
        const catalog::DataTable before = table(catalog::kBooks);

        row.steps(*form);
        QWidget* front = row.front(*form);
        const QWidget* focused = QApplication::focusWidget();
        ASSERT_TRUE(front->hasFocus())
            << (focused ? focused->objectName() : u"none"_s).toStdString();
        ASSERT_TRUE(form->isShown(front));

        // Typed text lands in the box in front; the grids are left alone, as typing there is an
        // edit of its own.
        if (auto* box = qobject_cast<QLineEdit*>(front)) {
            typeText(u"Zoe Ray"_s);
            EXPECT_TRUE(box->text().endsWith(u"Zoe Ray"_s)) << box->text().toStdString();
        } else if (auto* combo = qobject_cast<QComboBox*>(front)) {
            typeText(u"Zoe Ray"_s);
            EXPECT_TRUE(combo->currentText().endsWith(u"Zoe Ray"_s));
        }
        // A click is where an editor left open in a hidden grid would commit.
        if (!qobject_cast<QAbstractButton*>(front))
            click(front);
        EXPECT_EQ(table(catalog::kBooks), before);
    }
}

// Clicking "Add" leaves the title box first: the title's look-up fills the form before the
// record is stored, so the known title's record is stored again, not a blank one beside it,
// and its review stays.
TEST_F(UserInputTest, ClickingAButtonLeavesTheFocusedBoxFirst) {
    twoRecords();
    pressKey(Qt::Key_F1);
    ASSERT_EQ(QApplication::focusWidget(), form->TITLE);
    typeText(u"Alien"_s);
    click(form->button1);

    EXPECT_EQ(table(catalog::kBooks).rowCount(), 2);
    EXPECT_EQ(table(catalog::kBooks).text(0, catalog::BookStar), u"Sigourney Weaver"_s);
    ASSERT_EQ(table(catalog::kRating).rowCount(), 1);
    EXPECT_EQ(table(catalog::kRating).text(0, 1), u"A classic"_s);
}

// Every button of the views takes the focus when clicked, so the box that had it is left
// before the button's handler runs. The buttons' handlers are kept out (their signals are
// blocked): what is tested is where a real click puts the focus.
TEST_F(UserInputTest, EveryButtonTakesTheFocusFromTheBoxWhenClicked) {
    using Open = std::function<void(Form1&)>;
    const struct View {
        const char* name;
        Open open;
        std::function<QWidget*(Form1&)> box;
        std::function<QList<QAbstractButton*>(Form1&)> buttons;
    } views[] = {
        {"collection", [](Form1&) {}, [](Form1& f) { return f.dataGrid1; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button10};
         }},
        {"entry", [](Form1&) { pressKey(Qt::Key_F1); }, [](Form1& f) { return f.TITLE; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button1, f.button19, f.button2, f.button21};
         }},
        {"loan", [](Form1&) { pressKey(Qt::Key_F7); }, [](Form1& f) { return f.LNAME; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button8, f.button9};
         }},
        {"report designer", [](Form1&) { pressKey(Qt::Key_F5); },
         [](Form1& f) { return f.listBox1; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button14, f.button18};
         }},
        {"count box", [](Form1&) { pressKey(Qt::Key_F6); }, [](Form1& f) { return f.textBox1; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button20};
         }},
        {"import", [](Form1& f) { f.menuItem27->trigger(), QApplication::processEvents(); },
         [](Form1& f) { return f.dir; },
         [](Form1& f) {
             return QList<QAbstractButton*>{f.button32, f.button33};
         }},
    };
    for (const View& view : views) {
        SCOPED_TRACE(view.name);
        SetUp();
        twoRecords();
        view.open(*form);
        QWidget* box = view.box(*form);
        for (QAbstractButton* button : view.buttons(*form)) {
            SCOPED_TRACE(button->objectName().toStdString());
            ASSERT_TRUE(form->isShown(button));
            click(box);
            const QWidget* inBox = QApplication::focusWidget();
            ASSERT_TRUE(inBox == box || box->isAncestorOf(inBox));
            const QSignalBlocker noHandler(button);
            click(button);
            EXPECT_EQ(QApplication::focusWidget(), button);
        }
    }
}

// The wheel over a combo box without the focus scrolls the form; in the focused box it picks.
TEST_F(UserInputTest, WheelOverAnUnfocusedComboBoxScrollsTheForm) {
    twoRecords();
    pressKey(Qt::Key_F1);
    click(form->label23); // the detailed sections make the form taller than the view
    auto* scroller = form->panel2->findChild<QScrollArea*>(u"entryScroller"_s);
    ASSERT_NE(scroller, nullptr);
    QScrollBar* bar = scroller->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_EQ(bar->value(), 0);

    form->GENRE->clear();
    form->GENRE->addItems({u"Action"_s, u"Comedy"_s, u"Drama"_s});
    form->GENRE->setCurrentIndex(0);
    form->STORE->setEditText(u"Corner Shop"_s);
    for (QComboBox* box : {form->GENRE, form->STORE}) {
        const QString text = box->currentText();
        turnWheel(box->lineEdit(), 1);
        EXPECT_EQ(box->currentText(), text) << box->objectName().toStdString();
        EXPECT_FALSE(box->hasFocus());
    }
    EXPECT_GT(bar->value(), 0);

    click(form->GENRE->lineEdit());
    ASSERT_TRUE(form->GENRE->hasFocus());
    const int scrolled = bar->value();
    turnWheel(form->GENRE->lineEdit(), 1);
    EXPECT_EQ(form->GENRE->currentText(), u"Comedy"_s);
    EXPECT_EQ(bar->value(), scrolled);
}
