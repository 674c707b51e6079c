#include "dbase_writer.h"
#include "import/dbase_table.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace dbase;
using namespace testdbf;
using namespace Qt::StringLiterals;

namespace {

const QLocale kUs(u"en_US"_s);

// Runs `call` and gives back the TableError's message; a missing error fails the test.
template <typename Call> QString errorOf(Call call) {
    try {
        call();
    } catch (const TableError& error) {
        return QString::fromUtf8(error.what());
    }
    ADD_FAILURE() << "no TableError";
    return QString();
}

} // namespace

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
        {"z", "1e3", "19991231", "n", {u"z"_s, u"1e3"_s, u"12/31/99"_s, u"False"_s}},
        {"w", "0", "        ", "", {u"w"_s, u"0"_s, u""_s, u""_s}},
    };
    TableSpec layout;
    layout.fields = {{"T", 'C', 20}, {"N", 'N', 8, 2}, {"D", 'D', 8}, {"L", 'L', 1}};
    for (const Case& c : cases)
        layout.rows.append({{c.text, c.number, c.date, c.logical}});

    const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
    ASSERT_EQ(table.rows.size(), cases.size());
    for (qsizetype i = 0; i < cases.size(); ++i)
        EXPECT_EQ(table.rows[i], cases[i].expected) << "row " << i;
    EXPECT_EQ(table.fields[1].name, u"N"_s);
    EXPECT_EQ(table.fields[1].type, 'N');
    EXPECT_EQ(table.fields[1].decimals, 2);
}

TEST(DbaseTable, DeletedRowsAreSkippedAndOrderKept) {
    TableSpec layout;
    layout.version = 0x8B; // dBASE IV with memo
    layout.fields = {{"NAME", 'C', 8}, {"NOTE", 'M', 10}};
    layout.rows = {{{"first", "         1"}}, {{"gone"}, true}, {{"third"}}, {{"last"}, true}};
    const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
    EXPECT_EQ(table.rows, (QList<QStringList>{{u"first"_s, u""_s}, {u"third"_s, u""_s}}));
}

TEST(DbaseTable, TextIsDecodedFromTheLanguageDriversCodePage) {
    struct Case {
        quint8 driver;
        QByteArray bytes;
        QString expected;
    };
    const QList<Case> cases = {
        {0x00, "Caf\xE9", u"Café"_s},       // none: cp1252
        {0x57, "\x80 5", u"€ 5"_s},         // ANSI: cp1252
        {0x01, "M\x81nchen", u"München"_s}, // cp437
        {0x02,
         "\x8E"
         "rger",
         u"Ärger"_s}, // cp850
        {0x64,
         "\xA4\xA2"
         "d\x9F",
         u"Ąódč"_s},                           // cp852
        {0x65, "\x81\xE0\xA0\xE2", u"Брат"_s}, // cp866
        {0xC9, "\xC1\xF0\xE0\xF2", u"Брат"_s}, // cp1251
        {0xCB, "\xC1\xE1", u"Αα"_s},           // cp1253 (Greek)
        {0xF0, "\x81x", u"\uFFFDx"_s},         // unknown: cp1252, a hole
    };
    for (const Case& c : cases) {
        TableSpec layout;
        layout.languageDriver = c.driver;
        layout.fields = {{"T", 'C', 12}};
        layout.rows = {{{c.bytes}}};
        const Table table = parseTable(dbaseTable(layout), u"t.dbf"_s, kUs);
        ASSERT_EQ(table.rows.size(), 1);
        EXPECT_EQ(table.rows[0][0], c.expected) << "driver " << int(c.driver);
    }
}

TEST(DbaseTable, DamagedOrForeignTablesFailNamingTheFile) {
    TableSpec layout;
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
        const QString message = errorOf([&] { parseTable(c.bytes, u"/data/dvd.dbf"_s, kUs); });
        EXPECT_TRUE(message.contains(u"/data/dvd.dbf"_s)) << c.what;
        EXPECT_TRUE(message.contains(c.expected)) << c.what << ": " << message.toStdString();
    }
}

TEST(DbaseTable, AHeaderWithoutTerminatorReads) {
    TableSpec layout;
    layout.fields = {{"NAME", 'C', 6}};
    layout.rows = {{{"Africa"}}};
    QByteArray bytes = dbaseTable(layout);
    bytes.remove(64, 1); // the 0x0D after the one descriptor
    bytes[8] = 64;
    EXPECT_EQ(parseTable(bytes, u"t.dbf"_s, kUs).rows, (QList<QStringList>{{u"Africa"_s}}));
}

TEST(DbaseTable, TheTableFileIsFoundWithoutRegardToCase) {
    QTemporaryDir dir;
    ASSERT_TRUE(writeFile(dir.filePath(u"Dvd.DbF"_s), "x"));
    EXPECT_EQ(findTableFile(dir.path(), u"dvd.dbf"_s), dir.filePath(u"Dvd.DbF"_s));

    ASSERT_TRUE(writeFile(dir.filePath(u"DVD.DBF"_s), "x"));
    EXPECT_TRUE(errorOf([&] { findTableFile(dir.path(), u"dvd.dbf"_s); }).contains(u"several"_s));
    ASSERT_TRUE(writeFile(dir.filePath(u"dvd.dbf"_s), "x"));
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
