// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Dates and times as the user's culture writes them, with the century always kept: the
// program stores these texts and never parses them back, so a two-digit year would lose the
// century for good.

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

#include <optional>

namespace catalog {

// The culture's short date pattern with a two-digit year ("yy") widened to four digits; every
// other field, separator and quoted text of the pattern is kept.
QString shortDateFormatWithCentury(const QLocale& locale);

// `date` in the culture's short form with a four-digit year: "1/1/1905" under en_US,
// "01.01.1905" under de_DE, "01/01/1905" under en_GB.
QString shortDateText(QDate date, const QLocale& locale = QLocale());

// A moment as the culture writes it by default: its short date (four-digit year), then its
// long time with the seconds, but without a time-zone name.
QString dateTimeText(const QDateTime& moment, const QLocale& locale = QLocale());

// The moment a text of dateTimeText stands for, read back in the same culture: for the few
// places that need to count days between two stamps. Nothing for a text of another form (a
// stamp written under another culture, say).
std::optional<QDateTime> dateTimeFromText(const QString& text, const QLocale& locale = QLocale());

} // namespace catalog
