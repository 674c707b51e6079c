// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/culture_dates.h"

#include <algorithm>

namespace catalog {

namespace {

// Calls `field(letter, length)` for every run of one unquoted pattern letter and
// `literal(text)` for everything else, in order.
template <typename Field, typename Literal>
void walkPattern(const QString& format, Field field, Literal literal) {
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar c = format[i];
        if (c == u'\'') {
            // A quoted run, with '' standing for one quote, is copied as it is.
            qsizetype end = i + 1;
            while (end < format.size()) {
                if (format[end] == u'\'') {
                    if (end + 1 < format.size() && format[end + 1] == u'\'') {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, format.size());
            literal(QStringView(format).mid(i, end - i));
            i = end;
            continue;
        }
        qsizetype end = i + 1;
        while (end < format.size() && format[end] == c)
            ++end;
        if (c.isLetter())
            field(c, end - i);
        else
            literal(QStringView(format).mid(i, end - i));
        i = end;
    }
}

// The time format without its time-zone field ("t" in any length, outside quoted text) and
// the spaces and brackets that set it apart: "h:mm:ss AP t" and "H:mm:ss (t)" both keep only
// the time.
QString timeFormatWithoutZone(const QString& format) {
    const auto setsZoneApart = [](QChar c) {
        return c == u' ' || c == u'(' || c == u')' || c == u'[' || c == u']';
    };
    QString result;
    bool afterZone = false;
    // What follows the zone is set apart from what came before it by one space.
    const auto append = [&](QStringView text) {
        if (afterZone && !result.isEmpty())
            result.append(u' ');
        afterZone = false;
        result.append(text);
    };
    walkPattern(
        format,
        [&](QChar letter, qsizetype length) {
            if (letter != u't') {
                append(QString(length, letter));
                return;
            }
            while (!result.isEmpty() && setsZoneApart(result.back()))
                result.chop(1);
            afterZone = true;
        },
        [&](QStringView text) {
            if (afterZone && setsZoneApart(text.front()))
                return; // a run of one separator character
            append(text);
        });
    return result;
}

} // namespace

QString shortDateFormatWithCentury(const QLocale& locale) {
    QString result;
    walkPattern(
        locale.dateFormat(QLocale::ShortFormat),
        [&](QChar letter, qsizetype length) {
            if (letter == u'y' && length < 4)
                length = 4;
            result.append(QString(length, letter));
        },
        [&](QStringView text) { result.append(text); });
    return result;
}

QString shortDateText(QDate date, const QLocale& locale) {
    return locale.toString(date, shortDateFormatWithCentury(locale));
}

QString dateTimeText(const QDateTime& moment, const QLocale& locale) {
    return shortDateText(moment.date(), locale) + u' ' +
           locale.toString(moment.time(),
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat)));
}

std::optional<QDateTime> dateTimeFromText(const QString& text, const QLocale& locale) {
    const QString format = shortDateFormatWithCentury(locale) + u' ' +
                           timeFormatWithoutZone(locale.timeFormat(QLocale::LongFormat));
    const QDateTime moment = locale.toDateTime(text, format);
    if (!moment.isValid())
        return std::nullopt;
    return moment;
}

} // namespace catalog
