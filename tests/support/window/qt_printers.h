// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Readable failure messages for the Qt values the tests compare.

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <ostream>

// GoogleTest uses these PrintTo overloads to show values of these types when an assertion on them
// fails.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}
// An item that itself contains ", " cannot be told apart from two items here.
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '[' << list.join(u", ").toStdString() << ']';
}
// For example, QRect(10, 20, 300, 40) prints as "(10, 20) 300x40".
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << '(' << r.x() << ", " << r.y() << ") " << r.width() << 'x' << r.height();
}
inline void PrintTo(const QSize& s, std::ostream* os) {
    *os << s.width() << 'x' << s.height();
}
