// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/collection_stats.h"

#include "reports/record_count.h"
#include "stats_test_catalog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

using namespace catalog;
using namespace reports;
using namespace reports_test;
using stats_test::collection;
using namespace Qt::StringLiterals;

namespace {

// Builds the expected name and count tallies in the order given, which is also the order the top
// lists must have.
QList<Tally> tallies(std::initializer_list<std::pair<QString, qsizetype>> list) {
    QList<Tally> out;
    for (const auto& [name, count] : list)
        out.append({name, count});
    return out;
}

// A fixed US locale keeps counts, date reading and the formatted text independent of the machine
// running the tests.
const QLocale kUs(u"en_US"_s);

} // namespace

TEST(CollectionStats, FiguresOfASmallCollection) {
    const CollectionStats stats = collectionStats(collection(), {kUs});
    EXPECT_EQ(stats.dvds, 7);
    EXPECT_EQ(stats.studios, 5); // Universal twice, one blank
    EXPECT_EQ(stats.stores, 2);  // Mall / "mall ", Corner Shop
    EXPECT_EQ(stats.reviews, 1); // a blank review is none
    EXPECT_EQ(stats.loans, 3);
    EXPECT_EQ(stats.loansOut, 2);
    EXPECT_FALSE(stats.overdue.has_value());

    // The prices that are prices, per currency; the rest counted and listed apart.
    EXPECT_EQ(stats.spent,
              (QList<Spending>{{u"USD"_s, 1999, 2}, {u"DKK"_s, 12900, 1}, {u"EUR"_s, 1299, 1}}));
    // Each Spending holds a currency, a total in hundredths and a DVD count, so USD 1999 on 2 is
    // printed as "USD 19.99 on 2 DVDs"; the two unreadable prices are counted in notPriceCount and
    // listed by their text in notPrices.
    EXPECT_EQ(stats.unpriced, 1);
    EXPECT_EQ(stats.notPriceCount, 2);
    EXPECT_EQ(stats.notPrices, tallies({{u"about ten"_s, 2}}));

    // Years run in ascending order; the one purchase whose date yields no year is counted apart,
    // not dropped.
    EXPECT_EQ(stats.purchasesPerYear, (QList<YearTally>{{2019, 2}, {2021, 3}}));
    EXPECT_EQ(stats.purchasesWithoutYear, 1);

    // Top lists run from the most common value down; distinct counts the different non-blank
    // values, and blank counts the records with none.
    EXPECT_EQ(stats.genres.top, tallies({{u"Drama"_s, 3}, {u"Thriller"_s, 2}, {u"Horror"_s, 1}}));
    EXPECT_EQ(stats.genres.distinct, 3);
    EXPECT_EQ(stats.genres.blank, 1);
    EXPECT_EQ(stats.topStores.top, tallies({{u"Mall"_s, 4}, {u"Corner Shop"_s, 2}}));
    EXPECT_EQ(stats.topStores.blank, 1);

    // Each BorrowerLoans holds a name, the number of loans and how many are still out, so Amy's 2
    // and 1 become the text line "Amy: 2 (1 out)".
    EXPECT_EQ(stats.borrowers, (QList<BorrowerLoans>{{u"Amy"_s, 2, 1}, {u"Max"_s, 1, 1}}));
}

// A value's count is what the count wizard counts for it.
TEST(CollectionStats, TopValuesAgreeWithTheCount) {
    const DataSet set = collection();
    const CollectionStats stats = collectionStats(set, {kUs});
    // A top value's count must equal what countRecords reports for the same field, value and
    // locale, so the stats and the count wizard fail here if they disagree.
    for (const Tally& genre : stats.genres.top)
        EXPECT_EQ(genre.count, countRecords(set, u"Genre"_s, genre.name, kUs))
            << genre.name.toStdString();
    for (const Tally& store : stats.topStores.top)
        EXPECT_EQ(store.count, countRecords(set, u"Store"_s, store.name, kUs))
            << store.name.toStdString();
}

// Only the top values are listed; the others are counted, and equal counts stand in the
// culture's order (lower case first, accents after the plain letter).
TEST(CollectionStats, TopListsAreCutAndEqualCountsStandInTheCulturesOrder) {
    // Eight records with only the Star set; the titles T0 to T7 and IDs 0 to 7 keep them apart.
    DataSet set = newCatalog();
    const QStringList stars = {u"Émile"_s, u"bob"_s, u"Bob"_s,  u"emile"_s,
                               u"Zoe"_s,   u"Zoe"_s, u"anna"_s, u"Dan"_s};
    for (qsizetype n = 0; n < stars.size(); ++n)
        insertCatalogRow(
            set, CatalogTable::Books,
            record(u"T"_s + QString::number(n), QString::number(n), {{BookStar, stars[n]}}),
            collation());
    StatsOptions options{kUs};
    // With topCount 3, three of the six distinct values are listed and elsewhere is 3, one record
    // each for Émile, emile and Dan.
    options.topCount = 3;
    const CollectionStats stats = collectionStats(set, options);
    // "Émile" and "emile" are two values (the count wizard's upper case keeps the accent);
    // "bob" and "Bob" are one, shown in the spelling first by code point of equally common ones.
    EXPECT_EQ(stats.stars.top, tallies({{u"Bob"_s, 2}, {u"Zoe"_s, 2}, {u"anna"_s, 1}}));
    EXPECT_EQ(stats.stars.distinct, 6);
    EXPECT_EQ(stats.stars.elsewhere, 3);
}

TEST(CollectionStats, OverdueIsCountedOnlyWhenDueDatesAreKnown) {
    StatsOptions options{kUs};
    QStringList asked;
    // The callback records every loan it is asked about and calls only Max's loan overdue, so the
    // count is 1 and the sorted list shows which loans were asked.
    options.isOverdue = [&asked](const DataRow& loan) {
        asked.append(loan.text(LoanName));
        return loan.view(LoanName) == u"Max";
    };
    const CollectionStats stats = collectionStats(collection(), options);
    ASSERT_TRUE(stats.overdue.has_value());
    EXPECT_EQ(*stats.overdue, 1);
    asked.sort();
    EXPECT_EQ(asked, QStringList({u"Amy"_s, u"Max"_s})); // open loans only
    EXPECT_TRUE(statsText(stats, kUs).contains(u"Overdue: 1\n"_s));
    // The default options set no isOverdue, so overdue stays empty and the text has no Overdue
    // line at all.
    EXPECT_FALSE(statsText(collectionStats(collection(), {kUs}), kUs).contains(u"Overdue"_s));
}

TEST(CollectionStats, AnEmptyCatalogHasNoFigures) {
    // An empty catalog gives zero and empty lists throughout, yet the text still opens with the
    // DVD count.
    const CollectionStats stats = collectionStats(newCatalog(), {kUs});
    EXPECT_EQ(stats.dvds, 0);
    EXPECT_TRUE(stats.spent.isEmpty());
    EXPECT_TRUE(stats.purchasesPerYear.isEmpty());
    EXPECT_TRUE(stats.genres.top.isEmpty());
    EXPECT_TRUE(stats.borrowers.isEmpty());
    EXPECT_TRUE(statsText(stats, kUs).startsWith(u"DVDs: 0\n"_s));
}

TEST(CollectionStats, YearOfATypedDate) {
    const struct {
        QString date;
        std::optional<int> year;
    } cases[] = {
        {u"3/14/2019"_s, 2019},  {u"14.03.2019"_s, 2019},
        {u"2021-07-01"_s, 2021}, {u"Dec 2020"_s, 2020},
        {u"3/14/19"_s, {}},      {u"12345"_s, {}},
        {u"0042"_s, {}},         {u""_s, {}},
        {u"last summer"_s, {}},
    };
    // Month/day/four-digit year, day.month.year, ISO and a month name with a year all yield the
    // year; two-digit years, a bare number, "0042", an empty text and free words yield none.
    for (const auto& c : cases)
        EXPECT_EQ(yearOfDate(c.date), c.year) << c.date.toStdString();
}

// The text and the JSON come from the same stats, so each line checked here has a JSON field with
// the same number.
TEST(CollectionStats, TextAndJsonCarryTheSameFigures) {
    const CollectionStats stats = collectionStats(collection(), {kUs});
    const QString text = statsText(stats, kUs);
    for (const QString& line :
         {u"DVDs: 7\n"_s, u"Loans out: 2 (of 3 loans)\n"_s, u"  USD 19.99 on 2 DVDs\n"_s,
          u"  EUR 12.99 on 1 DVD\n"_s, u"  Not a price: 2\n"_s, u"    \"about ten\": 2\n"_s,
          u"  2021: 3\n"_s, u"  Drama: 3\n"_s, u"  Amy: 2 (1 out)\n"_s})
        EXPECT_TRUE(text.contains(line)) << line.toStdString() << "\nin\n" << text.toStdString();

    QJsonParseError error;
    const QJsonObject json = QJsonDocument::fromJson(statsJson(stats), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    EXPECT_EQ(json[u"totals"_s][u"dvds"_s].toInt(), 7);
    EXPECT_EQ(json[u"totals"_s][u"loansOut"_s].toInt(), 2);
    const QJsonArray spent = json[u"money"_s][u"spent"_s].toArray();
    ASSERT_EQ(spent.size(), 3);
    EXPECT_EQ(spent[0][u"currency"_s].toString(), u"USD"_s);
    // The JSON amount is in currency units as a double: 1999 hundredths become 19.99.
    EXPECT_DOUBLE_EQ(spent[0][u"amount"_s].toDouble(), 19.99);
    EXPECT_EQ(json[u"money"_s][u"notPrices"_s][0][u"text"_s].toString(), u"about ten"_s);
    // Index 1 because the years are ascending and 2019 comes first.
    EXPECT_EQ(json[u"purchasesPerYear"_s][1][u"year"_s].toInt(), 2021);
    EXPECT_EQ(json[u"genres"_s][u"top"_s][0][u"name"_s].toString(), u"Drama"_s);
    EXPECT_EQ(json[u"borrowers"_s][0][u"out"_s].toInt(), 1);
}
