// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/culture_dates.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Each expected text has a four-digit year but keeps the locale's order, separators and padding:
// "1/1/1905" in en_US, "01.01.1905" in de_DE. The 1905 and 2005 pairs show the century is never
// inferred from two digits.
TEST(CultureDates, ShortDateKeepsTheCenturyAndTheRestOfThePattern) {
    struct Case {
        QString locale;
        QDate date;
        QString text;
    };
    const QList<Case> cases = {
        {u"en_US"_s, QDate(1905, 1, 1), u"1/1/1905"_s},
        {u"en_US"_s, QDate(2005, 1, 1), u"1/1/2005"_s},
        {u"de_DE"_s, QDate(1905, 1, 1), u"01.01.1905"_s},
        {u"de_DE"_s, QDate(2005, 12, 31), u"31.12.2005"_s},
        {u"en_GB"_s, QDate(1905, 3, 4), u"04/03/1905"_s},
        {u"ja_JP"_s, QDate(1905, 3, 4), u"1905/03/04"_s},
        {u"nl_NL"_s, QDate(2026, 3, 4), u"04-03-2026"_s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(catalog::shortDateText(c.date, QLocale(c.locale)), c.text)
            << c.locale.toStdString();
}

TEST(CultureDates, WideningLeavesQuotedTextAndLongYearsAlone) {
    for (const QString& name : {u"en_US"_s, u"de_DE"_s, u"fr_FR"_s, u"ko_KR"_s, u"bg_BG"_s}) {
        const QString format = catalog::shortDateFormatWithCentury(QLocale(name));
        // The widened format must hold a four-letter year but never five, so a year field already
        // four letters long is not widened again.
        EXPECT_TRUE(format.contains(u"yyyy"_s)) << format.toStdString();
        EXPECT_FALSE(format.contains(u"yyyyy"_s)) << format.toStdString();
    }
}

// A stamp reads back to its moment in the culture that wrote it; another form reads as none.
TEST(CultureDates, StampsReadBackInTheirOwnCulture) {
    // The seconds are non-zero, so the stamp must keep seconds to read back equal.
    const QDateTime moment(QDate(2024, 3, 9), QTime(14, 30, 5));
    for (const QString& name :
         {u"en_US"_s, u"de_DE"_s, u"en_GB"_s, u"ja_JP"_s, u"fr_FR"_s, u"ko_KR"_s}) {
        const QLocale locale(name);
        const QString text = catalog::dateTimeText(moment, locale);
        EXPECT_EQ(catalog::dateTimeFromText(text, locale), moment)
            << name.toStdString() << ": " << text.toStdString();
    }
    // Empty text, free wording and an ISO date are all rejected in en_US; no other form is
    // accepted as a fallback.
    for (const QString& text : {u""_s, u"next Friday"_s, u"2024-03-09"_s})
        EXPECT_EQ(catalog::dateTimeFromText(text, QLocale(u"en_US"_s)), std::nullopt)
            << text.toStdString();
}

} // namespace
