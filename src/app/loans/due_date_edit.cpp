// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/loans/due_date_edit.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionComboBox>

using namespace Qt::StringLiterals;

namespace {

// The day that stands for "no due date": long before any loan this program stamps.
const QDate kNone(1900, 1, 1);

} // namespace

DueDateEdit::DueDateEdit(QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(u"yyyy-MM-dd"_s);
    setCalendarPopup(true);
    setMinimumDate(kNone);
    setSpecialValueText(u"none"_s);
    setDate(kNone);
}

std::optional<QDate> DueDateEdit::dueDate() const {
    if (isEmpty())
        return std::nullopt;
    return date();
}

void DueDateEdit::setDueDate(std::optional<QDate> date) {
    setDate(date.value_or(kNone));
}

void DueDateEdit::leaveEmpty() {
    if (!isEmpty() || !m_startDay.isValid())
        return;
    setDate(m_startDay);
    selectAll();
}

void DueDateEdit::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    const bool allSelected = lineEdit()->selectedText() == text();
    if ((key == Qt::Key_Delete || key == Qt::Key_Backspace) && (allSelected || isEmpty())) {
        setDueDate(std::nullopt);
        selectAll();
        event->accept();
        return;
    }
    // Typing or stepping from "none" starts from a day, whose text the keys then replace.
    const bool digit = !event->text().isEmpty() && event->text()[0].isDigit();
    if (isEmpty() && (digit || key == Qt::Key_Up || key == Qt::Key_Down))
        leaveEmpty();
    QDateEdit::keyPressEvent(event);
}

// The calendar opens on the start day, not on the day that stands for none; a click into the
// text leaves the box as it is.
void DueDateEdit::mousePressEvent(QMouseEvent* event) {
    QStyleOptionComboBox arrow;
    arrow.initFrom(this);
    arrow.editable = true;
    arrow.subControls = QStyle::SC_All;
    if (style()->hitTestComplexControl(QStyle::CC_ComboBox, &arrow, event->position().toPoint(),
                                       this) == QStyle::SC_ComboBoxArrow)
        leaveEmpty();
    QDateEdit::mousePressEvent(event);
}
