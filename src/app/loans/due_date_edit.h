// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loan view's due-date box: a date picker that may also stand empty, for a loan without
// a due date. Empty shows "none"; Delete or Backspace over the whole text empties it, and a
// digit typed into an empty box starts from the box's default day.

#include <QDateEdit>

#include <optional>

class DueDateEdit final : public QDateEdit {
    Q_OBJECT
public:
    explicit DueDateEdit(QWidget* parent = nullptr);

    std::optional<QDate> dueDate() const;
    void setDueDate(std::optional<QDate> date);
    // The day an empty box starts from when the user types or opens the calendar.
    void setStartDay(QDate day) { m_startDay = day; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    bool isEmpty() const { return date() == minimumDate(); }
    void leaveEmpty();

    QDate m_startDay;
};
