// The entry view: the top section with the form's groups, the three detailed sections below
// it, and the bottom bar with the main button, "Add + Return", "Cancel" and Autosave.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace Qt::StringLiterals;

namespace {

QPushButton* newBarButton(QWidget* parent, const QString& name, const QString& caption,
                          const QRect& geometry, qreal pointSize) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(windowFont(pointSize, true));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

void Form1::buildEntryView() {
    panel2 = newPanel(client, u"panel2"_s, QRect(8, 8, 992, 520), true);
    anchorIn(panel2, kAnchorAll);

    // Docked from the top in this order, the bar at the bottom; hidden sections take no room.
    panel1 = newPanel(panel2, u"panel1"_s, QRect(0, 0, 992, 440), true);
    panel4 = newPanel(panel2, u"panel4"_s, QRect(0, 440, 992, 100), false);
    panel5 = newPanel(panel2, u"panel5"_s, QRect(0, 540, 992, 152), false);
    panel3 = newPanel(panel2, u"panel3"_s, QRect(0, 692, 992, 128), false);
    panel6 = newPanel(panel2, u"panel6"_s, QRect(0, 456, 992, 64), true);
    for (QWidget* section : {panel1, panel4, panel5, panel3})
        dockIn(section, Dock::Top);
    dockIn(panel6, Dock::Bottom);

    label23 = new QLabel(u"[OPEN DETAILED]"_s, panel6);
    label23->setObjectName(u"label23"_s);
    label23->setGeometry(8, 8, 136, 23);
    label23->setFont(windowFont(8.25, true));

    autosave = new QCheckBox(u"Autosave"_s, panel6);
    autosave->setObjectName(u"autosave"_s);
    autosave->setGeometry(152, 16, 120, 24);

    button1 = newBarButton(panel6, u"button1"_s, u"Add"_s, QRect(304, 8, 64, 32), 12);
    button19 = newBarButton(panel6, u"button19"_s, u"Add + Return"_s, QRect(384, 8, 64, 32), 10);
    button2 = newBarButton(panel6, u"button2"_s, u"Cancel"_s, QRect(480, 8, 72, 32), 12);
    connect(button1, &QPushButton::clicked, this, &Form1::button1_Click);
    connect(button19, &QPushButton::clicked, this, &Form1::button19_Click);
    connect(button2, &QPushButton::clicked, this, &Form1::button2_Click);
}

// Clearing the form's fields is the entry form's own; what it does to the views is here.
void Form1::resetform() {
    panel14->hide();
    if (TITLE)
        TITLE->setFocus();
}

// The pick lists are rebuilt from the catalog by the look-ups.
void Form1::setupcombos() {}

// Storing a record goes through the keyed insertion, filled in with the entry form.
void Form1::button1_Click() {}
void Form1::button19_Click() {}

void Form1::button2_Click() {
    resettextboxes();
    bindGridToSnapshot();
}

void Form1::label23_Click() {}
