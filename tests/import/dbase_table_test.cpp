// SPDX-License-Identifier: GPL-3.0-or-later
#include "dbase_writer.h"
#include "import/dbase_code_pages.h"
#include "import/dbase_table.h"

#include <sys/stat.h>

#include <optional>

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dbase;
using namespace testdbf;
using namespace Qt::StringLiterals;

namespace {

// A fixed US culture, so dates come out as month/day/year and the expected texts are stable.
const QLocale kUs(u"en_US"_s);

// Runs `call` and gives back the TableError's message; a missing error fails the test.
template <typename Call> QString errorOf(Call call) {
    // If the call returns normally, ADD_FAILURE records a failure that doesn't stop the test, and
    // the empty result then fails the caller's contains checks as well.
    try {
        call();
    } catch (const TableError& error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "no TableError";
    return QString();
}

} // namespace

// The columns trace each type: a character field keeps its leading spaces and loses trailing ones;
// a number keeps its stored text ("007", "1e3"); a date of eight digits is formatted, zeros or
// blanks give empty and an impossible one keeps its text; T or y gives True, F or n gives False,
// and ? or blank gives empty.
TEST(DbaseTable, ValuesOfEachTypeBecomeText) {
    struct Case {
        QByteArray text, number, date, logical;
        QStringList expected;
    };
    const QList<Case> cases = {
        {"  Lead and trail  ",
         "12.50",
         "20050105",
         "T",
         {u"  Lead and trail"_s, u"12.50"_s, u"1/5/2005"_s, u"True"_s}},
        {"", "-3", "", "F", {u""_s, u"-3"_s, u""_s, u"False"_s}},
        {"x", "007", "00000000", "?", {u"x"_s, u"007"_s, u""_s, u""_s}},
        {"y", "", "20051345", "y", {u"y"_s, u""_s, u"20051345"_s, u"True"_s}}, // not a date: kept
        {"z", "1e3", "19991231", "n", {u"z"_s, u"1e3"_s, u"12/31/1999"_s, u"False"_s}},
        {"w", "0", "        ", "", {u"w"_s, u"0"_s, u""_s, u""_s}},
    };
    TableLayout layout;
    // Each descriptor is name, type letter, width and, for N, the decimal places.
    layout.fields = {{"T", 'C', 20}, {"N", 'N', 8, 2}, {"D", 'D', 8}, {"L", 'L', 1}};
    for (const Case& c : cases)
        layout.rows.append({{c.text, c.number, c.date, c.logical}});

    const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
    ASSERT_EQ(table.rows.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(table.rows[i], cases[i].expected) << "row " << i;
    // The descriptors' name, type and decimals also come through to the parsed fields.
    EXPECT_EQ(table.fields[1].name, u"N"_s);
    EXPECT_EQ(table.fields[1].type, 'N');
    EXPECT_EQ(table.fields[1].decimals, 2);
}

TEST(DbaseTable, DeletedRowsAreSkippedAndOrderKept) {
    TableLayout layout;
    layout.version = 0x8B; // dBASE IV with memo
    layout.fields = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}};
    // The second member true marks a row deleted, so rows two and four are dropped; the kept rows'
    // memo fields are blank and come out empty.
    layout.rows = {{{"first"}}, {{"gone", "         1"}, true}, {{"third"}}, {{"last"}, true}};
    const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
    EXPECT_EQ(table.rows, (QList<QStringList>{{u"first"_s, u""_s}, {u"third"_s, u""_s}}));
}

// Each title is stored in its code page's bytes and named by the language-driver byte; the
// double-byte pages decode a field as a whole (a trail byte may look like an ASCII letter).
TEST(DbaseTable, TextIsDecodedFromTheLanguageDriversCodePage) {
    struct Case {
        quint8 driver;
        QByteArray bytes;
        QString expected;
    };
    const QList<Case> cases = {
        {0x00, "Caf\xE9", u"Café"_s},       // none: cp1252
        {0x57, "\x80 5", u"€ 5"_s},         // ANSI: cp1252
        {0x01, "M\x81nchen", u"München"_s}, // DOS USA
        {0x02,
         "\x8E"
         "rger",
         u"Ärger"_s},                                    // DOS Multilingual
        {0x65, "\x81\xE0\xA0\xE2", u"Брат"_s},           // Cyrillic, DOS
        {0xC9, "\xC1\xF0\xE0\xF2", u"Брат"_s},           // Cyrillic, Windows
        {0x96, "\x81\xF0\xE0\xF2", u"Брат"_s},           // Cyrillic, Mac
        {0xCB, "\xC1\xE1", u"Αα"_s},                     // Greek, Windows
        {0x6A, "\x92\x98\xA0\xA4\xE5\x98", u"Ταινία"_s}, // Greek, DOS
        {0x7D, "\xF1\xF8\xE8", u"סרט"_s},                // Hebrew
        {0x7E, "\xDD\xED\xE1\xE3", u"فيلم"_s},           // Arabic
        {0x7B,
         "\x93\xFA\x96{\x82\xCC\x89"
         "f\x89\xE6\x95\\",
         u"日本の映画表"_s}, // Japanese; 表 ends in a backslash byte
        {0x7A, "\xD6\xD0\xCE\xC4\xB5\xE7\xD3\xB0", u"中文电影"_s},   // Chinese GBK
        {0x78, "\xA4\xA4\xA4\xE5\xB9q\xBCv", u"中文電影"_s},         // Chinese Big5
        {0x79, "\xC7\xD1\xB1\xB9 \xBF\xB5\xC8\xAD", u"한국 영화"_s}, // Korean
        {0xC8,
         "\xA3\xF3"
         "d\x9F",
         u"Łódź"_s}, // Polish, Windows
        {0x64,
         "\x9D\xA2"
         "d\xAB",
         u"Łódź"_s}, // Polish, DOS
        {0x66,
         "\x9Dl og \x91"
         "ble",
         u"Øl og æble"_s},                     // Nordic, DOS
        {0xCC, "\xC0\xFEuolas", u"Ąžuolas"_s}, // Baltic
        {0x04,
         "M\x8A"
         "dchen",
         u"Mädchen"_s},                       // Mac Roman
        {0x7C, "\xCB\xB9\xD1\xA7", u"หนัง"_s}, // Thai
        {0x6B, "\x9Eiir", u"Şiir"_s},         // Turkish, DOS
        {0x67, "\x8D\xA2r", u"Þór"_s},        // Icelandic, DOS
        {0x69,
         "\x9C\xA2"
         "d\xA6",
         u"Łódź"_s},                           // Polish, Mazovia
        {0x68, "\x92luou\x9F", u"Žluouť"_s},   // Czech, Kamenický
        {0x7B, "\x93\xFA\x96", u"日\uFFFD"_s}, // a double-byte character cut at the field's end
        {0xF0, "\x81x", u"\uFFFDx"_s},         // unknown: cp1252, a hole
    };
    // Each case is a fresh table with one 16-byte character field holding the stored bytes.
    for (const Case& c : cases) {
        TableLayout layout;
        layout.languageDriver = c.driver;
        layout.fields = {{"T", 'C', 16}};
        layout.rows = {{{c.bytes}}};
        const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
        ASSERT_EQ(table.rows.size(), 1);
        EXPECT_EQ(table.rows[0][0], c.expected) << "driver " << int(c.driver);
    }
}

// "abc" in a four-byte field must come out unchanged under every listed driver, so a driver that
// has no mapping, or decodes ASCII some other way, shows up here.
TEST(DbaseTable, EveryKnownLanguageDriverHasItsCodePageHere) {
    for (const quint8 driver : knownLanguageDrivers()) {
        TableLayout layout;
        layout.languageDriver = driver;
        layout.fields = {{"T", 'C', 4}};
        layout.rows = {{{"abc"}}};
        EXPECT_EQ(parseTable(dbaseTable(layout), u"t.dbf"_s, kUs).rows[0][0], u"abc"_s)
            << "driver " << int(driver);
    }
}

// A .cpg file beside the table names its code page and wins over the language-driver byte.
TEST(DbaseTable, ACodePageFileBesideTheTableIsHonoured) {
    // The .cpg texts cover a bare Windows number with CRLF, "ANSI" plus a number, a name, and an
    // ISO 8859-1 short form.
    struct Case {
        QByteArray cpg, bytes;
        QString expected;
    };
    const QList<Case> cases = {
        {"1251\r\n", "\xC1\xF0\xE0\xF2", u"Брат"_s},
        {"ANSI 1253", "\xC1\xE1", u"Αα"_s},
        {"UTF-8", "\xD0\x91\xD1\x80\xD0\xB0\xD1\x82", u"Брат"_s},
        {"88591", "Caf\xE9", u"Café"_s},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TableLayout layout;
        // Each expected text differs from what cp1250 would give, which shows that the .cpg won.
        layout.languageDriver = 0xC8; // says cp1250
        layout.fields = {{"T", 'C', 16}};
        layout.rows = {{{c.bytes}}};
        ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable(layout)));
        // DVD.CPG beside dvd.dbf: the companion is found whatever its case.
        ASSERT_TRUE(writeFile(dir.filePath(u"DVD.CPG"_s), c.cpg));
        EXPECT_EQ(readTable(dir.filePath(u"dvd.dbf"_s), kUs).rows[0][0], c.expected)
            << c.cpg.data();
    }
    // A table with no rows: an unknown code page name still fails, and the message names both the
    // .cpg path and its text.
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable({{{"T", 'C', 4}}, {}})));
    ASSERT_TRUE(writeFile(dir.filePath(u"dvd.cpg"_s), "KLINGON"));
    const QString message = errorOf([&] { readTable(dir.filePath(u"dvd.dbf"_s), kUs); });
    EXPECT_TRUE(message.contains(dir.filePath(u"dvd.cpg"_s)) && message.contains(u"KLINGON"_s))
        << message.toStdString();
}

// Dates keep their century in every culture; blank and zero dates stay empty, and what is
// not a date keeps its stored text.
TEST(DbaseTable, DatesAreTheCulturesShortDateWithAFourDigitYear) {
    struct Case {
        const char* culture;
        QByteArray stored;
        QString expected;
    };
    const QList<Case> cases = {
        {"en_US", "19050101", u"1/1/1905"_s},
        {"en_US", "20050101", u"1/1/2005"_s},
        {"de_DE", "19050101", u"01.01.1905"_s},
        {"de_DE", "20050101", u"01.01.2005"_s},
        {"en_GB", "19050101", u"01/01/1905"_s},
        {"en_GB", "20051231", u"31/12/2005"_s},
        {"en_US", "00000000", u""_s},
        {"de_DE", "        ", u""_s},
        {"en_GB", "", u""_s},
        {"de_DE", "20050230", u"20050230"_s},
        {"en_US", "2005 1 1", u"2005 1 1"_s},
    };
    for (const Case& c : cases) {
        TableLayout layout;
        layout.fields = {{"D", 'D', 8}};
        layout.rows = {{{c.stored}}};
        // The culture passed to parseTable decides the date format: no padding for US, two-digit
        // day and month for the German and British forms, and a four-digit year in all of them.
        const Table table =
            parseTable(dbaseTable(layout), u"t.dbf"_s, QLocale(QString::fromLatin1(c.culture)));
        EXPECT_EQ(table.rows[0][0], c.expected) << c.culture << " " << c.stored.data();
    }
}

// Memo texts come from the memo file of either layout, decoded with the table's code page;
// a blank memo field is empty.
TEST(DbaseTable, MemoFieldsReadTheirTextFromTheMemoFile) {
    const QByteArray review(1500, 'r'); // spans three blocks of 512
    for (const bool dBase4 : {false, true}) {
        QList<QByteArray> blocks;
        // blocks receives, for each memo in turn, the text its table field must hold to point at
        // it.
        const QByteArray memo =
            memoFile({{"First memo\r\nsecond line", review, QByteArray("\xC1\xF0\xE0\xF2\0\0", 6)},
                      dBase4,
                      1024},
                     &blocks);
        QTemporaryDir dir;
        TableLayout layout;
        // The version byte picks the dBASE III or dBASE IV memo layout for the same texts.
        layout.version = dBase4 ? 0x8B : 0x83;
        // The Cyrillic Windows driver also decodes the memo text; the third memo's trailing NUL
        // bytes do not appear in the result.
        layout.languageDriver = 0xC9;
        layout.fields = {{"NAME", 'C', 6}, {"NOTE", 'M', 10}};
        // Row c has no memo block and gives an empty note, while row d points at the third memo.
        layout.rows = {{{"a", blocks[0]}}, {{"b", blocks[1]}}, {{"c"}}, {{"d", blocks[2]}}};
        ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable(layout)));
        // The memo file's name differs in case from the table's and is still found.
        ASSERT_TRUE(writeFile(dir.filePath(u"Dvd.DBT"_s), memo));
        const Table table = readTable(dir.filePath(u"dvd.dbf"_s), kUs);
        const QStringList notes = {table.rows[0][1], table.rows[1][1], table.rows[2][1],
                                   table.rows[3][1]};
        EXPECT_EQ(notes, (QStringList{u"First memo\r\nsecond line"_s, QString::fromLatin1(review),
                                      u""_s, u"Брат"_s}))
            << (dBase4 ? "dBASE IV" : "dBASE III");
    }
}

TEST(DbaseTable, AMissingOrShortMemoFileFailsNamingIt) {
    QList<QByteArray> blocks;
    // The second memo is 600 bytes, so it needs more than one 512-byte block.
    const QByteArray memo = memoFile({{"one", QByteArray(600, 'x')}, true, 512}, &blocks);
    struct Case {
        const char* what;
        QList<QByteArray> memoFields;
        std::optional<QByteArray> memoBytes;
        QString expected;
    };
    // "damaged length" cuts the file to 1124 bytes, shorter than the 608 bytes the second memo
    // claims; "not a number" breaks the table's own field instead of the memo file.
    const QList<Case> cases = {
        {"missing", {blocks[0]}, std::nullopt, u"memo file %1 is missing"_s},
        {"beyond the end", {blocks[0], "        40"}, memo, u"block 40"_s},
        {"damaged length", {blocks[1]}, memo.left(1024 + 100), u"claims 608 bytes"_s},
        {"not a number", {"      x1  "}, memo, u"holds no block number"_s},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        TableLayout layout;
        layout.version = 0x8B;
        layout.fields = {{"NOTE", 'M', 10}};
        for (const QByteArray& field : c.memoFields)
            layout.rows.append({{field}});
        ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), dbaseTable(layout)));
        if (c.memoBytes) {
            ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbt"_s), *c.memoBytes));
        }
        const QString message = errorOf([&] { readTable(dir.filePath(u"dvd.dbf"_s), kUs); });
        // A field that holds no block number is a fault in the table, so that message names the
        // .dbf; the other faults name the .dbt.
        const QString name = c.expected.contains(u"holds no block"_s) ? dir.filePath(u"dvd.dbf"_s)
                                                                      : dir.filePath(u"dvd.dbt"_s);
        EXPECT_TRUE(message.contains(name)) << c.what << ": " << message.toStdString();
        // Only the "missing" text has a %1, and it is filled with the memo path.
        EXPECT_TRUE(
            message.contains(c.expected.contains(u"%1"_s) ? c.expected.arg(name) : c.expected))
            << c.what << ": " << message.toStdString();
    }
}

// A pipe, a folder or a device is refused at once by name, never waited on or read.
TEST(DbaseTable, OnlyRegularFilesAreRead) {
    QTemporaryDir dir;
    const QString fifo = dir.filePath(u"fifo.dbf"_s);
    // A FIFO with no writer would block a reader that opened it, so refusing it by kind keeps the
    // test from hanging.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(u"folder.dbf"_s));
    struct Case {
        QString path, kind;
    };
    const QList<Case> cases = {{fifo, u"a pipe"_s},
                               {dir.filePath(u"folder.dbf"_s), u"a folder"_s},
                               {u"/dev/zero"_s, u"a device"_s}};
    for (const Case& c : cases) {
        const QString message = errorOf([&] { readTable(c.path, kUs); });
        EXPECT_TRUE(message.contains(c.path) && message.contains(c.kind)) << message.toStdString();
    }
    // The memo file beside a good table as well.
    TableLayout layout;
    layout.version = 0x83;
    layout.fields = {{"NOTE", 'M', 10}};
    layout.rows = {{{"         1"}}};
    // The table itself is good; only its memo companion is a pipe, and that alone is refused.
    ASSERT_TRUE(writeFile(dir.filePath(u"memo.dbf"_s), dbaseTable(layout)));
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(u"memo.dbt"_s)).constData(), 0600), 0);
    const QString message = errorOf([&] { readTable(dir.filePath(u"memo.dbf"_s), kUs); });
    EXPECT_TRUE(message.contains(dir.filePath(u"memo.dbt"_s)) && message.contains(u"a pipe"_s))
        << message.toStdString();
}

TEST(DbaseTable, DamagedOrForeignTablesFailNamingTheFile) {
    TableLayout layout;
    // Each row is one deletion byte plus 4 and 3, eight bytes in all, which the "only 5 bytes"
    // case undercuts.
    layout.fields = {{"A", 'C', 4}, {"B", 'N', 3}};
    layout.rows = {{{"ab", "1"}}, {{"cd", "2"}}};
    const QByteArray good = dbaseTable(layout);
    auto edited = [&](auto edit) {
        QByteArray bytes = good;
        edit(bytes);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        QString expected; // part of the message
    };
    // Offsets follow the dBASE header: byte 0 is the version, bytes 4 to 7 the row count, 8 and 9
    // the header length, 10 and 11 the record length, and the first field descriptor begins at 32
    // with its width at 32 + 16. Setting byte 7 to 0x7F makes the count about two billion, and
    // 0x40 in byte 9 adds 16384 to the header length; a 0x0D at 32 ends the descriptors before any
    // field.
    const QList<Case> cases = {
        {"short", good.left(20), u"too short"_s},
        {"dBASE 7", edited([](QByteArray& b) { b[0] = 0x04; }), u"dBASE 7"_s},
        {"dBASE 7 memo", edited([](QByteArray& b) { b[0] = char(0x8C); }), u"dBASE 7"_s},
        {"FoxPro", edited([](QByteArray& b) { b[0] = 0x30; }), u"version byte 0x30"_s},
        {"truncated row", good.left(good.size() - 4), u"promises 2 rows"_s},
        {"row count", edited([](QByteArray& b) { b[4] = 9; }), u"promises 9 rows"_s},
        {"huge row count", edited([](QByteArray& b) { b[7] = char(0x7F); }), u"rows of"_s},
        {"header length", edited([](QByteArray& b) { b[9] = 0x40; }), u"header claims"_s},
        {"zero width", edited([](QByteArray& b) { b[32 + 16] = 0; }), u"no width"_s},
        {"record too short", edited([](QByteArray& b) { b[10] = 5; }), u"only 5 bytes"_s},
        {"no fields", edited([](QByteArray& b) { b[32] = 0x0D; }), u"no fields"_s},
    };
    for (const Case& c : cases) {
        // The path is only used in messages; the bytes come from memory, so the path need not
        // exist.
        const QString message = errorOf([&] { parseTable(c.bytes, u"/data/dvd.dbf"_s, kUs); });
        EXPECT_TRUE(message.contains(u"/data/dvd.dbf"_s)) << c.what;
        EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
    }
}

// A table file is read a few hundred kilobytes at a time: a long one gives the same rows as
// its bytes in memory, rows that straddle two reads included, and a file cut short while it
// is read fails at the first row that is gone instead of skipping or inventing rows.
TEST(DbaseTable, ALongFileIsReadInPiecesAndACutFails) {
    TableLayout layout;
    // 1 deletion byte + 7 + 181 + 1 gives the 190-byte rows.
    layout.fields = {{"ID", 'N', 7}, {"TITLE", 'C', 181}, {"OWNED", 'L', 1}}; // 190-byte rows
    for (int i = 0; i < 4000; ++i)                                            // about 760 KB
        layout.rows.append(
            {{QByteArray::number(i), "Title " + QByteArray::number(i * 7919 % 4000), "T"},
             i % 997 == 5});
    const QByteArray bytes = dbaseTable(layout);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"dvd.dbf"_s);
    ASSERT_TRUE(writeFile(path, bytes));

    const Table fromFile = readTable(path, kUs);
    EXPECT_EQ(fromFile.rows.size(), 3995); // less rows 6, 1003, 2000, 2997 and 3994
    EXPECT_EQ(fromFile.rows, parseTable(bytes, path, kUs).rows);

    // The reader is opened before the file is cut, and it still fails, so rows must be read from
    // the file as next() runs, not up front.
    TableReader reader = openTable(path, kUs);
    // 32 header bytes, three 32-byte descriptors and the 0x0D terminator give 129, then 2000 rows,
    // then 50 bytes into row 2001.
    ASSERT_TRUE(QFile::resize(path, 32 + 3 * 32 + 1 + 190 * 2000 + 50)); // within row 2001
    QStringList row;
    int read = 0;
    const QString message = errorOf([&] {
        while (reader.next(row))
            ++read;
    });
    EXPECT_TRUE(message.contains(path) && message.contains(u"row 2001 cannot be read"_s))
        << message.toStdString();
    EXPECT_EQ(read, 1997); // rows 1 to 2000 less the three deleted ones
    // Row 2000 is deleted, so the last row read is row 1999, whose ID is 1998.
    EXPECT_EQ(row.first(), u"1998"_s);
}

TEST(DbaseTable, AHeaderWithoutTerminatorReads) {
    TableLayout layout;
    layout.fields = {{"NAME", 'C', 6}};
    layout.rows = {{{"Africa"}}};
    QByteArray bytes = dbaseTable(layout);
    bytes.remove(64, 1); // the 0x0D after the one descriptor
    // The header length becomes 32 + 32, with no terminator byte, so rows start straight after the
    // one descriptor.
    bytes[8] = 64;
    EXPECT_EQ(parseTable(bytes, u"t.dbf"_s, kUs).rows, (QList<QStringList>{{u"Africa"_s}}));
}

TEST(DbaseTable, TheTableFileIsFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(u"Dvd.DbF"_s), "x"));
    EXPECT_EQ(findTableFile(dir.path(), u"dvd.dbf"_s), dir.filePath(u"Dvd.DbF"_s));

    ASSERT_TRUE(writeFile(dir.filePath(u"DVD.DBF"_s), "x"));
    // With two case variants and no exact name, the lookup refuses instead of picking one.
    EXPECT_TRUE(errorOf([&] { findTableFile(dir.path(), u"dvd.dbf"_s); }).contains(u"several"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), "x"));
    // Once the exact name exists it wins over the variants.
    EXPECT_EQ(findTableFile(dir.path(), u"dvd.dbf"_s), dir.filePath(u"dvd.dbf"_s));

    const QString missing = dir.filePath(u"nowhere"_s);
    EXPECT_TRUE(errorOf([&] {
                    findTableFile(missing, u"dvd.dbf"_s);
                }).contains(QDir::toNativeSeparators(missing)));
    QTemporaryDir empty;
    EXPECT_TRUE(errorOf([&] {
                    findTableFile(empty.path(), u"dvd.dbf"_s);
                }).contains(u"holds no table dvd.dbf"_s));
}

// The memo and .cpg files beside a table follow the table's own rule: the exact name, else
// the single case variant; two case variants and no exact name are refused, not guessed at.
TEST(DbaseTable, CompanionFilesAreFoundByTheTablesNameRule) {
    QList<QByteArray> blocks;
    const QByteArray memo = memoFile({{"kept"}, false, 512}, &blocks);
    TableLayout layout;
    layout.version = 0x83;
    layout.fields = {{"NOTE", 'M', 10}};
    layout.rows = {{{blocks[0]}}};
    for (const char* companion : {"memo", "code page"}) {
        const bool isMemo = QByteArray(companion) == "memo";
        const QString extension = isMemo ? u".dbt"_s : u".cpg"_s;
        const QByteArray content = isMemo ? memo : QByteArray("UTF-8");
        QTemporaryDir dir;
        const QString table = dir.filePath(u"dvd.dbf"_s);
        ASSERT_TRUE(writeFile(table, dbaseTable(layout)));
        // The .cpg pass needs the memo file too, written with the exact name so that only the .cpg
        // lookup is put to the test.
        if (!isMemo) {
            ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbt"_s), memo));
        }
        // A single upper-case variant is accepted.
        ASSERT_TRUE(writeFile(dir.filePath(u"DVD"_s + extension.toUpper()), content));
        EXPECT_EQ(readTable(table, kUs).rows, (QList<QStringList>{{u"kept"_s}})) << companion;

        // A second variant with no exact name makes the read fail and name one of the variants.
        ASSERT_TRUE(writeFile(dir.filePath(u"Dvd"_s + extension), content));
        const QString message = errorOf([&] { readTable(table, kUs); });
        EXPECT_TRUE(message.contains(u"several"_s) &&
                    message.contains(u"DVD"_s + extension.toUpper()))
            << companion << ": " << message.toStdString();

        // Adding the exact name resolves it.
        ASSERT_TRUE(writeFile(dir.filePath(u"dvd"_s + extension), content));
        EXPECT_EQ(readTable(table, kUs).rows, (QList<QStringList>{{u"kept"_s}})) << companion;
    }
}
