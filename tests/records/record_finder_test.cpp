// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "records/record_finder.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace catalog;
using namespace records;
using test_support::collation;
using namespace Qt::StringLiterals;

namespace {

struct Disc {
    QString title, star = {}, genre = {}, year = {}, price = {};
};

// Builds a books table from the catalog schema with one appended row per disc, so row i holds
// discs[i]. Only the star is left unset when its string is null; genre, year and price are written
// even when empty, which is what separates the unset star from the empty genre of the sixth disc
// below.
DataTable booksOf(const QList<Disc>& discs) {
    DataTable books = newCatalog().table(kBooks);
    for (const Disc& disc : discs) {
        DataRow row = books.newRow();
        row.setText(BookTitle, disc.title);
        if (!disc.star.isNull())
            row.setText(BookStar, disc.star);
        row.setText(BookGenre, disc.genre);
        row.setText(BookYear, disc.year);
        row.setText(BookPrice, disc.price);
        books.appendRow(row);
    }
    return books;
}

// Gives a fresh finder the table built from the discs, then returns the rows the query finds; the
// tests expect them in ascending row order, each row at most once.
std::vector<qsizetype> found(const QList<Disc>& discs, const QString& query,
                             const CultureCollation& culture = collation()) {
    RecordFinder finder(culture);
    finder.update(booksOf(discs));
    return finder.find(query);
}

} // namespace

TEST(RecordFinder, MatchesEveryWordInAnyFieldIgnoringCaseAndAccents) {
    // The sixth title, "Cheat Sheet", holds "heat" inside a word, so "heat" finds rows 0 and 5.
    const QList<Disc> discs = {
        {u"Heat"_s, u"Al Pacino"_s, u"Crime"_s, u"1995"_s},
        {u"Öztürk's Journey"_s, u"Ayşe Öztürk"_s, u"Drama"_s},
        {u"東京の夜 (Tokyo Nights)"_s, u"渡辺"_s},
        {u"Amélie"_s, u""_s, u"Comedy"_s, u"2001"_s},
        {u"Alien"_s, u"Sigourney Weaver"_s, u"Science Fiction"_s, u"1979"_s},
        {u"Cheat Sheet"_s, QString(), u""_s}, // an unset star, empty genre
    };
    // An expected list names a row once even when several of its fields match, as "öz" hits both
    // the title and the star of row 1.
    const struct {
        const char* query;
        std::vector<qsizetype> rows;
    } cases[] = {
        {"heat", {0, 5}},               // case ignored, inside a word too
        {"HEAT", {0, 5}},               //
        {"öz", {1}},                    // the title and the star, found once
        {"oz", {1}},                    // an accent is no other letter here
        {"amelie", {3}},                //
        {"AMÉLIE", {3}},                //
        {"tokyo", {2}},                 // beside CJK text
        {"東京", {2}},                  //
        {"渡", {2}},                    //
        {"alien weaver", {4}},          // words in different fields
        {"weaver alien", {4}},          // in any order
        {"  alien   1979 ", {4}},       // any white space
        {"alien 1995", {}},             // every word must show
        {"sci-fi", {}},                 //
        {"nothing at all", {}},         //
        {"", {0, 1, 2, 3, 4, 5}},       // no word: every record
        {"   ", {0, 1, 2, 3, 4, 5}},    //
        {"\u0301", {0, 1, 2, 3, 4, 5}}, // a lone accent asks for nothing
        {"e\u0301lie", {3}},            // an accent written apart matches the one built in
        {"crime 1995 pacino", {0}},     //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(found(discs, QString::fromUtf8(c.query)), c.rows);
    }
    // An empty table finds nothing, even for the empty query that otherwise returns every row.
    EXPECT_EQ(found({}, u"heat"_s), std::vector<qsizetype>{});
    EXPECT_EQ(found({}, u""_s), std::vector<qsizetype>{});
}

// A word never runs from one field into the next.
TEST(RecordFinder, WordsStayInsideOneField) {
    // "heatwave" would match only if title and star were joined, and "atwa" spans the boundary
    // between them; neither is found.
    const QList<Disc> discs = {{u"Heat"_s, u"Wave"_s}};
    EXPECT_EQ(found(discs, u"heatwave"_s), std::vector<qsizetype>{});
    EXPECT_EQ(found(discs, u"atwa"_s), std::vector<qsizetype>{});
}

// Letters that the culture tells apart at primary strength stay apart; the ones it reads as
// one letter meet.
TEST(RecordFinder, FollowsTheCulturesLetters) {
    // Danish reads "aa" and "å" as one letter that is not "a", so "alborg" finds neither. German
    // reads "å" as an accented "a", so "alborg" finds "Ålborg" and, as a substring, "Aalborg".
    // Swedish keeps "ö" apart from "o", German does not. German's "ß" meets "ss".
    const CultureCollation danish(QLocale(QLocale::Danish, QLocale::Denmark));
    const CultureCollation swedish(QLocale(QLocale::Swedish, QLocale::Sweden));
    const CultureCollation german(QLocale(QLocale::German, QLocale::Germany));
    const QList<Disc> discs = {
        {u"Aalborg"_s}, {u"Ålborg"_s}, {u"Olsen"_s}, {u"Ölsen"_s}, {u"Straße"_s}};
    EXPECT_EQ(found(discs, u"ålborg"_s, danish), (std::vector<qsizetype>{0, 1}));
    EXPECT_EQ(found(discs, u"aalborg"_s, danish), (std::vector<qsizetype>{0, 1}));
    EXPECT_EQ(found(discs, u"alborg"_s, danish), (std::vector<qsizetype>{}));
    EXPECT_EQ(found(discs, u"alborg"_s, german), (std::vector<qsizetype>{0, 1}));
    EXPECT_EQ(found(discs, u"olsen"_s, swedish), (std::vector<qsizetype>{2}));
    EXPECT_EQ(found(discs, u"olsen"_s, german), (std::vector<qsizetype>{2, 3}));
    EXPECT_EQ(found(discs, u"strasse"_s, german), (std::vector<qsizetype>{4}));
}

// matchedColumns names each column of the row holding any word of the query, once. "alien" hits
// both title and genre, "weaver" the star. Row 1 does not exist, so nothing matches there.
TEST(RecordFinder, NamesTheFieldsThatMatched) {
    RecordFinder finder(collation());
    finder.update(booksOf({{u"Alien"_s, u"Sigourney Weaver"_s, u"Alien Invasion"_s}}));
    EXPECT_EQ(finder.matchedColumns(0, u"alien weaver"_s),
              (QList<qsizetype>{BookTitle, BookStar, BookGenre}));
    EXPECT_EQ(finder.matchedColumns(0, u"weaver"_s), QList<qsizetype>{BookStar});
    EXPECT_EQ(finder.matchedColumns(1, u"weaver"_s), QList<qsizetype>{});
}

// The finder follows the table through inserts, writes and removals in chunks it keeps and
// chunks it folds again; what it finds is what a fresh finder finds.
TEST(RecordFinder, FollowsTheTableAsItChanges) {
    // Every disc whose index is a multiple of 7 is starred "Weaver": 0, 7, …, 4998, which is 715
    // rows.
    QList<Disc> discs;
    for (int i = 0; i < 5000; ++i)
        discs.append({u"Disc %1"_s.arg(i), i % 7 == 0 ? u"Weaver"_s : u"Ford"_s});
    DataTable books = booksOf(discs);
    RecordFinder finder(collation());
    finder.update(books);
    const DataTable before = books;
    // Row 10 (10 % 7 = 3, a "Ford") gains a match. The removed row 7 was a "Weaver" and loses one.
    // The inserted "Weaverly" adds one: 715 − 1 + 1 + 1 = 716, with 5000 rows still.
    books.setText(10, BookStar, u"Sigourney Weaver"_s);
    books.removeRow(7);
    DataRow row = books.newRow();
    row.setText(BookTitle, u"Weaverly"_s);
    books.insertRow(3000, row);
    finder.update(books);
    RecordFinder fresh(collation());
    fresh.update(books);
    // The finder that followed the changes must agree with one built from the changed table alone.
    const std::vector<qsizetype> rows = finder.find(u"weaver"_s);
    EXPECT_EQ(rows, fresh.find(u"weaver"_s));
    EXPECT_EQ(rows.size(), 5000u / 7 + 1 - 1 + 1 + 1); // 715 stars, one gone, two new
    EXPECT_EQ(finder.find(u"weaverly"_s), std::vector<qsizetype>{3000});
    EXPECT_EQ(finder.rowCount(), 5000);
    // Handing back the table as it stood before the changes, the inserted row must be gone from
    // what the finder finds.
    finder.update(before);
    EXPECT_EQ(finder.find(u"weaverly"_s), std::vector<qsizetype>{});
}

// sortedRows returns row indices in the column's order. The column sorts by value only when every
// non-empty text reads as a number; the empty text comes first. One unreadable text ("n/a") sorts
// all as text: "1000", "120", "95", "n/a". Equal keys keep their row order, and lowercase precedes
// uppercase: a(1), a(3), b(0), b(4), B(2).
TEST(RecordFinder, SortsTheResultsByTextOrByValue) {
    const struct {
        const char* name;
        QList<QString> texts;
        QLocale locale;
        std::vector<qsizetype> order;
    } cases[] = {
        {"numbers by value", {u"120"_s, u"95"_s, u""_s, u"1000"_s}, QLocale::c(), {2, 1, 0, 3}},
        {"prices by value",
         {u"$14.99"_s, u"$9.50"_s, u"12,99 €"_s, u"129,00 DKK"_s},
         QLocale::c(),
         {1, 2, 0, 3}},
        {"mixed: all as text",
         {u"120"_s, u"95"_s, u"n/a"_s, u"1000"_s},
         QLocale::c(),
         {3, 0, 1, 2}},
        {"equal keys stable",
         {u"b"_s, u"a"_s, u"B"_s, u"a"_s, u"b"_s},
         QLocale::c(),
         {1, 3, 0, 4, 2}},
        {"culture's order",
         {u"Zulu"_s, u"apple"_s, u"Äpfel"_s, u"Banana"_s},
         QLocale::c(),
         {2, 1, 3, 0}}, // Äpfel before apple: f before p counts first
        {"Danish aa after z",
         {u"Aalborg"_s, u"Zealand"_s, u"Odense"_s},
         QLocale(QLocale::Danish, QLocale::Denmark),
         {2, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataTable books = newCatalog().table(kBooks);
        for (const QString& text : c.texts) {
            DataRow row = books.newRow();
            row.setText(BookPrice, text);
            books.appendRow(row);
        }
        EXPECT_EQ(sortedRows(books, BookPrice, CultureCollation(c.locale)), c.order);
    }
}

// numberIn reads a number with a currency symbol or code on either side. A comma is taken as the
// decimal mark in "12,99 €" and as a group mark in "1,299.00". Empty text, text without digits, or
// letters between digits give no value.
TEST(RecordFinder, ReadsNumbersWithTheirCurrency) {
    const struct {
        const char* text;
        std::optional<double> value;
    } cases[] = {
        {"1999", 1999},     {"$14.99", 14.99},     {"12,99 €", 12.99},    {"129,00 DKK", 129},
        {"-3", -3},         {"", std::nullopt},    {"n/a", std::nullopt}, {"12 a 3", std::nullopt},
        {"1,299.00", 1299}, {"EUR", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberIn(QString::fromUtf8(c.text), QLocale::c()), c.value);
    }
}
