// SPDX-License-Identifier: GPL-3.0-or-later
// Catalog files as the window and the tool read them: what another program keeps in them
// survives, and a listing of any size streams out in pieces.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

DataRow rowOf(const DataTable& table, std::initializer_list<std::pair<qsizetype, QString>> cells) {
    DataRow row = table.newRow();
    for (const auto& [column, text] : cells)
        row.setText(column, text);
    return row;
}

} // namespace

// Tables after the five, columns after a table's own and keys, in the form this program writes,
// are read into the catalog and written back byte for byte.
TEST(CatalogFile, TablesAndColumnsOfOtherProgramsAreKept) {
    // Each case extends a fresh catalog that already holds one book, and the result must come back
    // unchanged when written and read.
    const struct {
        const char* name;
        std::function<void(DataSet&)> extend;
    } cases[] = {
        {"a sixth table",
         [](DataSet& set) {
             DataTable& tags = set.addTable(u"Tags"_s);
             tags.addColumn(u"Title"_s);
             tags.addColumn(u"Tag"_s);
             tags.appendRow(rowOf(tags, {{0, u"Alien"_s}, {1, u"sci-fi"_s}}));
             // This row sets the second cell to empty text and never sets the first, so the round
             // trip must keep an empty value apart from an unset one.
             tags.appendRow(rowOf(tags, {{1, u""_s}}));
         }},
        {"two more tables, one empty",
         [](DataSet& set) {
             // A table with a column but no rows, placed before a table that has rows.
             set.addTable(u"Empty one"_s).addColumn(u"X"_s);
             DataTable& more = set.addTable(u"Later"_s);
             more.addColumn(u"A b"_s);
             // These characters need escaping in XML, so this value is escaped on write and
             // unescaped on read.
             more.appendRow(rowOf(more, {{0, u"<&>"_s}}));
         }},
        {"a column after the loans' own",
         [](DataSet& set) {
             DataTable& loans = set.table(kLoanedTo);
             // The added column comes after the loans' own columns, so its index is
             // LoanColumnCount, which is the index set for Ann on the next line.
             loans.addColumn(u"Phone"_s);
             loans.appendRow(rowOf(loans, {{LoanName, u"Ann"_s}, {LoanColumnCount, u"555"_s}}));
             // Bob's row leaves the added column unset.
             loans.appendRow(rowOf(loans, {{LoanName, u"Bob"_s}}));
         }},
        {"columns after the records' own, and a table",
         [](DataSet& set) {
             DataTable& books = set.table(kBooks);
             books.addColumn(u"Barcode"_s);
             books.addColumn(u"Disc count"_s);
             // The two added columns get indexes BooksColumnCount and BooksColumnCount + 1. Only
             // the second is set, so Barcode stays unset in this row.
             books.appendRow(
                 rowOf(books, {{BookTitle, u"Alien"_s}, {BooksColumnCount + 1, u"2"_s}}));
             set.addTable(u"Tags"_s).addColumn(u"Tag"_s);
         }},
        {"keys on the records and on a table of its own",
         [](DataSet& set) {
             DataTable& tags = set.addTable(u"Tags"_s);
             tags.addColumn(u"Title"_s);
             tags.addColumn(u"Tag"_s);
             tags.appendRow(rowOf(tags, {{0, u"Heat"_s}, {1, u"crime"_s}}));
             using Kind = DataConstraint::Kind;
             // A unique key on the records, a key on the added table with extra properties, and a
             // key reference from that table to the unique key. Names, field order and properties
             // must all survive the round trip.
             set.setConstraints({
                 {Kind::Unique, u"Books_DVD"_s, u"Books"_s, {u"DVD"_s}, {}, {}},
                 {Kind::Key,
                  u"Constraint1"_s,
                  u"Tags"_s,
                  {u"Title"_s, u"Tag"_s},
                  {},
                  {{u"PrimaryKey"_s, u"true"_s}, {u"ConstraintName"_s, u"Tag key"_s}}},
                 {Kind::KeyRef,
                  u"FK_Books_Tags"_s,
                  u"Tags"_s,
                  {u"Title"_s},
                  u"Books_DVD"_s,
                  {{u"ConstraintOnly"_s, u"true"_s}}},
             });
         }},
    };
    // All cases write the same file name in one directory. Opening with WriteOnly truncates, so
    // each case replaces the previous file.
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DataSet set = newCatalog();
        set.table(kBooks).appendRow(rowOf(set.table(kBooks), {{BookTitle, u"Heat"_s}}));
        c.extend(set);
        // The bytes this program writes are put on disk and read back through the same path the
        // window uses for files.
        const QByteArray bytes = dataSetXmlBytes(set);
        const QString path = dir.filePath(u"other.dvd"_s);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();

        const DataSet read = readCatalogFile(path);
        // The dump compares content. The byte check also requires that writing what was read
        // reproduces the input exactly, including where the extra tables and columns go.
        EXPECT_EQ(dumpDataSet(read), dumpDataSet(set));
        EXPECT_EQ(dataSetXmlBytes(read), bytes);
    }
}

// A file whose tables lack some of the catalog's columns and hold others: the catalog's own
// come first, in their order, then the others, and every value and key is kept.
TEST(CatalogFile, ForeignColumnsFollowTheCatalogsOwn) {
    // Rating here declares only Stars and DVD, in that order, and has a key over DVD then Stars.
    // The file declares no other table.
    const QByteArray bytes =
        "<Catalog_x0020_of_x0020_Books><xs:schema id=\"Catalog_x0020_of_x0020_Books\" xmlns=\"\" "
        "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
        "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">"
        "<xs:element name=\"Catalog_x0020_of_x0020_Books\" msdata:IsDataSet=\"true\">"
        "<xs:complexType><xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">"
        "<xs:element name=\"Rating\"><xs:complexType><xs:sequence>"
        "<xs:element name=\"Stars\" type=\"xs:string\" minOccurs=\"0\" />"
        "<xs:element name=\"DVD\" type=\"xs:string\" minOccurs=\"0\" />"
        "</xs:sequence></xs:complexType></xs:element>"
        "</xs:choice></xs:complexType>"
        "<xs:unique name=\"K\" msdata:PrimaryKey=\"true\"><xs:selector xpath=\".//Rating\" />"
        "<xs:field xpath=\"DVD\" /><xs:field xpath=\"Stars\" /></xs:unique>"
        "</xs:element></xs:schema>"
        "<Rating><Stars>4</Stars><DVD>Heat</DVD></Rating></Catalog_x0020_of_x0020_Books>";
    QTemporaryDir dir;
    QFile file(dir.filePath(u"partial.dvd"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    file.close();

    const DataSet read = readCatalogFile(file.fileName());
    // Still five tables: the file's Rating is merged into the catalog's Rating rather than added
    // beside it.
    ASSERT_EQ(read.tableCount(), 5);
    const DataTable& rating = read.table(kRating);
    // DVD is among the catalog's own Rating columns, so it takes its place there, and only Stars
    // is appended after them.
    EXPECT_EQ(rating.columnNames(), columnNames(CatalogTable::Rating) + QStringList{u"Stars"_s});
    ASSERT_EQ(rating.rowCount(), 1);
    EXPECT_EQ(rating.text(0, u"DVD"), u"Heat"_s);
    EXPECT_EQ(rating.text(0, u"Stars"), u"4"_s);
    // Column 1 is a catalog column the file lacks, so it is left unset, not filled with empty
    // text.
    EXPECT_FALSE(rating.row(0).isSet(1));
    // The key on the moved columns is kept, and written again.
    const QList<DataConstraint> keys = {{DataConstraint::Kind::Unique,
                                         u"K"_s,
                                         u"Rating"_s,
                                         {u"DVD"_s, u"Stars"_s},
                                         {},
                                         {{u"PrimaryKey"_s, u"true"_s}}}};
    EXPECT_EQ(read.constraints(), keys);
    // Writing the read catalog and parsing it again gives the same key, so the key survives a
    // second save.
    EXPECT_EQ(parseDataSetXml(dataSetXmlBytes(read), u"saved.dvd"_s).constraints(), keys);
}

// The listing streams in pieces of bounded length, none ending inside a character, which
// together make the whole listing.
TEST(CatalogFile, DumpStreamsInBoundedPieces) {
    DataSet set(u"NewDataSet"_s);
    DataTable& table = set.addTable(u"T"_s);
    table.addColumn(u"A"_s);
    table.addColumn(u"B"_s);
    QString huge;
    // A lone pair takes 2 code units, and each other step adds 2 characters whose tab escapes to
    // 2. That makes 23334 × 2 + 46666 × 3 = 186666 units in one cell, well over the 65536 limit,
    // so the dumper must split inside a single value.
    for (int i = 0; i < 70000; ++i)
        huge += (i % 3 == 0) ? u"\U0001F3AC"_s : u"a\t"_s; // pairs at every offset
    // Only column A is set; the unset B appears as \N in the listing.
    table.appendRow(rowOf(table, {{0, huge}}));
    // Each cell begins with '#'. The expected ending shows it written as \#, so it cannot be taken
    // for a "# TABLE" header line.
    for (int i = 0; i < 3000; ++i)
        table.appendRow(rowOf(table, {{0, u"#row"_s}, {1, QString::number(i)}}));

    QString joined;
    qsizetype pieces = 0;
    qsizetype longest = 0;
    bool splitCharacter = false;
    // The callback receives each piece in order; joining them must give the whole listing.
    dumpDataSet(set, [&](QStringView piece) {
        ++pieces;
        longest = std::max(longest, piece.size());
        // A piece ending in a high surrogate would separate a pair from its low half.
        splitCharacter = splitCharacter || piece.back().isHighSurrogate();
        joined += piece;
    });
    QString escapedHuge = huge;
    escapedHuge.replace(u'\t', u"\\t"_s);
    // Tabs inside the cell appear as \t. The tab after the cell separates it from \N, the unset B.
    EXPECT_TRUE(joined.contains(u'\n' + escapedHuge + u"\t\\N\n"_s));
    EXPECT_TRUE(joined.startsWith(u"# DATASET NewDataSet\n# TABLE T\nA\tB\n"_s));
    EXPECT_TRUE(joined.endsWith(u"\\#row\t2999\n"_s));
    EXPECT_GT(pieces, 5);
    EXPECT_LE(longest, 1 << 16);
    EXPECT_FALSE(splitCharacter);
}
