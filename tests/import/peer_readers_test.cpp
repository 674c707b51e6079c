// SPDX-License-Identifier: GPL-3.0-or-later
// The readers of other cataloguers' files on small files made here: the CSV forms spreadsheets
// write, the encodings, and each kind of bad input refused with a message that says why.

#include "import/peer_source.h"
#include "import/peer_zip.h"
#include "test_support.h"
#include "window/qt_printers.h"

#include "peer_import_support.h"

#include <QStringEncoder>

#include <gtest/gtest.h>

using namespace peer_test;
using namespace Qt::StringLiterals;

namespace {

// Pairs one CSV input and the options it is read with against what the reader must report: the
// encoding and delimiter it settles on, the header's column names and the data rows. `name` labels
// the case.
struct CsvCase {
    const char* name;
    QByteArray bytes;
    peer::ReadOptions options;
    QString encoding;
    QChar delimiter;
    QStringList columns;
    QList<QStringList> rows;
};

// googletest finds this overload by argument lookup, so a failing case is printed by its name
// instead of as a dump of the whole struct.
void PrintTo(const CsvCase& c, std::ostream* os) {
    *os << c.name;
}

class CsvReading : public testing::TestWithParam<CsvCase> {};

// The converter writes a byte-order mark before the text, so the Utf16WithMark case begins with
// the mark that the reader is expected to report as UTF-16LE.
QByteArray utf16le(const QString& text) {
    QStringEncoder encoder(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

// Default options except that the first line is data; the NoHeader case then expects columns named
// "1" and "2" by position.
peer::ReadOptions noHeader() {
    peer::ReadOptions options;
    options.header = false;
    return options;
}

// Default options with the encoding named outright; the EncodingGiven case expects the named
// encoding back rather than a detected one.
peer::ReadOptions encoding(const QString& name) {
    peer::ReadOptions options;
    options.encoding = name;
    return options;
}

} // namespace

// Every case is read under the name "in.csv" and must come back as CSV. All four results are
// compared, so a wrong guess at the delimiter or the encoding fails even when the rows happen to
// match.
TEST_P(CsvReading, ReadsRecordsAsWritten) {
    const CsvCase& c = GetParam();
    const peer::SourceFile file = peer::readSourceBytes(c.bytes, u"in.csv"_s, c.options);
    EXPECT_EQ(file.format, peer::Format::Csv);
    EXPECT_EQ(file.encoding, c.encoding);
    EXPECT_EQ(file.delimiter, c.delimiter);
    EXPECT_EQ(file.table.columns, c.columns);
    EXPECT_EQ(file.table.rows, c.rows);
}

// Among the cases: a doubled quote inside a quoted field becomes one quote, a quoted line break
// stays in its field, and a quote inside an unquoted field ("12\" single") is kept as written. The
// semicolon wins over commas that sit inside values ("12,99 €"). The blank CRLF line is skipped,
// and a last row without a line ending is still read. The short row "A" is padded with empty cells
// to the three header columns. Bytes that are not valid UTF-8 are read as Windows-1252.
INSTANTIATE_TEST_SUITE_P(
    Forms, CsvReading,
    testing::Values(CsvCase{"QuotesAndLineBreaks",
                            "Title,Note\n\"A \"\"B\"\", C\",\"one\ntwo\"\nplain,12\" single\n",
                            {},
                            u"UTF-8"_s,
                            u',',
                            {u"Title"_s, u"Note"_s},
                            {{u"A \"B\", C"_s, u"one\ntwo"_s}, {u"plain"_s, u"12\" single"_s}}},
                    CsvCase{"SemicolonDetected",
                            "Title;Price\nA;12,99 €\nB;\"x;y\"\n",
                            {},
                            u"UTF-8"_s,
                            u';',
                            {u"Title"_s, u"Price"_s},
                            {{u"A"_s, u"12,99 €"_s}, {u"B"_s, u"x;y"_s}}},
                    CsvCase{"TabAndCrLf",
                            "Title\tYear\r\nA, the\t1999\r\n\r\nB\t2000",
                            {},
                            u"UTF-8"_s,
                            u'\t',
                            {u"Title"_s, u"Year"_s},
                            {{u"A, the"_s, u"1999"_s}, {u"B"_s, u"2000"_s}}},
                    CsvCase{"ShortRowsFilled",
                            "Title,Year,Price\nA\nB,2000,$1\n",
                            {},
                            u"UTF-8"_s,
                            u',',
                            {u"Title"_s, u"Year"_s, u"Price"_s},
                            {{u"A"_s, u""_s, u""_s}, {u"B"_s, u"2000"_s, u"$1"_s}}},
                    CsvCase{"NoHeader",
                            "A,1999\nB,2000\n",
                            noHeader(),
                            u"UTF-8"_s,
                            u',',
                            {u"1"_s, u"2"_s},
                            {{u"A"_s, u"1999"_s}, {u"B"_s, u"2000"_s}}},
                    CsvCase{"Utf8WithMark",
                            "\xEF\xBB\xBFTitle,Year\nCafé,2001\n",
                            {},
                            u"UTF-8"_s,
                            u',',
                            {u"Title"_s, u"Year"_s},
                            {{u"Café"_s, u"2001"_s}}},
                    CsvCase{"Utf16WithMark",
                            utf16le(u"Title;Year\nÅsa 東京;2001\n"_s),
                            {},
                            u"UTF-16LE"_s,
                            u';',
                            {u"Title"_s, u"Year"_s},
                            {{u"Åsa 東京"_s, u"2001"_s}}},
                    CsvCase{"Windows1252WhenNotUtf8",
                            "Title,Price\nCaf\xE9,\x80 5\n",
                            {},
                            u"Windows-1252"_s,
                            u',',
                            {u"Title"_s, u"Price"_s},
                            {{u"Café"_s, u"€ 5"_s}}},
                    CsvCase{"EncodingGiven",
                            "Title\n\xB3\xF3"
                            "d\xBC\n",
                            encoding(u"ISO-8859-2"_s),
                            u"ISO-8859-2"_s,
                            u',',
                            {u"Title"_s},
                            {{u"łódź"_s}}}));

namespace {

// The zip with every stated uncompressed size of its members (local and central headers)
// set to `size`.
QByteArray withStatedSize(QByteArray zip, quint32 size) {
    // Finds each copy of `signature` and writes `size` over the four bytes at `offset` from its
    // start, least significant byte first. The search resumes four bytes on, so the next header is
    // found and the one just patched is not matched again.
    const auto patch = [&](const char* signature, qsizetype offset) {
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            for (int b = 0; b < 4; ++b)
                zip[at + offset + b] = char((size >> (8 * b)) & 0xFF);
    };
    // The zip format keeps a member's uncompressed size at offset 22 of a local file header and at
    // offset 24 of a central directory header. Both are patched, so the two headers agree on the
    // false size.
    patch("PK\x03\x04", 22);
    patch("PK\x01\x02", 24);
    return zip;
}

// A minimal Tellico collection with one declared field, title, and one entry titled "Heat". The
// zip cases below expect exactly the row {"Heat"} from it.
const QByteArray kTellicoXml =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tellico xmlns=\"http://periapsis.org/tellico/\">"
    "<collection title=\"x\" type=\"3\"><fields><field name=\"title\" title=\"Title\" "
    "type=\"1\"/></fields><entry id=\"1\"><title>Heat</title></entry></collection></tellico>\n";

// Holds bad input and a fragment that the error message must contain, so the wording around the
// fragment can change without breaking the test.
struct Refusal {
    const char* name;
    QByteArray bytes;
    QString message; // a part of it
};

void PrintTo(const Refusal& c, std::ostream* os) {
    *os << c.name;
}

class Refusals : public testing::TestWithParam<Refusal> {};

} // namespace

// No options are passed. A read that succeeds fails the test. An ImportError passes only if its
// text contains the fragment, and any other exception escapes to googletest as a failure.
TEST_P(Refusals, SayWhy) {
    const Refusal& c = GetParam();
    try {
        peer::readSourceBytes(c.bytes, u"in.file"_s);
        FAIL() << "read";
    } catch (const peer::ImportError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(c.message)) << error.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    BadInput, Refusals,
    testing::Values(
        Refusal{"UnclosedQuote", "Title,Note\nA,ok\nB,\"never\nclosed\nC,x\n",
                u"\"in.file\", line 3: a quoted field begins there and is never closed"_s},
        Refusal{"NotText", QByteArray("Title\nA\0B\n", 10), u"is not a text file: line 2"_s},
        Refusal{"OtherXml", "<?xml version=\"1.0\"?><library><book/></library>",
                u"neither Tellico's nor GCstar's: its document element is <library>"_s},
        Refusal{"BrokenXml", "<tellico><collection></tellico>", u"\"in.file\", line 1"_s},
        Refusal{"EntityDeclared",
                "<?xml version=\"1.0\"?><!DOCTYPE tellico [<!ENTITY a \"aaaa\">]><tellico/>",
                u"declares an entity"_s},
        Refusal{"ZipWithAnotherMember", zipOf({{"tellico.xml", kTellicoXml}, {"run.sh", "x"}}),
                u"holds \"run.sh\" besides tellico.xml"_s},
        Refusal{"ZipWithoutTellicoXml", zipOf({{"other.xml", kTellicoXml}}),
                u"a zip without tellico.xml"_s},
        Refusal{"ZipStatingAHugeMember",
                withStatedSize(zipOf({{"tellico.xml", kTellicoXml}}), 0xF0000000u),
                u"unpacks to more than 512 MB"_s},
        Refusal{"WebPage", "<!DOCTYPE html>\n<html><body><table></table></body></html>",
                u"is a web page"_s}));

// A member that unpacks to more than its headers say, as a zip bomb may, is stopped there.
TEST(PeerZip, AMemberLargerThanItsStatedSizeIsRefused) {
    // The headers claim 1000 bytes for a member that unpacks to 100000. The limit of 1 << 20
    // (1048576) is far above both, so the throw can only come from the member outgrowing its
    // stated size.
    const QByteArray zip = withStatedSize(zipOf({{"tellico.xml", QByteArray(100000, ' ')}}), 1000);
    QStringList notes;
    EXPECT_THROW(peer::tellicoZipMember(zip, u"in.tc"_s, 1 << 20, notes), peer::ImportError);
    // With true sizes, only the limit decides. 50000 is below the member's 100000 bytes and is
    // refused, while a limit of exactly 100000 is accepted, so a member that equals the limit
    // passes.
    const QByteArray fair = zipOf({{"tellico.xml", QByteArray(100000, ' ')}});
    EXPECT_THROW(peer::tellicoZipMember(fair, u"in.tc"_s, 50000, notes), peer::ImportError);
    EXPECT_EQ(peer::tellicoZipMember(fair, u"in.tc"_s, 100000, notes).size(), 100000);
}

// Covers stay behind (the catalog keeps a picture's path), the collection is read.
TEST(PeerZip, ReadsTheCollectionAndPassesOverItsPictures) {
    // Unlike the run.sh refusal above, a member in the images folder sits beside tellico.xml
    // without the zip being refused.
    const QByteArray zip = zipOf({{"tellico.xml", kTellicoXml}, {"images/abc.png", "\x89PNG"}});
    const peer::SourceFile file = peer::readSourceBytes(zip, u"in.tc"_s);
    EXPECT_EQ(file.format, peer::Format::Tellico);
    ASSERT_EQ(file.table.rows.size(), 1);
    EXPECT_EQ(file.table.rows[0], QStringList{u"Heat"_s});
    // The picture is reported in one note with its count, (1), while the collection's single row
    // is still read.
    ASSERT_EQ(file.notes.size(), 1);
    EXPECT_TRUE(file.notes[0].startsWith(u"Pictures in the file's images folder (1)"_s));
}
