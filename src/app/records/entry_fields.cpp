// SPDX-License-Identifier: GPL-3.0-or-later
// The entry form's fields: the five groups of the top section and the three detailed
// sections, each field with its label, place and size, and the tab order through them.

#include "app/controls.h"
#include "app/form1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStringListModel>

using namespace Qt::StringLiterals;

namespace {

// Only a position is given, so adjustSize fits the label to its text; a caller may resize it
// afterwards.
QLabel* newHeading(QWidget* parent, const QString& name, const QString& text, QPoint at) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setFont(windowFont(8.25, true));
    label->move(at);
    label->adjustSize();
    return label;
}

// Editable: the user types any text or picks an entry. No inline completion, so the text is
// always what was typed, and Return adds nothing to the list.
QComboBox* newComboBox(QWidget* parent, const QString& name, const QRect& geometry) {
    // The QStringListModel, owned by the box, is the model the pick-list code casts to when it
    // replaces the entries. Drops are refused on both the box and its line edit.
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->setCompleter(nullptr);
    box->setModel(new QStringListModel(box));
    box->lineEdit()->setMaxLength(kUnlimitedLength);
    box->lineEdit()->setAcceptDrops(false);
    box->setAcceptDrops(false);
    wheelPicksOnlyWhenFocused(box);
    return box;
}

QGroupBox* newGroup(QWidget* parent, const QString& name, const QString& title,
                    const QRect& geometry) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(geometry);
    return group;
}

// Leaving the title box for another control of the window runs the title look-up; the window
// losing the focus to another program or a popup is no leaving.
class LeaveFilter final : public QObject {
public:
    // The filter's parent is the box it watches, so it is deleted with that box.
    LeaveFilter(QObject* parent, Form1* form) : QObject(parent), m_form(form) {}

protected:
    // Returning false lets every event, the focus-out included, reach the title box as usual.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::FocusOut) {
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                m_form->TITLE_Leave();
        }
        return false;
    }

private:
    Form1* m_form;
};

} // namespace

// Builds every entry field as a child of panel1, panel3, panel4 or panel5, so Qt deletes them with
// their panels. The member pointers it sets are what the entry box pairings read, so it must run
// before any of them is stored, filled or reset. After the widgets come the tab chain, the drop
// targets and the change connections, which need all the widgets to exist.
void Form1::buildEntryFields() {
    // An empty panel behind the "Publication" group; it only takes its place.
    newPanel(panel1, u"panel13"_s, QRect(752, 16, 16, 64), true);

    groupBox1 = newGroup(panel1, u"groupBox1"_s, u"DVD"_s, QRect(8, 16, 296, 416));
    newLabel(groupBox1, u"label2"_s, u"DVD"_s, QRect(8, 32, 64, 16));
    TITLE = newTextBox(groupBox1, u"TITLE"_s, QRect(88, 24, 192, 26));
    newLabel(groupBox1, u"label1"_s, u"ID"_s, QRect(8, 64, 56, 23));
    ISBN = newTextBox(groupBox1, u"ISBN"_s, QRect(88, 64, 192, 26));
    newLabel(groupBox1, u"label3"_s, u"Star"_s, QRect(8, 112, 56, 16));
    AUTHOR = newComboBox(groupBox1, u"AUTHOR"_s, QRect(88, 104, 192, 28));
    newLabel(groupBox1, u"label29"_s, u"Costar"_s, QRect(8, 144, 72, 23));
    coauthor = newComboBox(groupBox1, u"coauthor"_s, QRect(88, 144, 192, 28));
    newLabel(groupBox1, u"label5"_s, u"Length"_s, QRect(8, 192, 56, 23));
    PAGES = newTextBox(groupBox1, u"PAGES"_s, QRect(88, 184, 192, 26));
    newLabel(groupBox1, u"label48"_s, u"Cover"_s, QRect(8, 232, 56, 23));
    cvrtype = newComboBox(groupBox1, u"cvrtype"_s, QRect(88, 232, 192, 28));
    // The list entries are fixed here; the reset puts "Case" in as typed text.
    cvrtype->addItems({u"Sleeve"_s, u"Case"_s, u"None"_s});
    newLabel(groupBox1, u"label49"_s, u"Scan"_s, QRect(8, 280, 48, 23));
    cvrss = newTextBox(groupBox1, u"cvrss"_s, QRect(88, 280, 136, 26));
    // The filter is kept on openFileDialog2 and used when button21_Click opens the file dialog.
    openFileDialog2.filter =
        u"Gif Picture (*.gif)|*.gif|JPG Pictures(*.jpg)|*.jpg|BMP Files(*.bmp)|*.bmp"_s;
    // Browse puts the chosen path into cvrss, and that text change redraws the preview below.
    button21 = newPillButton(groupBox1, u"button21"_s, u"Browse"_s, QRect(232, 280, 64, 32), 10);

    // The picture keeps its own size; the panel scrolls when it is bigger than the panel.
    panel16 = new QScrollArea(groupBox1);
    panel16->setObjectName(u"panel16"_s);
    panel16->setGeometry(16, 312, 256, 96);
    panel16->setFrameShape(QFrame::NoFrame);
    panel16->setFocusPolicy(Qt::NoFocus);
    panel16->setWidgetResizable(false);
    auto* pictureArea = new QWidget;
    pictureArea->setObjectName(u"pictureArea"_s);
    pictureBox1 = new QLabel(pictureArea);
    pictureBox1->setObjectName(u"pictureBox1"_s);
    pictureBox1->setGeometry(16, 8, 224, 88);
    // 240 by 96 is the picture's 16 and 8 pixel offset plus its 224 by 88 box. cvrss_TextChanged
    // later resizes this widget to the offset plus the picture's size.
    pictureArea->resize(240, 96);
    panel16->setWidget(pictureArea);

    // A single ampersand in a group title marks a shortcut letter, so the doubled one shows as one
    // "&".
    groupBox2 = newGroup(panel1, u"groupBox2"_s, u"Genre && Series"_s, QRect(320, 16, 304, 192));
    newLabel(groupBox2, u"label7"_s, u"Genre"_s, QRect(16, 32, 64, 24));
    GENRE = newComboBox(groupBox2, u"GENRE"_s, QRect(96, 32, 192, 28));
    newLabel(groupBox2, u"label30"_s, u"Subgenre"_s, QRect(16, 80, 80, 23));
    subgenre = newTextBox(groupBox2, u"subgenre"_s, QRect(96, 80, 192, 26));
    newLabel(groupBox2, u"label33"_s, u"Series"_s, QRect(16, 120, 56, 23));
    series = newTextBox(groupBox2, u"series"_s, QRect(96, 120, 192, 26));
    newLabel(groupBox2, u"label34"_s, u"Part"_s, QRect(16, 160, 72, 23));
    seriespart = newTextBox(groupBox2, u"seriespart"_s, QRect(96, 152, 64, 26));
    newLabel(groupBox2, u"label35"_s, u"of"_s, QRect(176, 160, 24, 16));
    seriesnum = newTextBox(groupBox2, u"seriesnum"_s, QRect(224, 152, 64, 26));

    groupBox4 = newGroup(panel1, u"groupBox4"_s, u"Location"_s, QRect(320, 216, 304, 192));
    newLabel(groupBox4, u"label37"_s, u"Room"_s, QRect(16, 32, 64, 23));
    room = newTextBox(groupBox4, u"room"_s, QRect(96, 32, 128, 26));
    newLabel(groupBox4, u"label38"_s, u"Case"_s, QRect(16, 80, 80, 23));
    bookcase = newTextBox(groupBox4, u"bookcase"_s, QRect(96, 80, 128, 26));
    newLabel(groupBox4, u"label39"_s, u"Shelf"_s, QRect(16, 120, 48, 23));
    shelf = newTextBox(groupBox4, u"shelf"_s, QRect(96, 120, 72, 26));

    groupBox3 = newGroup(panel1, u"groupBox3"_s, u"Publication"_s, QRect(632, 16, 312, 232));
    newLabel(groupBox3, u"label4"_s, u"Studio"_s, QRect(24, 32, 80, 23));
    PUBLISHER = newComboBox(groupBox3, u"PUBLISHER"_s, QRect(112, 24, 192, 28));
    newLabel(groupBox3, u"label6"_s, u"Year"_s, QRect(24, 64, 48, 23));
    YEAR = newTextBox(groupBox3, u"YEAR"_s, QRect(112, 56, 192, 26));
    newLabel(groupBox3, u"label8"_s, u"Director"_s, QRect(24, 96, 72, 23));
    EDITION = newTextBox(groupBox3, u"EDITION"_s, QRect(112, 96, 192, 26));
    newLabel(groupBox3, u"label31"_s, u"Producer"_s, QRect(24, 144, 80, 23));
    language = newTextBox(groupBox3, u"language"_s, QRect(112, 144, 192, 26));
    newLabel(groupBox3, u"label32"_s, u"Country"_s, QRect(24, 184, 80, 40));
    original = newTextBox(groupBox3, u"original"_s, QRect(112, 192, 192, 26));

    groupBox5 = newGroup(panel1, u"groupBox5"_s, u"Store"_s, QRect(632, 256, 312, 160));
    newLabel(groupBox5, u"label10"_s, u"Store"_s, QRect(24, 32, 64, 24));
    STORE = newComboBox(groupBox5, u"STORE"_s, QRect(112, 32, 192, 28));
    newLabel(groupBox5, u"label9"_s, u"Price"_s, QRect(24, 72, 64, 24));
    PRICE = newTextBox(groupBox5, u"PRICE"_s, QRect(112, 72, 64, 26));
    newLabel(groupBox5, u"label36"_s, u"Date"_s, QRect(24, 112, 48, 23));
    purchasedate = newTextBox(groupBox5, u"purchasedate"_s, QRect(112, 112, 72, 26));

    newHeading(panel4, u"label17"_s, u"Store Information"_s, QPoint(176, 8));
    newLabel(panel4, u"label18"_s, u"Rating"_s, QRect(16, 32, 56, 24));
    STORERATE = newTextBox(panel4, u"STORERATE"_s, QRect(104, 32, 192, 26));
    newLabel(panel4, u"label19"_s, u"Website"_s, QRect(344, 32, 72, 16));
    STOREWEBSITE = newTextBox(panel4, u"STOREWEBSITE"_s, QRect(432, 32, 192, 26));

    newHeading(panel5, u"label22"_s, u"DVD Information"_s, QPoint(176, 8));
    newLabel(panel5, u"label21"_s, u"Rating"_s, QRect(16, 32, 56, 16));
    TITLERATING = newTextBox(panel5, u"TITLERATING"_s, QRect(104, 32, 192, 26));
    newLabel(panel5, u"label20"_s, u"Review"_s, QRect(16, 64, 80, 16));
    // Tab moves to the next field instead of typing a tab character, so the review keeps its place
    // in the tab chain below.
    TITLEREVIEW = new QPlainTextEdit(panel5);
    TITLEREVIEW->setObjectName(u"TITLEREVIEW"_s);
    TITLEREVIEW->setGeometry(104, 64, 536, 80);
    TITLEREVIEW->setLineWrapMode(QPlainTextEdit::NoWrap);
    TITLEREVIEW->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TITLEREVIEW->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TITLEREVIEW->setTabChangesFocus(true);

    newHeading(panel3, u"label11"_s, u"Publisher Information"_s, QPoint(168, 8))->resize(120, 16);
    newLabel(panel3, u"label12"_s, u"Address"_s, QRect(16, 24, 80, 23));
    Address = newTextBox(panel3, u"Address"_s, QRect(104, 24, 192, 26));
    newLabel(panel3, u"label13"_s, u"City"_s, QRect(16, 56, 48, 16));
    PUBCITY = newTextBox(panel3, u"PUBCITY"_s, QRect(104, 56, 104, 26));
    newLabel(panel3, u"label14"_s, u"State"_s, QRect(224, 56, 64, 16));
    PUBSTATE = newTextBox(panel3, u"PUBSTATE"_s, QRect(280, 56, 60, 26));
    newLabel(panel3, u"label15"_s, u"Zip"_s, QRect(360, 56, 32, 24));
    PUBZIP = newTextBox(panel3, u"PUBZIP"_s, QRect(400, 56, 84, 26));
    newLabel(panel3, u"label16"_s, u"Website"_s, QRect(16, 88, 80, 23));
    PUBWEBSITE = newTextBox(panel3, u"PUBWEBSITE"_s, QRect(104, 88, 192, 26));

    // Hidden fields are skipped by the focus chain on their own.
    const QList<QWidget*> tabOrder = {
        TITLE,   ISBN,         AUTHOR,      coauthor,    PAGES,     cvrtype,      cvrss,
        GENRE,   subgenre,     series,      seriespart,  seriesnum, PUBLISHER,    YEAR,
        EDITION, language,     original,    room,        bookcase,  shelf,        STORE,
        PRICE,   purchasedate, TITLERATING, TITLEREVIEW, STORERATE, STOREWEBSITE, Address,
        PUBCITY, PUBSTATE,     PUBZIP,      PUBWEBSITE,  autosave};
    // Starting at 1 links each widget to the one before it.
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);

    // The review box's own drop handling is switched off on the box and on its viewport before
    // acceptTextDrops is applied to it with the others.
    TITLEREVIEW->setAcceptDrops(false);
    TITLEREVIEW->viewport()->setAcceptDrops(false);
    // PUBLISHER and STORE are combo boxes whose own drops newComboBox switched off; the other
    // people, genre and location fields are not listed.
    const QList<QWidget*> dropTargets = {TITLE,       ISBN,        PAGES,   PUBLISHER, YEAR,
                                         EDITION,     STORE,       PRICE,   STORERATE, STOREWEBSITE,
                                         TITLERATING, TITLEREVIEW, Address, PUBCITY,   PUBSTATE,
                                         PUBZIP,      PUBWEBSITE};
    for (QWidget* target : dropTargets)
        acceptTextDrops(target);

    // The look-ups and the preview follow every change of their box, the program's own too.
    TITLE->installEventFilter(new LeaveFilter(TITLE, this));
    // editTextChanged and textChanged fire for the program's setEditText and setText too, so a
    // filled studio or store runs its own look-up in turn.
    connect(PUBLISHER, &QComboBox::editTextChanged, this, &Form1::PUBLISHER_TextChanged);
    connect(STORE, &QComboBox::editTextChanged, this, &Form1::STORE_TextChanged);
    connect(cvrss, &QLineEdit::textChanged, this, &Form1::cvrss_TextChanged);
    connect(button21, &QPushButton::clicked, this, &Form1::button21_Click);
}
