// The entry view: the top section with the form's groups, the three detailed sections below
// it, and the bottom bar with the main button, "Add + Return", "Cancel" and Autosave.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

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

// The red-orange pill kept under the button's own resource key, the caption drawn over it.
QPushButton* newPillButton(QWidget* parent, const QString& name, const QString& caption,
                           const QRect& geometry, qreal pointSize) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    button->setFont(windowFont(pointSize, true));
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(u"QPushButton { border-image: url(:/%1.BackgroundImage) 0 0 0 0 "
                          u"stretch stretch; border: 0; color: white; padding: 0; }"
                          u"QPushButton:pressed { padding-top: 2px; }"_s.arg(name));
    return button;
}

void Form1::buildEntryView() {
    initRecordsResources();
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
}

// The three sections open and close together; the label names what the next click does.
void Form1::label23_Click() {
    const bool open = !isShown(panel3);
    for (QWidget* section : {panel3, panel4, panel5})
        section->setVisible(open);
    label23->setText(open ? u"[CLOSE DETAILED]"_s : u"[OPEN DETAILED]"_s);
}
