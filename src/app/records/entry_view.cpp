// SPDX-License-Identifier: GPL-3.0-or-later
// The entry view: the top section with the form's groups, the three detailed sections below
// it, and the bottom bar with the main button, "Add + Return", "Cancel" and Autosave.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>

using namespace Qt::StringLiterals;

// Q_INIT_RESOURCE cannot stand inside a class's scope.
static void initRecordsResources() {
    Q_INIT_RESOURCE(records);
}

namespace {

// The label that opens and closes the detailed sections reacts to a click as a button would.
class ClickFilter final : public QObject {
public:
    ClickFilter(QObject* parent, Form1* form) : QObject(parent), m_form(form) {}

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_form->label23_Click();
            return true;
        }
        return false;
    }

private:
    Form1* m_form;
};

} // namespace

namespace {

// A button drawn as its picture with the caption over it, wrapped onto a second line when
// one line is too narrow for it.
// Keeps the scrolled sections at least as tall as the shown ones together, whoever shows or
// hides them, and as wide as the widest: a window smaller than the form scrolls it rather than
// squeezing the docked sections into each other.
class SectionsFit final : public QObject {
public:
    SectionsFit(QWidget* sections, QList<QWidget*> stack, int width)
        : QObject(sections), m_sections(sections), m_stack(std::move(stack)) {
        m_sections->setMinimumWidth(width);
        fit();
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent)
            fit();
        return false;
    }

private:
    void fit() {
        int height = 0;
        for (const QWidget* section : m_stack)
            if (!section->isHidden())
                height += section->height();
        m_sections->setMinimumHeight(height);
    }

    QWidget* m_sections;
    QList<QWidget*> m_stack;
};

} // namespace

void Form1::buildEntryView() {
    initRecordsResources();
    panel2 = newPanel(client, u"panel2"_s, QRect(8, 8, 992, 520), true);
    anchorIn(panel2, kAnchorAll);

    // The view scrolls once its sections are taller than it: the detailed sections open
    // below the top section, and the bottom bar always follows the last of them.
    auto* scroller = new QScrollArea(panel2);
    scroller->setObjectName(u"entryScroller"_s);
    scroller->setFrameShape(QFrame::NoFrame);
    scroller->setWidgetResizable(true);
    scroller->setFocusPolicy(Qt::NoFocus);
    scroller->setGeometry(panel2->rect());
    dockIn(scroller, Dock::Fill);
    QWidget* sections = newPanel(nullptr, u"entrySections"_s, panel2->rect(), true);
    scroller->setWidget(sections);

    // Docked from the top in this order, the bar at the bottom; hidden sections take no room.
    panel1 = newPanel(sections, u"panel1"_s, QRect(0, 0, 992, 440), true);
    panel4 = newPanel(sections, u"panel4"_s, QRect(0, 440, 992, 100), false);
    panel5 = newPanel(sections, u"panel5"_s, QRect(0, 540, 992, 152), false);
    panel3 = newPanel(sections, u"panel3"_s, QRect(0, 692, 992, 128), false);
    panel6 = newPanel(sections, u"panel6"_s, QRect(0, 456, 992, 64), true);
    for (QWidget* section : {panel1, panel4, panel5, panel3})
        dockIn(section, Dock::Top);
    dockIn(panel6, Dock::Bottom);

    label23 = new QLabel(u"[OPEN DETAILED]"_s, panel6);
    label23->setObjectName(u"label23"_s);
    label23->setGeometry(8, 8, 136, 23);
    label23->setFont(windowFont(8.25, true));
    label23->setCursor(Qt::PointingHandCursor);
    label23->installEventFilter(new ClickFilter(label23, this));

    autosave = new QCheckBox(u"Autosave"_s, panel6);
    autosave->setObjectName(u"autosave"_s);
    autosave->setGeometry(152, 16, 120, 24);

    button1 = newPillButton(panel6, u"button1"_s, u"Add"_s, QRect(304, 8, 64, 32), 12);
    button19 = newPillButton(panel6, u"button19"_s, u"Add + Return"_s, QRect(384, 8, 64, 32), 10);
    button2 = newPillButton(panel6, u"button2"_s, u"Cancel"_s, QRect(480, 8, 72, 32), 12);
    connect(button1, &QPushButton::clicked, this, &Form1::button1_Click);
    connect(button19, &QPushButton::clicked, this, &Form1::button19_Click);
    connect(button2, &QPushButton::clicked, this, &Form1::button2_Click);

    buildEntryFields();
    // The groups of the top section are the widest part, with the margin they leave on the
    // left kept on the right too.
    const QRect groups = panel1->childrenRect();
    auto* fit = new SectionsFit(sections, {panel1, panel4, panel5, panel3, panel6},
                                groups.right() + 1 + groups.left());
    for (QWidget* section : {panel4, panel5, panel3})
        section->installEventFilter(fit);

    // The bar's buttons stay out of the tab order; their keys press them as a click does.
    connect(addViewKeys(panel2, {Qt::CTRL | Qt::Key_Return, Qt::CTRL | Qt::Key_Enter}),
            &QAction::triggered, this, [this] { clickFromKeyboard(button1); });
    connect(addViewKeys(panel2, {Qt::CTRL | Qt::SHIFT | Qt::Key_Return,
                                 Qt::CTRL | Qt::SHIFT | Qt::Key_Enter}),
            &QAction::triggered, this, [this] { clickFromKeyboard(button19); });
    connect(addViewKeys(panel2, {Qt::CTRL | Qt::Key_D}), &QAction::triggered, this,
            &Form1::label23_Click);
}

// The three sections open and close together; the label names what the next click does.
void Form1::label23_Click() {
    const bool open = !isShown(panel3);
    for (QWidget* section : {panel3, panel4, panel5})
        section->setVisible(open);
    label23->setText(open ? u"[CLOSE DETAILED]"_s : u"[OPEN DETAILED]"_s);
}
