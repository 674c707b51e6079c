// SPDX-License-Identifier: GPL-3.0-or-later
// reelkeeper-tool import: what it prints, a dry run, a round trip through its csv command, and
// bad input refused with the catalog file left byte for byte as it was.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"
#include "peer_import_support.h"
#include "tool_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace peer_test;
using namespace Qt::StringLiterals;

namespace {

// Returns empty when the file cannot be opened, so a missing file compares as empty bytes.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The records of "Books", one line each, sorted: the keyed insertion puts a second disc of
// one title in front of the first, so the order of equal titles depends on the order they came.
QStringList records(const QString& catalogPath) {
    const DataSet set = readCatalogFile(catalogPath);
    DataSet books;
    books.addTable(set.table(kBooks));
    // Only Books is dumped. The lines are sorted so that equal titles compare the same whatever
    // order they are stored in.
    QStringList lines = dumpDataSet(books).split(u'\n');
    lines.sort();
    return lines;
}

} // namespace

TEST(PeerImportTool, PrintsThePreviewAndImports) {
    QTemporaryDir dir;
    const QString catalogPath = dir.filePath(u"films.dvd"_s);
    // The catalog path does not exist yet; the import creates the file.
    const ToolRun run =
        runTool({u"import"_s, peerFixture(u"tellico-videos-saved.tc"_s), catalogPath});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QStringList lines = run.out.split(u'\n');
    ASSERT_GE(lines.size(), 4);
    EXPECT_TRUE(lines[0].endsWith(u"tellico-videos-saved.tc\" as Tellico (UTF-8): 30 rows."_s))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], u"29 new, 0 same, 0 conflicting, 1 possible duplicate, 0 refused."_s);
    // Tellico rows are numbered as entries, not lines. Because the catalog was empty, the
    // duplicate is found against entry 3 of the same file.
    EXPECT_EQ(lines[2], u"entry 4: possible duplicate: \"Blue Harbour\" (ID 4) has the title of "
                        u"\"Blue Harbour\" (ID 3) at entry 3 of the file"_s);
    // The saved collection's three loans come in with the discs.
    EXPECT_EQ(lines[3], u"Imported (append): 30 added, 0 changed, 0 left as they were, 0 "
                        u"refused, 3 loans."_s);
    const DataSet set = readCatalogFile(catalogPath);
    EXPECT_EQ(set.table(kBooks).rowCount(), 30);
    EXPECT_EQ(set.table(kLoanedTo).rowCount(), 3);

    // The same file again: every row is there already, nothing changes but the backup.
    const QByteArray first = fileBytes(catalogPath);
    const ToolRun again =
        runTool({u"import"_s, peerFixture(u"tellico-videos-saved.tc"_s), catalogPath});
    ASSERT_EQ(again.status, 0) << again.err.toStdString();
    // All 30 rows match what the first run stored.
    EXPECT_TRUE(again.out.contains(u"0 new, 30 same, 0 conflicting"_s)) << again.out.toStdString();
    // Before writing, the tool keeps the previous catalog as path~; its bytes are exactly those
    // left by the first run.
    EXPECT_EQ(fileBytes(catalogPath + u'~'), first);
    // The rewritten catalog holds the same records as that backup.
    EXPECT_EQ(records(catalogPath), records(catalogPath + u'~'));
}

TEST(PeerImportTool, ADryRunWritesNothing) {
    QTemporaryDir dir;
    const QString catalogPath = dir.filePath(u"films.dvd"_s);
    // A dry run in merge mode, into a catalog that does not exist yet.
    const ToolRun run = runTool({u"import"_s, peerFixture(u"tellico-videos-semicolon.csv"_s),
                                 catalogPath, u"--dry-run"_s, u"--mode"_s, u"merge"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A CSV source reports its delimiter and that it had a header row.
    EXPECT_TRUE(run.out.contains(u"as CSV (UTF-8, delimiter \";\", header row): 30 rows."_s))
        << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith(u"Dry run: nothing was written.\n"_s));
    // Not even an empty catalog file is created.
    EXPECT_FALSE(QFile::exists(catalogPath));
}

// Written as CSV by the tool and imported again, the records come back as they were.
TEST(PeerImportTool, ARoundTripThroughCsvGivesTheSameRecords) {
    QTemporaryDir dir;
    const QString first = dir.filePath(u"first.dvd"_s);
    const QString csv = dir.filePath(u"books.csv"_s);
    const QString second = dir.filePath(u"second.dvd"_s);
    ASSERT_EQ(runTool({u"import"_s, peerFixture(u"tellico-videos.csv"_s), first}).status, 0);
    // The csv command exports the first catalog; that file is then imported into a fresh second
    // one.
    ASSERT_EQ(runTool({u"csv"_s, first, csv}).status, 0);
    const ToolRun back = runTool({u"import"_s, csv, second});
    ASSERT_EQ(back.status, 0) << back.err.toStdString();
    EXPECT_TRUE(back.out.contains(u"30 rows"_s)) << back.out.toStdString();
    // The sorted record lines must match in every column of every disc.
    EXPECT_EQ(records(second), records(first));
}

namespace {

// One refusal case; name is what PrintTo shows in the test's name.
struct BadInput {
    const char* name;
    QString file; // a fixture, or the name of a file written with `bytes`
    QByteArray bytes;
    // Extra command-line arguments, placed after the catalog path.
    QStringList options;
    // Text that must appear in the error output.
    QString message;
};

void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

class PeerImportToolRefusals : public testing::TestWithParam<BadInput> {};

// A zip whose only member says it unpacks to 4 GB: its local and central headers patched.
QByteArray zipBomb() {
    // Starts from the exported .tc that the other tests import, so only the patched bytes differ
    // from a file that is accepted.
    QByteArray zip = fileBytes(peerFixture(u"tellico-videos-export.tc"_s));
    // Every occurrence of each signature is patched: the search resumes four bytes past the last
    // match, and the offset picks the size field after that signature.
    for (const auto& [signature, offset] :
         {std::pair{"PK\x03\x04", 22}, std::pair{"PK\x01\x02", 24}})
        for (qsizetype at = zip.indexOf(signature); at >= 0; at = zip.indexOf(signature, at + 4))
            zip.replace(at + offset, 4, "\xF0\xFF\xFF\xFF");
    return zip;
}

} // namespace

TEST_P(PeerImportToolRefusals, LeaveTheCatalogAsItWas) {
    const BadInput& c = GetParam();
    QTemporaryDir dir;
    QString input = c.file;
    // With bytes, c.file is a name to write them under in the temporary folder; without bytes, it
    // is already a fixture path.
    if (!c.bytes.isEmpty()) {
        input = dir.filePath(c.file);
        ASSERT_TRUE(test_support::writeFile(input, c.bytes));
    }
    const QString catalogPath = dir.filePath(u"films.dvd"_s);
    // A real catalog is made first, so that there is something the failing run must leave
    // untouched.
    ASSERT_EQ(runTool({u"import"_s, peerFixture(u"tellico-videos.csv"_s), catalogPath}).status, 0);
    // The first import may leave a backup. Removing it lets the check below show that the failing
    // run wrote none.
    QFile::remove(catalogPath + u'~');
    const QByteArray before = fileBytes(catalogPath);
    const ToolRun run = runTool(QStringList{u"import"_s, input, catalogPath} + c.options);
    // Every refusal exits with 1 and the same first line of error output, then the case's own
    // message.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.startsWith(u"Nothing was imported.\n"_s)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
    // The catalog bytes are identical, and no backup was made.
    EXPECT_EQ(fileBytes(catalogPath), before);
    EXPECT_FALSE(QFile::exists(catalogPath + u'~'));
}

// The cases refuse at different stages: reading, unpacking, recognising the format and mapping.
// NotText gives an explicit length because its bytes hold zeros that would end a C string early.
INSTANTIATE_TEST_SUITE_P(
    BadInput, PeerImportToolRefusals,
    testing::Values(
        BadInput{"UnbalancedQuotes",
                 u"quotes.csv"_s,
                 "Title,Comments\nHeat,\"fine\"\nRan,\"the quote\nnever closes\n",
                 {},
                 u"line 3: a quoted field begins there and is never closed"_s},
        BadInput{"NotText",
                 u"picture.csv"_s,
                 QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
                 {},
                 u"is not a text file"_s},
        BadInput{"ZipWithOtherMembers",
                 u"mixed.tc"_s,
                 zipOf({{"tellico.xml", fileBytes(peerFixture(u"tellico-videos.xml"_s))},
                        {"../../.profile", "x"}}),
                 {},
                 u"holds \"../../.profile\" besides tellico.xml"_s},
        BadInput{"ZipBomb", u"bomb.tc"_s, zipBomb(), {}, u"unpacks to more than 512 MB"_s},
        BadInput{"OtherXml",
                 u"books.xml"_s,
                 "<?xml version=\"1.0\"?>\n<library><book/></library>\n",
                 {},
                 u"is XML, but neither Tellico's nor GCstar's"_s},
        BadInput{"NoTitleColumn",
                 u"prices.csv"_s,
                 "Year,Price\n1995,$5\n",
                 {},
                 u"has no column that could be the title (DVD)"_s},
        BadInput{"UnknownField",
                 u"films.csv"_s,
                 "Title,Colour\nHeat,red\n",
                 {u"--map"_s, u"Colour=Colour"_s},
                 u"There is no catalog field \"Colour\""_s},
        BadInput{"WebPage", peerFixture(u"tellico-videos.html"_s), {}, {}, u"is a web page"_s},
        BadInput{"FormatNamedWrongly",
                 peerFixture(u"tellico-videos.xml"_s),
                 {},
                 {u"--format"_s, u"gcstar"_s},
                 u"is not a GCstar collection file"_s}));
