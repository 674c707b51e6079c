// SPDX-License-Identifier: GPL-3.0-or-later
// The count box: floats over whatever view lies behind it, never docked. "Count" counts,
// resets and closes the box, then tells the number.

#include "app/controls.h"
#include "app/form1.h"
#include "reports/record_count.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

const QString kNothingChosen = u"Select"_s;

} // namespace

void Form1::buildCountBox() {
    panel11 = newPanel(client, u"panel11"_s, QRect(168, 16, 368, 80), false);

    countfield = newFieldChoice(panel11, u"countfield"_s, QRect(16, 8, 121, 28),
                                reports::countFields(), kNothingChosen);

    label41 = newLabel(panel11, u"label41"_s, u"EQUALS"_s, QRect(152, 8, 80, 23));
    textBox1 = newTextBox(panel11, u"textBox1"_s, QRect(240, 8, 100, 26));

    button20 = newPillButton(panel11, u"button20"_s, u"Count"_s, QRect(112, 40, 96, 32), 12);
    connect(button20, &QPushButton::clicked, this, [this] { button20_Click(); });
    button20->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(countfield, textBox1);
    setTabOrder(textBox1, button20);
}

void Form1::menuItem13_Click() {
    panel11->show();
    // The focus comes to the field as the box is in front; typing replaces what the last use
    // left.
    countfield->lineEdit()->selectAll();
}

// A field text that names no column counts nothing: the user is told which field is unknown,
// and the box stays open with what was typed, so it can be put right.
void Form1::button20_Click() {
    const QString field = countfield->currentText();
    qsizetype count = 0;
    try {
        count = reports::countRecords(books, field, textBox1->text());
    } catch (const std::exception& error) {
        desktop().showMessage(this, QString::fromStdString(error.what()), u"Count Wizard"_s,
                              MessageIcon::Warning);
        return;
    }
    panel11->hide();
    textBox1->clear();
    countfield->setEditText(kNothingChosen);
    desktop().showMessage(this, reports::countMessage(count), QString(), MessageIcon::None);
}
