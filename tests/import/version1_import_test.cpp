// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"
#include "dbase_writer.h"
#include "import/version1_import.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace legacy;
using namespace testdbf;
using test_support::collation;
using namespace Qt::StringLiterals;

namespace {

// The locale the import formats dates with: the stored purchase date "20040315" comes out as
// "3/15/2004".
const QLocale kUs(u"en_US"_s);

// A version-1 row: ID, title, genre, star, notes, director, rating, year, length, store,
// purchase date, owned.
RowCells dvd(const QByteArray& id, const QByteArray& title, const QByteArray& star = "Star",
             const QByteArray& store = "Shop") {
    // The twelve cells follow the field order that the header comment above gives. Only the ID,
    // title, star and store vary, which is enough to tell the rows apart and to key the store
    // table. The date is given as YYYYMMDD text.
    return {{id, title, "Drama", star, "a note", "Director", "PG", "1999", "120", store, "20040315",
             "T"}};
}

// A temporary folder that holds one dBASE table written from `layout` under `name`. QTemporaryDir
// removes the folder with the object, so each test gets a fresh one.
struct Version1Folder {
    QTemporaryDir dir;
    explicit Version1Folder(const TableLayout& layout, const QString& name = u"dvd.dbf"_s) {
        EXPECT_TRUE(writeFile(dir.filePath(name), dbaseTable(layout)));
    }
    explicit Version1Folder(const QList<RowCells>& rows)
        : Version1Folder(TableLayout{version1Fields(), rows}) {}
    QString path() const { return dir.path(); }
};

// Returns one column's text from every row in stored order, which lets the tests check the order
// that insertion sorted the rows into.
QStringList column(const DataSet& set, CatalogTable table, qsizetype column) {
    QStringList out;
    for (const DataRow& row : set.table(tableName(table)).rows())
        out.append(row.text(column));
    return out;
}

QStringList rowTexts(const DataRow& row) {
    QStringList out;
    for (qsizetype i = 0; i < row.cellCount(); ++i)
        out.append(row.text(i));
    return out;
}

} // namespace

// The one source row must produce one row each in the books, publishers, store and rating tables,
// with nothing in the loans table.
TEST(Version1Import, EachRowBecomesFourInsertionsByFieldPosition) {
    const Version1Folder folder(QList<RowCells>{dvd("17", "Heat", "Al Pacino", "Video World")});
    DataSet set = newCatalog();
    const ImportResult result = importVersion1(folder.path(), set, collation(), {}, kUs);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.stored, 1);

    // Builds the expected books row position by position. Cells not set here must be empty, so a
    // value landing in the wrong column fails the comparison.
    QStringList book(BooksColumnCount, QString());
    book[BookTitle] = u"Heat"_s;
    book[BookStar] = u"Al Pacino"_s;
    book[BookCoStar] = u"Al Pacino"_s; // the same field as the star
    book[BookDirector] = u"Director"_s;
    book[BookYear] = u"1999"_s;
    book[BookId] = u"17"_s;
    book[BookLength] = u"120"_s;
    book[BookGenre] = u"Drama"_s;
    book[BookStore] = u"Video World"_s;
    book[BookPurchaseDate] = u"3/15/2004"_s;
    const DataTable& books = set.table(kBooks);
    ASSERT_EQ(books.rowCount(), 1);
    EXPECT_EQ(rowTexts(books.row(0)), book); // studio, price, series and the rest empty
    // The publishers row is six empty cells. The store row is keyed by the store name, and the
    // rating row by the title, with its other cells empty.
    EXPECT_EQ(rowTexts(set.table(kPublishers).row(0)), QStringList(6, QString()));
    EXPECT_EQ(rowTexts(set.table(kStore).row(0)), (QStringList{u"Video World"_s, u""_s, u""_s}));
    EXPECT_EQ(rowTexts(set.table(kRating).row(0)), (QStringList{u"Heat"_s, u""_s, u""_s}));
    EXPECT_EQ(set.table(kLoanedTo).rowCount(), 0);
}

// Five rows are written, but "Gone" is marked deleted, so 4 are stored.
TEST(Version1Import, LiveRowsEnterAtTheirSortedPlaces) {
    TableLayout layout{version1Fields(),
                       {dvd("1", "Zulu"), dvd("2", "Gone", "S", "B"), dvd("3", "alien", "S", "A"),
                        dvd("4", "Alien")}};
    layout.rows[1].deleted = true;
    layout.languageDriver = 0xC9;
    layout.rows.append(dvd("5", "\xC1\xF0\xE0\xF2")); // a Cyrillic title in cp1251
    // The table is written as DVD.DBF, upper case, and is still found.
    const Version1Folder folder(layout, u"DVD.DBF"_s);
    DataSet set = newCatalog();
    const ImportResult result = importVersion1(folder.path(), set, collation(), {}, kUs);
    ASSERT_TRUE(result.ok()) << result.error.toStdString();
    EXPECT_EQ(result.stored, 4);
    // The titles were written Zulu first, yet they come back in collation order. The store column
    // lacks "B", which only the deleted row named, and "Shop", named by three rows, is stored
    // once. The single publishers row shows that the identical publisher rows collapse into one.
    EXPECT_EQ(column(set, CatalogTable::Books, BookTitle),
              (QStringList{u"alien"_s, u"Alien"_s, u"Zulu"_s, u"Брат"_s}));
    EXPECT_EQ(column(set, CatalogTable::Store, 0), (QStringList{u"A"_s, u"Shop"_s}));
    EXPECT_EQ(set.table(kPublishers).rowCount(), 1);
}

// The import's batches give the catalog that storing the rows one by one gives, with empty
// and control-character titles, repeated keys and rows already in the catalog.
TEST(Version1Import, TheImportGivesWhatStoringRowByRowGives) {
    // The 60 rows cycle through these 8 titles. The IDs cycle through 0 to 3, so keys repeat, and
    // every row with i divisible by 3 has an empty store.
    const QList<QByteArray> titles = {"", "\x01", "\x02\x03", "T", "t", "Heat", "heat", " "};
    TableLayout layout{version1Fields(), {}};
    for (int i = 0; i < 60; ++i)
        layout.rows.append(dvd(QByteArray::number(i % 4), titles[i % titles.size()],
                               "S" + QByteArray::number(i), i % 3 ? "Shop" : ""));
    const Version1Folder folder(layout);
    DataSet batched = newCatalog();
    // Three books with an empty title, "Heat" and "Zulu" are stored first, so the import meets
    // keys already in the catalog.
    for (const QString& title : {u""_s, u"Heat"_s, u"Zulu"_s})
        insertCatalogRow(batched, CatalogTable::Books, QStringList(BooksColumnCount, title),
                         collation());
    // The copy is taken before the import, so both paths start from the same catalog.
    DataSet oneByOne = batched;
    ASSERT_TRUE(importVersion1(folder.path(), batched, collation(), {}, kUs).ok());
    // The reference path reads the same table again and stores its rows one call at a time.
    // Equality with `batched` shows that batching changes no row and no order.
    for (const QStringList& row : readVersion1Table(folder.path(), kUs).rows)
        storeVersion1Row(oneByOne, row, collation());
    EXPECT_EQ(batched, oneByOne);
}

TEST(Version1Import, FailuresBeforeTheFirstRowStoreNothing) {
    // A table with only the first 10 fields is refused with "has 10 fields".
    QList<FieldLayout> tenFields = version1Fields().mid(0, 10);
    TableLayout ten{tenFields, {{{"1", "Heat"}}}};
    const Version1Folder tooFew(ten);
    TableLayout seven{version1Fields(), {dvd("1", "Heat")}};
    // The version byte is set so that the reader reports the table as dBASE 7.
    seven.version = 0x04;
    const Version1Folder dbase7(seven);
    // The header still counts two rows, but the last 30 bytes are cut off, so the rows it promises
    // are not all there.
    QByteArray truncated = dbaseTable({version1Fields(), {dvd("1", "A"), dvd("2", "B")}});
    truncated.chop(30);
    // The folder starts without rows, and its file is then overwritten with the truncated bytes.
    Version1Folder damaged(QList<RowCells>{});
    ASSERT_TRUE(writeFile(damaged.dir.filePath(u"dvd.dbf"_s), truncated));
    // The last row's memo points into a memo file that is not there.
    TableLayout memo{version1Fields() << FieldLayout{"NOTES2", 'M', 10},
                     {dvd("1", "A"), dvd("2", "B"), dvd("3", "C")},
                     0x8B};
    // Only the third row gets a value in the added memo field, yet nothing at all may be stored,
    // so the memo file must be missed before the first row is stored.
    memo.rows[2].cells.append("         1");
    const Version1Folder noMemo(memo);
    // An empty folder, used as it is and through a path inside it that does not exist.
    const QTemporaryDir noTable;

    struct Case {
        QString folder;
        QString expected; // part of the message
    };
    const QList<Case> cases = {
        {tooFew.path(), u"has 10 fields"_s},
        {dbase7.path(), u"dBASE 7"_s},
        {damaged.path(), u"promises 2 rows"_s},
        {noMemo.path(), u"dvd.dbt is missing"_s},
        {noTable.path(), u"holds no table dvd.dbf"_s},
        {noTable.path() + u"/missing"_s, u"does not exist"_s},
    };
    // The catalog holds one row beforehand, so adding or removing anything would show against
    // `before`.
    DataSet set = newCatalog();
    insertCatalogRow(set, CatalogTable::Books, QStringList(BooksColumnCount, u"x"_s), collation());
    const DataSet before = set;
    // For every case nothing is counted as stored, the message names the cause, and the catalog is
    // unchanged.
    for (const Case& c : cases) {
        const ImportResult result = importVersion1(c.folder, set, collation(), {}, kUs);
        EXPECT_EQ(result.stored, 0);
        EXPECT_TRUE(result.error.contains(c.expected)) << result.error.toStdString();
        EXPECT_EQ(set, before);
    }
}

// The callback receives the count of rows stored so far. It throws after the second row, which
// stands for a failure partway through storing.
TEST(Version1Import, AFailureWhileStoringKeepsTheRowsStoredBefore) {
    const Version1Folder folder(QList<RowCells>{dvd("1", "A"), dvd("2", "B"), dvd("3", "C")});
    DataSet set = newCatalog();
    QList<qsizetype> seen;
    const ImportResult result = importVersion1(
        folder.path(), set, collation(),
        [&](qsizetype stored) {
            seen.append(stored);
            if (stored == 2)
                throw std::runtime_error("Cannot write the catalog file.");
        },
        kUs);
    // The callback sees 1 and 2 but never 3. The two stored rows stay in the catalog, and the
    // exception's text becomes the result's error.
    EXPECT_EQ(seen, (QList<qsizetype>{1, 2}));
    EXPECT_EQ(result.stored, 2);
    EXPECT_EQ(result.error, u"Cannot write the catalog file."_s);
    EXPECT_EQ(column(set, CatalogTable::Books, BookTitle), (QStringList{u"A"_s, u"B"_s}));
}

// Importing the same folder twice must leave exactly the catalog that one import leaves, with no
// duplicate rows.
TEST(Version1Import, ImportingAgainReplacesInPlaceAndClearsReviews) {
    const Version1Folder folder(
        QList<RowCells>{dvd("1", "Heat"), dvd("2", "Alien", "S", "Mall"), dvd("3", "Ran")});
    DataSet set = newCatalog();
    ASSERT_TRUE(importVersion1(folder.path(), set, collation(), {}, kUs).ok());
    const DataSet once = set;

    // Reviews and store details entered since then are overwritten by the import's empty ones.
    insertCatalogRow(set, CatalogTable::Rating, {u"Heat"_s, u"Great"_s, u"5"_s}, collation());
    insertCatalogRow(set, CatalogTable::Store, {u"Mall"_s, u"good"_s, u"mall.example"_s},
                     collation());
    // The second import replaces the rating and store rows entered since the first, by their keys,
    // with its empty ones, so the result equals `once` again.
    const ImportResult again = importVersion1(folder.path(), set, collation(), {}, kUs);
    EXPECT_EQ(again.stored, 3);
    EXPECT_EQ(set, once);
}
