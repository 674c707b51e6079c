// SPDX-License-Identifier: GPL-3.0-or-later
// The keyboard and the window's size: Tab walks only the view in front, the focus comes back
// where the user left it, the search bar takes it, a small window scrolls the entry form, and
// the window opens inside the screen at any scale factor.

#include "user_input.h"

#include "app/window_placement.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

using Steps = std::function<void(Form1&)>;

bool isInside(const QWidget* control, const QWidgetList& parts) {
    return control && std::any_of(parts.begin(), parts.end(), [control](const QWidget* part) {
               return part == control || part->isAncestorOf(control);
           });
}

QString nameOf(const QWidget* control) {
    return control
               ? control->objectName() + u" in "_s +
                     (control->parentWidget() ? control->parentWidget()->objectName() : QString())
               : u"nothing"_s;
}

void trigger(QAction* action) {
    action->trigger();
    QApplication::processEvents();
}

} // namespace

// Twenty Tabs and twenty Shift+Tabs from where each view puts the focus never leave it: the
// views it covers, the entry form's groups under the import view included, take no keys.
TEST_F(UserInputTest, TabCyclesThroughTheViewInFrontOnly) {
    const struct Row {
        const char* view;
        Steps open;
        QStringList front; // the panels the focus may go to
    } rows[] = {
        {"collection view", [](Form1&) {}, {u"panel8"_s}},
        {"search bar over the grid", [](Form1& f) { click(f.button25); }, {u"panel8"_s}},
        {"entry view", [](Form1&) { pressKey(Qt::Key_F1); }, {u"panel2"_s}},
        {"entry view, detailed sections open",
         [](Form1& f) { pressKey(Qt::Key_F1), click(f.label23); },
         {u"panel2"_s}},
        {"import view over the entry form",
         [](Form1& f) { trigger(f.menuItem27), click(f.label23); },
         {u"panel20"_s, u"panel3"_s, u"panel4"_s, u"panel5"_s, u"panel6"_s}},
        {"loan view", [](Form1&) { pressKey(Qt::Key_F7); }, {u"panel9"_s}},
        {"entry view shown behind the loan view",
         [](Form1&) { pressKey(Qt::Key_F7), pressKey(Qt::Key_F2); },
         {u"panel9"_s}},
        {"report designer with its filter",
         [](Form1& f) { pressKey(Qt::Key_F5), click(f.usefilter); },
         {u"panel17"_s}},
        {"report viewer", [](Form1& f) { trigger(f.menuItem25); }, {u"panel18"_s}},
        {"count box over the collection view",
         [](Form1&) { pressKey(Qt::Key_F6); },
         {u"panel11"_s}},
        {"count box over the loan view",
         [](Form1&) { pressKey(Qt::Key_F7), pressKey(Qt::Key_F6); },
         {u"panel11"_s}},
        {"about view", [](Form1& f) { trigger(f.menuItem22); }, {u"panel14"_s}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.view);
        SetUp();
        twoRecords();
        row.open(*form);
        QWidgetList front;
        for (const QString& name : row.front)
            front.append(form->findChild<QWidget*>(name));
        ASSERT_TRUE(isInside(QApplication::focusWidget(), front))
            << nameOf(QApplication::focusWidget()).toStdString();
        for (const Qt::KeyboardModifiers direction : {Qt::NoModifier, Qt::ShiftModifier}) {
            for (int i = 0; i < 20; ++i) {
                pressKey(Qt::Key_Tab, direction);
                const QWidget* focused = QApplication::focusWidget();
                ASSERT_TRUE(isInside(focused, front) && form->isShown(focused))
                    << "Tab " << i + 1 << " went to " << nameOf(focused).toStdString();
            }
        }
        // What is typed now lands in the view in front, never in the form it covers.
        const QString title = form->TITLE->text();
        typeText(u"LEAK2"_s);
        if (!isInside(form->TITLE, front)) {
            EXPECT_EQ(form->TITLE->text(), title);
        }
    }
}

// A covered view takes no click either: clicking the entry form's title box under the import
// view, or the grid beside the count box, leaves the focus where it was.
TEST_F(UserInputTest, CoveredControlsTakeNoClicks) {
    twoRecords();
    trigger(form->menuItem27);
    ASSERT_EQ(QApplication::focusWidget(), form->dir);
    click(form->TITLE);
    EXPECT_EQ(QApplication::focusWidget(), form->dir);
    click(form->button33);

    pressKey(Qt::Key_F6);
    ASSERT_EQ(QApplication::focusWidget(), form->countfield);
    click(form->dataGrid1->viewport());
    EXPECT_EQ(QApplication::focusWidget(), form->countfield);
}

// After each detour the box the user typed in has the focus again, its cursor where it stood,
// nothing selected, and the next key goes in at the cursor.
TEST_F(UserInputTest, FocusComesBackWhereTheUserLeftIt) {
    using Box = std::function<QLineEdit*(Form1&)>;
    // The name box of the loan view, "NAMEX" with the cursor before "EX".
    const Steps inLoanView = [](Form1&) {
        pressKey(Qt::Key_F7), typeText(u"NAMEX"_s), pressKey(Qt::Key_Left), pressKey(Qt::Key_Left);
    };
    const Box loanBox = [](Form1& f) {
        return f.LNAME;
    };
    // The entry form's ID box, after a title: "A9" with the cursor after "A".
    const Steps inEntryForm = [](Form1&) {
        pressKey(Qt::Key_F1), typeText(u"Zardoz"_s), pressKey(Qt::Key_Tab), typeText(u"A9"_s),
            pressKey(Qt::Key_Left);
    };
    const Box entryBox = [](Form1& f) {
        return f.ISBN;
    };
    const Steps designer = [](Form1& f) {
        pressKey(Qt::Key_F5), click(f.button18);
    };
    const Steps count = [](Form1& f) {
        pressKey(Qt::Key_F6), typeText(u"All"_s), click(f.button20);
    };
    const Steps about = [](Form1& f) {
        trigger(f.menuItem22), click(f.button36);
    };
    const Steps messageBox = [](Form1&) {
        pressKey(Qt::Key_F9);
    };
    const Steps failedOpen = [this](Form1& f) {
        desktop.openNames.push_back(u"/nowhere/missing.dvd"_s);
        trigger(f.menuItem2);
    };
    const struct Row {
        const char* name;
        Steps start;
        Box box;
        Steps detour;
        QString typed; // the box's text after "Y" is typed back in it
    } rows[] = {
        {"loan view, report designer", inLoanView, loanBox, designer, u"NAMYEX"_s},
        {"loan view, count box", inLoanView, loanBox, count, u"NAMYEX"_s},
        {"loan view, About", inLoanView, loanBox, about, u"NAMYEX"_s},
        {"loan view, message box", inLoanView, loanBox, messageBox, u"NAMYEX"_s},
        {"loan view, failed open", inLoanView, loanBox, failedOpen, u"NAMYEX"_s},
        {"entry form, count box", inEntryForm, entryBox, count, u"AY9"_s},
        {"entry form, message box", inEntryForm, entryBox, messageBox, u"AY9"_s},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        twoRecords();
        // Every box and dialog is a real modal window, which takes the activation away.
        bool boxWasActive = false;
        desktop.whileShown = [&boxWasActive](QWidget* parent) {
            QMessageBox box(parent);
            QTimer::singleShot(0, &box, [&] {
                boxWasActive = QTest::qWaitForWindowActive(&box);
                box.accept();
            });
            box.exec();
            // The window manager's part: the window under the box is the active one again.
            parent->window()->activateWindow();
        };
        row.start(*form);
        QLineEdit* box = row.box(*form);
        ASSERT_EQ(QApplication::focusWidget(), box);
        const QString text = box->text();
        const int cursor = box->cursorPosition();

        const qsizetype boxesBefore = desktop.boxes.size();
        row.detour(*form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
        EXPECT_EQ(QApplication::focusWidget(), box)
            << nameOf(QApplication::focusWidget()).toStdString();
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(box->cursorPosition(), cursor);
        EXPECT_FALSE(box->hasSelectedText());
        EXPECT_FALSE(form->TITLE->hasSelectedText());
        typeText(u"Y"_s);
        EXPECT_EQ(box->text(), row.typed);
        if (desktop.boxes.size() > boxesBefore) {
            EXPECT_TRUE(boxWasActive);
        }
        desktop.whileShown = nullptr;
    }
}

// Showing a view anew enters it at its first control, whatever was typed there before.
TEST_F(UserInputTest, AViewShownAnewStartsAtItsFirstControl) {
    twoRecords();
    pressKey(Qt::Key_F1);
    typeText(u"Zardoz"_s);
    pressKey(Qt::Key_Tab);
    pressKey(Qt::Key_F1);
    pressKey(Qt::Key_F1);
    EXPECT_EQ(QApplication::focusWidget(), form->TITLE);

    click(form->button2);
    pressKey(Qt::Key_F7);
    pressKey(Qt::Key_Tab);
    click(form->button9);
    pressKey(Qt::Key_F7);
    EXPECT_EQ(QApplication::focusWidget(), form->LNAME);
}

// The query typed right after opening goes into the query box, and stays there after Find;
// closing the bar gives the focus back to the grid.
TEST_F(UserInputTest, SearchBarTakesTheFocusWhenItOpens) {
    twoRecords();
    click(form->button25);
    ASSERT_EQ(QApplication::focusWidget(), form->query);
    typeText(u"Brazil"_s);
    click(form->button26);
    EXPECT_EQ(form->dataGrid1->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), form->query);
    typeText(u"!"_s);
    EXPECT_EQ(form->query->text(), u"Brazil!"_s);

    click(form->button27);
    EXPECT_EQ(QApplication::focusWidget(), form->dataGrid1);
}

// In a window smaller than the entry form the form scrolls rather than squeezing its bottom
// bar: the bar keeps its height, and scrolling to the end brings the buttons into view.
TEST_F(UserInputTest, SmallWindowScrollsTheEntryFormToItsButtons) {
    for (const QSize size : {QSize(900, 500), QSize(700, 420)}) {
        SCOPED_TRACE(testing::PrintToString(size));
        SetUp();
        form->resize(size);
        QApplication::processEvents();
        pressKey(Qt::Key_F1);
        auto* scroller = form->panel2->findChild<QScrollArea*>(u"entryScroller"_s);
        ASSERT_NE(scroller, nullptr);
        const QWidget* viewport = scroller->viewport();
        const auto inView = [viewport](const QWidget* control) {
            return viewport->rect().contains(
                QRect(control->mapTo(viewport, QPoint(0, 0)), control->size()));
        };
        EXPECT_EQ(form->panel6->height(), 64);
        EXPECT_FALSE(inView(form->button1));

        scroller->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QApplication::processEvents();
        for (const QWidget* control : std::initializer_list<const QWidget*>{
                 form->label23, form->button1, form->button19, form->button2})
            EXPECT_TRUE(inView(control)) << control->objectName().toStdString();
        click(form->button1);
        EXPECT_EQ(bookCount(), 1);
    }
}

TEST(WindowPlacement, DesignedSizeWhenItFitsElseTheFreeAreaCentred) {
    const QSize designed(1000, 557);
    const struct Row {
        const char* screen;
        QMargins frame;
        QRect available;
        QRect window;
    } rows[] = {
        {"1280 x 1024", {}, {0, 0, 1280, 1024}, {140, 233, 1000, 557}},
        {"1280 x 1024 with a panel and a frame",
         {4, 28, 4, 4},
         {0, 32, 1280, 992},
         {140, 261, 1000, 557}},
        {"1280 x 1024 at scale 2", {}, {0, 0, 640, 512}, {0, 0, 640, 512}},
        {"1280 x 1024 at scale 2 with a frame", {4, 28, 4, 4}, {0, 0, 640, 512}, {4, 28, 632, 480}},
        {"wide and low, beside another screen", {}, {1920, 0, 1600, 500}, {2220, 0, 1000, 500}},
        {"a frame wider than the screen", {400, 10, 400, 10}, {0, 0, 640, 512}, {400, 10, 1, 492}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.screen);
        const QRect window = app::initialWindowGeometry(designed, row.frame, row.available);
        EXPECT_EQ(window, row.window);
        EXPECT_TRUE(
            row.available.contains(window.topLeft() - QPoint(row.frame.left(), row.frame.top())));
    }
}

// The window as it opens on the test screen; the same test runs at scale factor 2, where the
// designed size is larger than the screen.
TEST_F(FormTest, WindowOpensInsideTheScreensFreeArea) {
    const QRect available = form->screen()->availableGeometry();
    EXPECT_TRUE(available.contains(form->frameGeometry()))
        << testing::PrintToString(form->frameGeometry()) << " on "
        << testing::PrintToString(available);
    const QSize designed(kClientWidth, kClientHeight + form->menuBar()->height());
    if (qgetenv("QT_SCALE_FACTOR") == "2") {
        EXPECT_LT(form->width(), designed.width());
        EXPECT_EQ(form->frameGeometry().size(), available.size());
    } else {
        EXPECT_EQ(form->size(), designed);
        EXPECT_EQ(form->frameGeometry().center(), available.center());
    }
}
