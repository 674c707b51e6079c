// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "catalog/kept_order.h"
#include "catalog/keyed_insertion.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace catalog;
using test_support::collation;
using test_support::columnTexts;
using namespace Qt::StringLiterals;

namespace {

QStringList book(const QString& title, const QString& id, const QString& star = QString()) {
    QStringList texts(BooksColumnCount, QString());
    texts[BookTitle] = title;
    texts[BookId] = id;
    texts[BookStar] = star;
    return texts;
}

QStringList titlesAndIds(const DataSet& catalog) {
    QStringList out;
    const DataTable& books = catalog.table(u"Books");
    for (const DataRow& row : books.rows())
        out.append(row.text(BookTitle) + u'/' + row.text(BookId));
    return out;
}

} // namespace

TEST(KeyedInsertion, BooksStayInTitleOrderWithEqualKeysOverwritten) {
    struct Step {
        QString title, id, star;
        qsizetype position;
        bool replaced;
    };
    // Each step inserts into the result of the previous one.
    const QList<Step> steps = {
        {u"Movie"_s, u"1"_s, u"a"_s, 0, false}, // empty table
        {u"Zebra"_s, u"2"_s, u"a"_s, 1, false}, // after every key: appended
        {u"apple"_s, u"3"_s, u"a"_s, 0, false}, // before Movie, ignoring case
        {u"Movie"_s, u"1"_s, u"b"_s, 1, true},  // same title and ID: in place
        {u"Movie"_s, u"9"_s, u"a"_s, 1, false}, // same title, new ID: before the first
        {u"movie"_s, u"9"_s, u"a"_s, 1, false}, // lower case first, a different key
        {u"Movié"_s, u"9"_s, u"a"_s, 4, false}, // accents after the plain letters
        {u""_s, u""_s, u"a"_s, 0, false},       // the empty title leads
    };
    DataSet catalog = newCatalog();
    for (const Step& step : steps) {
        const InsertionResult result = insertCatalogRow(
            catalog, CatalogTable::Books, book(step.title, step.id, step.star), collation());
        EXPECT_EQ(result.position, step.position) << step.title.toStdString();
        EXPECT_EQ(result.replaced, step.replaced) << step.title.toStdString();
    }
    EXPECT_EQ(titlesAndIds(catalog), (QStringList{u"/"_s, u"apple/3"_s, u"movie/9"_s, u"Movie/9"_s,
                                                  u"Movie/1"_s, u"Movié/9"_s, u"Zebra/2"_s}));
    EXPECT_EQ(catalog.table(u"Books").text(4, BookStar), u"b"_s);
}

TEST(KeyedInsertion, OnlyTheFirstRowWithTheTitleIsTested) {
    DataSet catalog = newCatalog();
    DataTable& books = catalog.table(u"Books");
    books.appendRow(rowFromTexts(books, book(u"T"_s, u"1"_s)));
    books.appendRow(rowFromTexts(books, book(u"T"_s, u"2"_s)));
    // T/2 exists, but only T/1, the first row titled T, is tested: a third row comes first.
    const InsertionResult result =
        insertCatalogRow(catalog, CatalogTable::Books, book(u"T"_s, u"2"_s), collation());
    EXPECT_FALSE(result.replaced);
    EXPECT_EQ(result.position, 0);
    EXPECT_EQ(titlesAndIds(catalog), (QStringList{u"T/2"_s, u"T/1"_s, u"T/2"_s}));
}

TEST(KeyedInsertion, SideTablesOverwriteAnEqualKeyInPlace) {
    DataSet catalog = newCatalog();
    const auto add = [&](const QString& studio, const QString& city) {
        return insertCatalogRow(catalog, CatalogTable::Publishers,
                                {studio, u"addr"_s, city, u""_s, u""_s, u""_s}, collation());
    };
    add(u"Northwind"_s, u"first"_s);
    add(u"Acme"_s, u"x"_s);
    add(u""_s, u"x"_s);
    const InsertionResult again = add(u"Northwind"_s, u"second"_s);
    EXPECT_TRUE(again.replaced);
    EXPECT_EQ(again.position, 2);
    const DataTable& publishers = catalog.table(u"Publishers");
    EXPECT_EQ(columnTexts(publishers), (QStringList{u""_s, u"Acme"_s, u"Northwind"_s}));
    EXPECT_EQ(publishers.text(2, 2), u"second"_s);
    EXPECT_TRUE(add(u""_s, u"y"_s).replaced); // the empty studio is one key like any other
}

// A loan is keyed by borrower and disc: the same disc lent again to the same name replaces
// that loan in full, another disc to the same name is a loan of its own.
TEST(KeyedInsertion, ALoanIsKeyedByNameAndDisc) {
    DataSet catalog = newCatalog();
    insertCatalogRow(catalog, CatalogTable::LoanedTo,
                     loanTexts(u"Ann"_s, u"1 Road"_s, u"Town"_s, u"ST"_s, u"111"_s, u"ID-1"_s,
                               u"1/2/2026 10:00:00 AM"_s),
                     collation());
    DataTable& loans = catalog.table(u"Loaned to");
    loans.setText(0, LoanReturned, u"1/3/2026 9:00:00 AM");
    insertCatalogRow(catalog, CatalogTable::LoanedTo,
                     loanTexts(u"Ann"_s, u"2 Lane"_s, u"City"_s, u"XY"_s, u"222"_s, u"ID-1"_s,
                               u"2/2/2026 11:00:00 AM"_s),
                     collation());
    ASSERT_EQ(loans.rowCount(), 1);
    EXPECT_EQ(loans.text(0, LoanAddress), u"2 Lane"_s);
    EXPECT_EQ(loans.text(0, LoanDate), u"2/2/2026 11:00:00 AM"_s);
    EXPECT_EQ(loans.text(0, LoanReturned), u"Still Out"_s);

    const InsertionResult second =
        insertCatalogRow(catalog, CatalogTable::LoanedTo,
                         loanTexts(u"Ann"_s, u"2 Lane"_s, u"City"_s, u"XY"_s, u"222"_s, u"ID-2"_s,
                                   u"2/3/2026 11:00:00 AM"_s),
                         collation());
    EXPECT_FALSE(second.replaced);
    ASSERT_EQ(loans.rowCount(), 2);
    EXPECT_EQ(loans.text(0, LoanId), u"ID-2"_s); // placed where the scan by name stopped
    EXPECT_EQ(loans.text(1, LoanId), u"ID-1"_s);
    EXPECT_EQ(loans.text(1, LoanReturned), u"Still Out"_s);
}

TEST(KeyedInsertion, WorksOnWhateverOrderTheTableHas) {
    DataSet catalog = newCatalog();
    DataTable& store = catalog.table(u"Store");
    for (const QString& name : {u"M"_s, u"C"_s, u"X"_s}) {
        DataRow row = store.newRow();
        row.setText(0, name);
        store.appendRow(row);
    }
    // The scan stops at the first key not before "D": "M", even though "C" follows it.
    const InsertionResult result =
        insertCatalogRow(catalog, CatalogTable::Store, {u"D"_s, u""_s, u""_s}, collation());
    EXPECT_EQ(result.position, 0);
    EXPECT_EQ(columnTexts(store), (QStringList{u"D"_s, u"M"_s, u"C"_s, u"X"_s}));
}

// The halving search must give exactly what the plain walk from the first row gives, on
// sorted tables and on tables whose order was broken by an edit or an append.
TEST(KeyedInsertion, HalvingAgreesWithTheLinearWalkWhateverTheOrder) {
    const QStringList keys = {u""_s,   u"a"_s,  u"A"_s,   u"á"_s, u"b"_s, u"B"_s,
                              u"ab"_s, u"Ab"_s, u"abc"_s, u"z"_s, u" "_s, u"Zz"_s};
    std::mt19937 random(7);
    const auto pickKey = [&] {
        return keys[qsizetype(random() % std::uint32_t(keys.size()))];
    };
    const auto walk = [&](const DataTable& table, QStringView key) {
        qsizetype position = 0;
        while (position < table.rowCount() && collation().less(table.row(position).view(0), key))
            ++position;
        return position;
    };

    DataSet catalog = newCatalog();
    DataTable& store = catalog.table(u"Store");
    DataTable reference = store; // the same operations, inserted by the plain walk
    for (int step = 0; step < 3000; ++step) {
        const QString key = pickKey();
        // The first half keeps the table sorted; then edits and appends break its order.
        const auto action =
            step < 1500 ? 2 + std::uint32_t(random() % 19) : std::uint32_t(random() % 20);
        if (action == 0 && store.rowCount() > 0) { // an edit in the grid
            const qsizetype at = qsizetype(random() % std::uint32_t(store.rowCount()));
            store.setText(at, 0, key);
            reference.setText(at, 0, key);
        } else if (action == 1) { // a row appended out of order
            store.appendRow(rowFromTexts(store, {key}));
            reference.appendRow(rowFromTexts(reference, {key}));
        } else if (action == 2 && store.rowCount() > 0) {
            const qsizetype at = qsizetype(random() % std::uint32_t(store.rowCount()));
            store.removeRow(at);
            reference.removeRow(at);
        } else {
            const QStringList texts = {key, QString::number(step), u""_s};
            ASSERT_EQ(sortedScan(store, 0, key, collation()), walk(store, key)) << "step " << step;
            insertCatalogRow(catalog, CatalogTable::Store, texts, collation());
            const qsizetype at = walk(reference, key);
            if (at < reference.rowCount() && collation().equal(reference.row(at).view(0), key))
                reference.row(at) = rowFromTexts(reference, texts);
            else
                reference.insertRow(at, rowFromTexts(reference, texts));
        }
        ASSERT_EQ(store, reference) << "step " << step;
    }
}

// Texts whose sort keys tie or nearly tie: the empty title, titles of control characters only
// (which the collation ignores, yet never equal to ""), case and accent variants, and long
// titles whose keys part only far in.
TEST(KeyedInsertion, ABatchGivesWhatInsertingOneByOneGives) {
    QStringList titles = {u""_s,      u"\x01"_s, u"\x02\x03"_s, u"\t"_s,   u" "_s,
                          u"T"_s,     u"t"_s,    u"T\x01"_s,    u"Té"_s,   u"Alien"_s,
                          u"alien"_s, u"Zulu"_s, u"Æble"_s,     u"æble"_s, u"Øl"_s};
    for (const QString& end : {u""_s, u"e"_s, u"é"_s, u"E"_s, u" 2"_s, u"\x01"_s, u"side"_s})
        titles.append(u"Return of the Shadow Riv"_s + end);
    const QStringList ids = {u""_s, u"1"_s, u"\x01"_s, u"i"_s, u"I"_s};
    std::mt19937 random(11);
    const auto pick = [&](const QStringList& from) {
        return from[qsizetype(random() % std::uint32_t(from.size()))];
    };
    for (const char16_t* culture : {u"en_US", u"da_DK"}) {
        const CultureCollation collation{QLocale(QString::fromUtf16(culture))};
        for (const bool startSorted : {true, false}) {
            DataSet one = newCatalog();
            DataTable& books = one.table(kBooks);
            const QStringList start =
                startSorted ? QStringList{u""_s, u"Alien"_s, u"T"_s, u"T"_s, u"Zulu"_s}
                            : QStringList{u"Zulu"_s, u"T"_s, u"Alien"_s};
            for (const QString& title : start)
                books.appendRow(rowFromTexts(books, book(title, u"1"_s)));
            for (CatalogTable which : {CatalogTable::Books, CatalogTable::Publishers}) {
                DataSet batched = one;
                DataTable& table = one.table(tableName(which));
                {
                    SortedBatch batch(batched.table(tableName(which)), sortedKey(which), collation);
                    for (int i = 0; i < 600; ++i) {
                        QStringList texts = which == CatalogTable::Books
                                                ? book(pick(titles), pick(ids), QString::number(i))
                                                : QStringList{pick(titles), QString::number(i)};
                        const DataRow row = rowFromTexts(table, texts);
                        insertSorted(table, row, sortedKey(which), collation);
                        batch.insert(row);
                    }
                }
                EXPECT_EQ(batched, one)
                    << QString::fromUtf16(culture).toStdString()
                    << (startSorted ? " sorted " : " unsorted ") << tableName(which).toStdString();
            }
        }
    }
}

// The count a table keeps of its rows out of key order says what a check of every row says,
// after rows appended, inserted and removed anywhere, the key written through the table or
// through the row it hands out, another cell written, and a copy of an older table put back
// as undo does. The tables stay short, so that they fall in and out of order often.
TEST(KeyedInsertion, TheTableKnowsItsOrderThroughEveryChange) {
    const auto inOrder = [](const DataTable& table) {
        for (qsizetype i = 1; i < table.rowCount(); ++i) {
            if (collation().less(table.row(i).view(0), table.row(i - 1).view(0)))
                return false;
        }
        return true;
    };
    const QStringList keys = {u""_s,  u"a"_s,  u"A"_s, u"\u00E1"_s, u"b"_s,
                              u"B"_s, u"ab"_s, u"-"_s, u"c"_s,      u"c"_s};
    for (const unsigned seed : {1U, 2U, 3U, 4U, 5U, 6U}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        DataTable table(u"T"_s);
        table.addColumn(u"Key"_s);
        table.addColumn(u"Other"_s);
        keepOrder(table, 0, collation());
        QList<std::pair<DataTable, bool>> saved;
        int seenInOrder = 0;
        for (int step = 0; step < 800; ++step) {
            const QString key = keys[qsizetype(random() % std::uint32_t(keys.size()))];
            const qsizetype count = table.rowCount();
            const qsizetype at = count == 0 ? 0 : qsizetype(random() % std::uint32_t(count));
            DataRow row = table.newRow();
            row.setText(0, key);
            switch (count > 5 ? 3 : random() % 9) {
            case 0:
                table.appendRow(row);
                break;
            case 1:
                table.insertRow(sortedScan(table, 0, key, collation()), row);
                break;
            case 2:
                table.insertRow(count == 0 ? 0 : at + qsizetype(random() % 2), row);
                break;
            case 3:
                if (count > 0)
                    table.removeRow(at);
                break;
            case 4:
                if (count > 0)
                    table.setText(at, 0, key);
                break;
            case 5:
                if (count > 0)
                    table.row(at).setText(0, key);
                break;
            case 6:
                if (count > 0)
                    table.row(at) = row;
                break;
            case 7:
                if (count > 0)
                    table.setText(at, 1, key);
                break;
            default:
                if (saved.isEmpty() || random() % 2 == 0)
                    saved.append({table, inOrder(table)});
                else
                    table = saved[qsizetype(random() % std::uint32_t(saved.size()))].first;
            }
            const bool expected = inOrder(table);
            ASSERT_EQ(knownInOrder(table, 0, collation()), std::optional(expected))
                << "step " << step;
            seenInOrder += expected ? 1 : 0;
        }
        // Both states came up, and the copies kept theirs through the changes to the table.
        EXPECT_GT(seenInOrder, 50);
        EXPECT_LT(seenInOrder, 750);
        for (const auto& [copy, expected] : saved)
            EXPECT_EQ(knownInOrder(copy, 0, collation()), std::optional(expected));
    }
    // An order under another collation, or by another column, is not known.
    DataTable table(u"T"_s);
    table.addColumn(u"Key"_s);
    keepOrder(table, 0, collation());
    EXPECT_EQ(knownInOrder(table, 0, CultureCollation(QLocale(u"sv_SE"_s))), std::nullopt);
    EXPECT_EQ(knownInOrder(table, 1, collation()), std::nullopt);
}

// A catalog read from a file knows the order of its keyed tables, in order or not, whether
// the file has the catalog's shape or is read again into it: the first look-up checks none.
TEST(KeyedInsertion, AReadCatalogKnowsItsOrder) {
    QTemporaryDir dir;
    for (const bool booksOnly : {false, true}) {
        for (const bool sorted : {false, true}) {
            SCOPED_TRACE(std::to_string(booksOnly) + std::to_string(sorted));
            DataSet catalog = newCatalog();
            DataTable& books = catalog.table(kBooks);
            for (const QString& title : {u"Alien"_s, u"Heat"_s, u"Brazil"_s, u"Zelig"_s}) {
                if (sorted)
                    insertCatalogRow(catalog, CatalogTable::Books, book(title, title), collation());
                else
                    books.appendRow(rowFromTexts(books, book(title, title)));
            }
            DataSet file(catalog.name());
            if (booksOnly)
                file.addTable(books);
            const QString path = dir.filePath(u"c.dvd"_s);
            writeDataSetXml(booksOnly ? file : catalog, path);
            const DataSet read = readCatalogFile(path);
            const CultureCollation user;
            for (const QStringView name : {kBooks, kRating, kStore}) {
                const bool expected = sorted || name != kBooks;
                EXPECT_EQ(knownInOrder(read.table(name), 0, user), std::optional(expected));
            }
        }
    }
}

// Columns another program keeps after a table's own are not the insertion's to change: an
// overwritten row keeps their values, one insertion at a time or in a batch.
TEST(KeyedInsertion, AReplaceKeepsTheColumnsItDoesNotWrite) {
    for (const CatalogTable which :
         {CatalogTable::Books, CatalogTable::Publishers, CatalogTable::Store, CatalogTable::Rating,
          CatalogTable::LoanedTo}) {
        for (const bool batched : {false, true}) {
            SCOPED_TRACE(tableName(which).toStdString() + (batched ? ", batch" : ""));
            DataSet catalog = newCatalog();
            DataTable& table = catalog.table(tableName(which));
            const qsizetype own = table.columnCount();
            const qsizetype extra = table.addColumn(u"Phone"_s);
            table.addColumn(u"Unset"_s);
            QStringList texts(own, u"old"_s);
            insertCatalogRow(catalog, which, texts, collation());
            table.setText(0, extra, u"555-0100");

            texts.fill(u"new"_s);
            texts[0] = u"old"_s; // the key columns stay the same
            if (which == CatalogTable::Books)
                texts[BookId] = u"old"_s;
            if (which == CatalogTable::LoanedTo)
                texts[LoanId] = u"old"_s;
            if (batched) {
                SortedBatch batch(table, sortedKey(which), collation());
                batch.insert(rowFromTexts(table, texts));
            } else {
                EXPECT_TRUE(insertCatalogRow(catalog, which, texts, collation()).replaced);
            }
            ASSERT_EQ(table.rowCount(), 1);
            EXPECT_EQ(table.text(0, own - 1), u"new"_s);
            EXPECT_EQ(table.text(0, extra), u"555-0100"_s);
            EXPECT_FALSE(table.row(0).isSet(extra + 1));
        }
    }
}
