// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"
#include "records/record_lookup.h"
#include "test_support.h"

#include <QSet>

#include <gtest/gtest.h>

#include <array>
#include <random>

using namespace catalog;
using namespace records;
using test_support::collation;
using namespace Qt::StringLiterals;

namespace {

// Fills a whole books row of texts with empty strings, then sets five columns. The year defaults
// to a null string.
QStringList book(const QString& title, const QString& star, const QString& costar,
                 const QString& genre, const QString& year = QString()) {
    QStringList texts(BooksColumnCount, u""_s);
    texts[BookTitle] = title;
    texts[BookStar] = star;
    texts[BookCoStar] = costar;
    texts[BookGenre] = genre;
    texts[BookYear] = year;
    return texts;
}

} // namespace

// insertCatalogRow puts each studio at its key's place, including an empty key and two keys
// differing only in case. Column 1 holds the address, so comparing addresses shows which row was
// found. findByKey returns a row only when its key equals the text exactly: no other case, no
// prefix, and "  " is not the empty key.
TEST(RecordLookup, FindsOnlyAnEqualKeyAtTheStopRow) {
    DataSet catalog = newCatalog();
    for (const QString& studio : {u"Acme"_s, u""_s, u"Northwind"_s, u"northwind"_s})
        insertCatalogRow(catalog, CatalogTable::Publishers,
                         {studio, u"addr "_s + studio, u""_s, u""_s, u""_s, u""_s}, collation());
    const DataTable& studios = catalog.table(kPublishers);
    const struct {
        QString key;
        std::optional<QString> address;
    } cases[] = {
        {u"Northwind"_s, u"addr Northwind"_s},
        {u"northwind"_s, u"addr northwind"_s}, // case matters
        {u"NorthWind"_s, std::nullopt},
        {u""_s, u"addr "_s}, // an emptied box finds the empty studio
        {u"North"_s, std::nullopt},
        {u"  "_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<qsizetype> found = findByKey(studios, c.key, collation());
        EXPECT_EQ(found ? std::optional(studios.text(*found, 1)) : std::nullopt, c.address)
            << c.key.toStdString();
    }
}

// Rows appended as "M" then "C" are out of key order. findByKey relies on key order and gives up
// at the first row past the key, so a key it holds can be missed.
TEST(RecordLookup, ATableOutOfOrderCanMissAKeyItHolds) {
    DataSet catalog = newCatalog();
    DataTable& books = catalog.table(kBooks);
    for (const QString& title : {u"M"_s, u"C"_s})
        books.appendRow(rowFromTexts(books, book(title, u""_s, u""_s, u""_s)));
    EXPECT_EQ(findByKey(books, u"M", collation()), std::optional<qsizetype>(0));
    EXPECT_EQ(findByKey(books, u"C", collation()), std::nullopt); // the scan stops at "M"
}

// The expected lists show each list opening with a single-space entry, then each distinct text
// once, in the order rows offer them, star before co-star. "smith" and "Smith" both appear. The
// empty genre is kept apart from the space. With no publishers, the studios list is the space
// alone.
TEST(PickLists, OfferEveryValueOnceByExactTextWithTheSingleSpaceEntry) {
    DataSet catalog = newCatalog();
    insertCatalogRow(catalog, CatalogTable::Books, book(u"A"_s, u"smith"_s, u"Jones"_s, u""_s),
                     collation());
    insertCatalogRow(catalog, CatalogTable::Books, book(u"B"_s, u"Smith"_s, u"smith"_s, u"Drama"_s),
                     collation());
    insertCatalogRow(catalog, CatalogTable::Store, {u"Shop"_s, u""_s, u""_s}, collation());
    const PickLists lists = buildPickLists(catalog);
    EXPECT_EQ(lists.stars, (QStringList{u" "_s, u"smith"_s, u"Jones"_s, u"Smith"_s}));
    EXPECT_EQ(QSet<QString>(lists.coStars.begin(), lists.coStars.end()),
              QSet<QString>(lists.stars.begin(), lists.stars.end()));
    EXPECT_EQ(lists.genres, (QStringList{u" "_s, u""_s, u"Drama"_s})); // empty stays distinct
    EXPECT_EQ(lists.studios, (QStringList{u" "_s}));
    EXPECT_EQ(lists.stores, (QStringList{u" "_s, u"Shop"_s}));
}

// findNextMatch compares exact text, so "alien" and "Alien " do not match "Alien". It starts at
// the row after the current one, wraps to row 0, and stops before reaching the current row again.
// From 0, "Alien" finds 3. From 3, it wraps to 0. "alien" held only by current row 1 is never
// found.
TEST(SearchBar, ScansForwardThenWrapsAndNeverTestsTheCurrentRow) {
    DataSet catalog = newCatalog();
    DataTable& books = catalog.table(kBooks);
    const QStringList titles = {u"Alien"_s, u"alien"_s, u"Alien "_s, u"Alien"_s, u""_s};
    for (const QString& title : titles)
        books.appendRow(rowFromTexts(books, book(title, u""_s, u""_s, u""_s, u"1999"_s)));
    // The test expects the column of the "DVD" field to be the one the titles were written to.
    const qsizetype dvd = books.column(catalog::booksColumnOfField(u"DVD"));
    const struct {
        QString value;
        qsizetype current;
        std::optional<qsizetype> next;
    } cases[] = {
        {u"Alien"_s, -1, 0},
        {u"Alien"_s, 0, 3},
        {u"Alien"_s, 3, 0},            // forward, then wrap
        {u"alien"_s, 1, std::nullopt}, // only the current row
        {u"Nothing"_s, 2, std::nullopt},
        {u""_s, 0, 4}, // empty finds empty
    };
    for (const auto& c : cases)
        EXPECT_EQ(findNextMatch(books, dvd, c.value, c.current), c.next)
            << c.value.toStdString() << " from " << c.current;
    // Every row's year is "1999", so searching from the last row wraps to row 0. An empty table
    // finds nothing.
    EXPECT_EQ(findNextMatch(books, books.column(catalog::booksColumnOfField(u"Year")), u"1999", 4),
              0);
    EXPECT_EQ(findNextMatch(newCatalog().table(kBooks), dvd, u"Alien", -1), std::nullopt);
}

namespace {

// The lists as a rebuild from every row gives them, each as a set of its entries.
std::array<QSet<QString>, 4> rebuiltSets(const DataSet& catalog) {
    // Builds the reference from every row, as sets, since list order is not compared. It also
    // checks that stars and co-stars offer the same values.
    const PickLists lists = buildPickLists(catalog);
    const auto set = [](const QStringList& list) {
        return QSet<QString>(list.begin(), list.end());
    };
    EXPECT_EQ(set(lists.stars), set(lists.coStars));
    return {set(lists.stars), set(lists.genres), set(lists.studios), set(lists.stores)};
}

// The order matches the array built in rebuiltSets: people, genres, studios, stores.
constexpr std::array<PickListCounts::List, 4> kLists = {
    PickListCounts::List::People, PickListCounts::List::Genres, PickListCounts::List::Studios,
    PickListCounts::List::Stores};

// A list kept as a window keeps its box: replaced whole, or changed by what was taken.
void takeInto(PickListCounts& counts, std::array<QSet<QString>, 4>& shown) {
    // Each list's changes are taken once per call. A whole list replaces what is shown, then
    // counted values are added and uncounted ones removed.
    for (size_t i = 0; i < kLists.size(); ++i) {
        const PickListCounts::Changes changes = counts.takeChanges(kLists[i]);
        if (changes.whole)
            shown[i] = QSet<QString>(changes.entries.begin(), changes.entries.end());
        for (const QString& value : changes.counted)
            shown[i].insert(value);
        for (const QString& value : changes.uncounted)
            shown[i].remove(value);
    }
}

} // namespace

// Random stores, removals and cell changes, most of them told and some not: the counts, and a
// list kept only from the changes taken, always hold what a rebuild from every row gives, and
// told changes never make the counts start afresh.
TEST(PickListCounts, FollowTheCatalogAsARebuildWould) {
    // The values differ only by spacing, case or accent, so any loose comparison in the counts
    // would show.
    const QStringList values = {u" "_s,   u""_s,    u"  "_s,  u"smith"_s, u"Smith"_s,
                                u"Zoë"_s, u"Zoe"_s, u"Åsa"_s, u"Jones"_s, u"jones "_s};
    // A fixed seed makes every run draw the same steps.
    std::mt19937 random(13);
    const auto value = [&] {
        return values[qsizetype(random() % std::uint32_t(values.size()))];
    };
    const auto below = [&](qsizetype n) {
        return qsizetype(random() % std::uint32_t(n));
    };

    DataSet catalog = newCatalog();
    PickListCounts counts;
    std::array<QSet<QString>, 4> shown;
    counts.update(catalog);
    takeInto(counts, shown);
    const std::pair<QStringView, CatalogTable> tables[] = {{kBooks, CatalogTable::Books},
                                                           {kPublishers, CatalogTable::Publishers},
                                                           {kStore, CatalogTable::Store}};
    for (int step = 0; step < 400; ++step) {
        const auto& [name, which] = tables[below(3)];
        DataTable& table = catalog.table(name);
        // Four steps in five are told: random() % 5 is nonzero.
        const bool told = random() % 5 != 0;
        // Taken before the change, so an untold step shows as a fall from matching to not
        // matching.
        const bool matchedBefore = counts.matches(catalog);
        // An empty table can only gain a row.
        const int action = table.rowCount() == 0 ? 0 : int(random() % 3);
        // beginChange comes before the table is touched and endChange after the row calls.
        if (told)
            counts.beginChange(catalog);
        if (action == 0) { // a new row
            const qsizetype at = below(table.rowCount() + 1);
            // A book gets four random values; a publisher or store row gets only its first column.
            table.insertRow(at, rowFromTexts(table, which == CatalogTable::Books
                                                        ? book(value(), value(), value(), value())
                                                        : QStringList{value()}));
            if (told)
                counts.rowAdded(which, table.row(at));
        } else if (action == 1) { // a row removed
            const qsizetype at = below(table.rowCount());
            // The row is read before removal, since rowRemoved is given what the row held.
            const DataRow removed = std::as_const(table).row(at);
            table.removeRow(at);
            if (told)
                counts.rowRemoved(which, removed);
        } else { // a cell written in place
            const qsizetype at = below(table.rowCount());
            // A cell written in place is told as the new row added and the old row removed.
            const DataRow before = std::as_const(table).row(at);
            const qsizetype bookColumns[] = {BookStar, BookCoStar, BookGenre};
            // Outside the books table, column 0 is written.
            const qsizetype column = which == CatalogTable::Books ? bookColumns[below(3)] : 0;
            table.row(at).setText(column, value());
            if (told) {
                counts.rowAdded(which, std::as_const(table).row(at));
                counts.rowRemoved(which, before);
            }
        }
        if (told)
            counts.endChange(catalog);
        // A change not told is noticed, and a told one leaves the counts matching.
        EXPECT_EQ(counts.matches(catalog), matchedBefore && told) << "step " << step;
        // Every seventh step, starting with step 0, update resynchronises the counts, so later
        // steps can match again. What was taken so far must then equal a rebuild.
        if (step % 7 == 0) {
            counts.update(catalog);
            EXPECT_TRUE(counts.matches(catalog));
            takeInto(counts, shown);
            ASSERT_EQ(shown, rebuiltSets(catalog)) << "after step " << step;
        }
    }
}

// Counting afresh a catalog of many values, some offered by many rows and in both people
// columns: each value's count is exact, so taking the rows away one by one, told, drops a
// value from its list with the last row that offered it and not before.
TEST(PickListCounts, CountsManyValuesAfreshExactly) {
    DataSet catalog = newCatalog();
    DataTable& books = catalog.table(kBooks);
    for (int i = 0; i < 3000; ++i) {
        // Stars run "Star 0" to "Star 1699"; those below 1300 are offered by two rows. Every third
        // row adds a co-star from "Star 0" to "Star 897" in steps of 3, sharing values with the
        // stars. The other co-stars are null strings. Genres take 9 values.
        const QString star = u"Star "_s + QString::number(i % 1700);
        const QString costar = i % 3 == 0 ? u"Star "_s + QString::number(i % 900) : QString();
        books.appendRow(rowFromTexts(
            books, book(QString::number(i), star, costar, u"Genre "_s + QString::number(i % 9))));
    }
    PickListCounts counts;
    std::array<QSet<QString>, 4> shown;
    counts.update(catalog);
    takeInto(counts, shown);
    ASSERT_EQ(shown, rebuiltSets(catalog));
    std::mt19937 random(29);
    // Rows are removed at random until none is left, each removal told.
    while (books.rowCount() > 0) {
        const qsizetype at = qsizetype(random() % std::uint32_t(books.rowCount()));
        const DataRow removed = std::as_const(books).row(at);
        counts.beginChange(catalog);
        books.removeRow(at);
        counts.rowRemoved(CatalogTable::Books, removed);
        counts.endChange(catalog);
        // The check runs whenever the count is a multiple of 97, including 0, so the emptied
        // catalog is checked last.
        if (books.rowCount() % 97 == 0) {
            takeInto(counts, shown);
            ASSERT_EQ(shown, rebuiltSets(catalog)) << books.rowCount() << " rows left";
        }
    }
}
