// SPDX-License-Identifier: GPL-3.0-or-later
// reelkeeper-tool csv, read back by Python's csv module as a spreadsheet script would.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "tool_run.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

using Cells = QList<std::optional<QString>>; // nothing: an unset cell

// The rows Python's csv reader finds in the file, every field as text.
QList<QStringList> readWithPython(const QString& path) {
    QProcess python;
    // newline='' keeps CR and LF inside quoted fields as they are. strict=True makes badly formed
    // quoting raise, so the exit-code check below fails.
    python.start(QStringLiteral(PYTHON3),
                 {u"-c"_s,
                  u"import csv, json, sys\n"
                  u"with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                  u"    print(json.dumps(list(csv.reader(f, strict=True))))\n"_s,
                  path});
    python.waitForFinished(30000);
    // When the script fails its stdout is empty, fromJson gives a null document, and the loop
    // below yields no rows.
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    QList<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue& field : row.toArray())
            fields.append(field.toString());
        rows.append(fields);
    }
    return rows;
}

// A file that cannot be opened reads as empty, the same as an empty file.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Cell i sets column i. Columns past the end of `cells` are never touched and keep whatever newRow
// gave them.
void appendRow(catalog::DataTable& table, const Cells& cells) {
    catalog::DataRow row = table.newRow();
    for (qsizetype i = 0; i < cells.size(); ++i)
        row.setValue(i, cells[i]);
    table.appendRow(row);
}

// This is what Python's reader should return: unset and empty cells both read as "", padded with
// "" up to `columnCount`.
QStringList asRead(const Cells& cells, qsizetype columnCount) {
    QStringList fields;
    for (qsizetype i = 0; i < columnCount; ++i)
        fields.append(i < cells.size() ? cells[i].value_or(QString()) : QString());
    return fields;
}

// Each test gets its own temporary folder, which QTemporaryDir removes when the fixture is
// destroyed.
class CsvTool : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(CsvTool, BooksRoundTripThroughPythonsReader) {
    // Every cell that needs quoting, and some that must not be quoted.
    const QList<Cells> records = {
        {u"He said \"stop\", twice"_s, u"a,b"_s, u"line one\r\nline two"_s, u"tab\there"_s},
        {u"lone\rCR"_s, u"lone\nLF"_s, u"\"\""_s, u"  spaced  "_s},
        {u"Emoji \U0001F3AC and \u00E9t\u00E9"_s, std::nullopt, u""_s, u"\u4E2D\u6587"_s},
        {u"plain"_s}, // the other columns never set
    };
    // The records go into the Books table, in order.
    catalog::DataSet set = catalog::newCatalog();
    catalog::DataTable& books = set.table(catalog::kBooks);
    for (const Cells& record : records)
        appendRow(books, record);
    catalog::writeDataSetXml(set, path(u"my.dvd"_s));

    // A successful export prints nothing to stdout.
    const ToolRun run = runTool({u"csv"_s, path(u"my.dvd"_s), path(u"books.csv"_s)});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.isEmpty());

    const QList<QStringList> rows = readWithPython(path(u"books.csv"_s));
    // The expected count is one header row plus one per record, so a line break inside a field
    // that was not quoted would change it.
    ASSERT_EQ(rows.size(), records.size() + 1);
    EXPECT_EQ(rows[0], catalog::columnNames(catalog::CatalogTable::Books));
    for (qsizetype i = 0; i < records.size(); ++i)
        EXPECT_EQ(rows[i + 1], asRead(records[i], books.columnCount())) << "record " << i;

    // What the reader cannot show: the quoting itself, unset apart from empty, CR LF ends.
    const QByteArray bytes = contents(path(u"books.csv"_s));
    // The header is written bare, with no quotes.
    EXPECT_TRUE(bytes.startsWith("DVD,Star,")) << bytes.left(40).toStdString();
    // Quotes are doubled inside a quoted field, the comma field and the CR LF field are quoted,
    // and the tab field is left unquoted. The leading \r\n is the header line's end.
    EXPECT_TRUE(bytes.contains("\r\n\"He said \"\"stop\"\", twice\",\"a,b\","
                               "\"line one\r\nline two\",tab\there,"));
    // An unset cell is written as nothing between commas while an empty string is written as "".
    // This is the only place the two differ, since the reader sees both as "".
    EXPECT_TRUE(bytes.contains("\U0001F3AC and \xC3\xA9t\xC3\xA9,,\"\",\xE4\xB8\xAD\xE6\x96\x87,"));
    EXPECT_TRUE(bytes.contains("\r\nplain,,,,"));
    // The file ends with CR LF after the last record. That record's trailing unset fields leave a
    // comma just before it.
    EXPECT_TRUE(bytes.endsWith(",\r\n"));
}

TEST_F(CsvTool, ChoosesTheNamedTableOrAReportsFirstTable) {
    catalog::DataSet set = catalog::newCatalog();
    appendRow(set.table(catalog::kLoanedTo), {u"Ann"_s, u"1 Road"_s, u"Town"_s, u"ST"_s, u"12345"_s,
                                              u"D-1"_s, u"x"_s, u"Still Out"_s});
    catalog::writeDataSetXml(set, path(u"my.dvd"_s));
    catalog::DataSet report;
    catalog::DataTable& first = report.addTable(catalog::DataTable());
    first.addColumn(u"Title"_s);
    appendRow(first, {u"Only"_s});
    // Even with its one field unset this still counts as a record, and it reads back as a single
    // "".
    appendRow(first, {std::nullopt}); // a record of one unset field still is a record
    // The second table must not show up in the third case, because without --table only the first
    // table is exported.
    report.addTable(catalog::DataTable()).addColumn(u"Other"_s);
    catalog::writeDataSetXml(report, path(u"report.xml"_s));

    struct Case {
        QStringList args;
        QList<QStringList> rows;
    };
    // The cases cover the table name typed in other letter case, --table before the positional
    // arguments (the empty Rating table gives just its header), and a report file with no --table.
    const Case cases[] = {
        {{path(u"my.dvd"_s), path(u"out.csv"_s), u"--table"_s, u"loaned TO"_s},
         {catalog::columnNames(catalog::CatalogTable::LoanedTo),
          {u"Ann"_s, u"1 Road"_s, u"Town"_s, u"ST"_s, u"12345"_s, u"D-1"_s, u"x"_s,
           u"Still Out"_s}}},
        {{u"--table"_s, u"Rating"_s, path(u"my.dvd"_s), path(u"out.csv"_s)},
         {catalog::columnNames(catalog::CatalogTable::Rating)}},
        {{path(u"report.xml"_s), path(u"out.csv"_s)}, {{u"Title"_s}, {u"Only"_s}, {u""_s}}},
    };
    // Every case writes the same out.csv. A run must succeed before that file is read, so each
    // read sees that run's output.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = runTool(QStringList{u"csv"_s} + c.args);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(readWithPython(path(u"out.csv"_s)), c.rows);
    }
}

// Failures about files or tables exit 1, and malformed command lines exit 2 with usage. Neither
// writes to stdout.
TEST_F(CsvTool, FailuresSayWhyAndWriteNothing) {
    catalog::writeDataSetXml(catalog::newCatalog(), path(u"my.dvd"_s));
    QFile bad(path(u"bad.dvd"_s));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // The XML is left unclosed, so the file cannot be read as a catalog.
    bad.write("<Catalog_x0020_of_x0020_Books><Books>");
    bad.close();
    // This existing output must still hold its old content after the failed export over it.
    QFile previous(path(u"kept.csv"_s));
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();

    struct Case {
        QStringList args;
        int status;
        QString errHas;
        QString output; // must not appear, or keep its previous content
    };
    const Case cases[] = {
        {{path(u"missing.dvd"_s), path(u"a.csv"_s)}, 1, path(u"missing.dvd"_s), path(u"a.csv"_s)},
        {{path(u"bad.dvd"_s), path(u"kept.csv"_s)}, 1, path(u"bad.dvd"_s), path(u"kept.csv"_s)},
        {{path(u"my.dvd"_s), path(u"b.csv"_s), u"--table"_s, u"Nope"_s},
         1,
         u"Nope"_s,
         path(u"b.csv"_s)},
        {{path(u"my.dvd"_s), path(u"no-such-folder/c.csv"_s)}, 1, u"no-such-folder"_s, {}},
        {{path(u"my.dvd"_s)}, 2, u"Usage: reelkeeper-tool csv FILE OUT.csv"_s, {}},
        {{path(u"my.dvd"_s), path(u"d.csv"_s), u"--table"_s}, 2, u"Usage:"_s, path(u"d.csv"_s)},
        {{path(u"my.dvd"_s), path(u"e.csv"_s), u"--tabel"_s, u"x"_s},
         2,
         u"Usage:"_s,
         path(u"e.csv"_s)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = runTool(QStringList{u"csv"_s} + c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_TRUE(run.err.contains(c.errHas)) << run.err.toStdString();
        EXPECT_TRUE(run.out.isEmpty());
        // An empty `output` means no file is checked, either because the out path is in a folder
        // that does not exist or because none was given.
        if (c.output == path(u"kept.csv"_s)) {
            EXPECT_EQ(contents(c.output), "previous");
        } else if (!c.output.isEmpty()) {
            EXPECT_FALSE(QFile::exists(c.output));
        }
    }
}

TEST_F(CsvTool, HelpOfTheCommandAndTheTool) {
    // Command help goes to stdout and exits 0.
    const ToolRun command = runTool({u"csv"_s, u"--help"_s});
    EXPECT_EQ(command.status, 0);
    EXPECT_TRUE(
        command.out.startsWith(u"Usage: reelkeeper-tool csv FILE OUT.csv [--table NAME]\n"_s))
        << command.out.toStdString();
    // The tool's own help lists the csv command's usage and the --version option.
    const ToolRun tool = runTool({u"--help"_s});
    EXPECT_TRUE(tool.out.contains(u"csv FILE OUT.csv [--table NAME]"_s));
    EXPECT_TRUE(tool.out.contains(u"--version"_s));
}
