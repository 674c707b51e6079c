// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_set.h"
#include "catalog/dataset_xml.h"
#include "tool_run.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace Qt::StringLiterals;

// Dump prints a "# DATASET" line, a "# TABLE" line, the column names joined by tabs, then one line
// per row. Backslash, tab, LF and CR in a name or cell become two-character escapes, and a cell's
// leading '#' is escaped so it cannot pass for a header line. An empty cell prints as nothing,
// while column d, never set, prints as \N.
TEST(Tool, DumpEscapesNamesAndCells) {
    DataSet set(u"Set\tName"_s);
    DataTable& table = set.addTable(u"#T"_s);
    table.addColumn(u"a\\b"_s);
    table.addColumn(u"c"_s);
    table.addColumn(u"d"_s);
    DataRow row = table.newRow();
    row.setText(0, u"#hash\tTab\nLF\rCR\\"_s);
    row.setText(1, u""_s);
    table.appendRow(row);
    QTemporaryDir dir;
    writeDataSetXml(set, dir.filePath(u"r.xml"_s));

    const ToolRun run = runTool({u"dump"_s, dir.filePath(u"r.xml"_s)});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.out, u"# DATASET Set\\tName\n# TABLE #T\na\\\\b\tc\td\n"
                       u"\\#hash\\tTab\\nLF\\rCR\\\\\t\t\\N\n"_s);
}

TEST(Tool, FailuresExitWithOneAndSayWhyOnStandardError) {
    QTemporaryDir dir;
    const QString bad = dir.filePath(u"bad.xml"_s);
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // An unclosed tag, so reading this file fails for either command.
    file.write("<not closed");
    file.close();
    const QString out = dir.filePath(u"out.xml"_s);
    // The output already holds known bytes, so a failed resave can be shown to leave it untouched.
    QFile previous(out);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    previous.write("previous");
    previous.close();

    // Each failing command must exit with 1, print nothing on standard output and name the bad
    // file on standard error.
    for (const QStringList& args :
         {QStringList{u"dump"_s, bad}, QStringList{u"resave"_s, bad, out}}) {
        const ToolRun run = runTool(args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.isEmpty());
        EXPECT_TRUE(run.err.contains(bad)) << run.err.toStdString();
    }
    ASSERT_TRUE(previous.open(QIODevice::ReadOnly));
    // Resave did not write over or truncate the existing output.
    EXPECT_EQ(previous.readAll(), "previous");
}

TEST(Tool, ResaveWritesTheProgramsOwnFormAndHelpListsCommands) {
    QTemporaryDir dir;
    DataSet set;
    // The set and table are left unnamed and the column name has a space, so the round trip covers
    // default names and a spaced column.
    set.addTable(DataTable()).addColumn(u"Loaned Date"_s);
    writeDataSetXml(set, dir.filePath(u"in.xml"_s));
    EXPECT_EQ(runTool({u"resave"_s, dir.filePath(u"in.xml"_s), dir.filePath(u"out.xml"_s)}).status,
              0);
    // Reading the resaved file gives back a set equal to the one written.
    EXPECT_EQ(readDataSetXml(dir.filePath(u"out.xml"_s)), set);

    const ToolRun help = runTool({u"--help"_s});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains(u"dump FILE"_s));
    EXPECT_TRUE(help.out.contains(u"resave IN OUT"_s));
}

// A saved report names no catalog table: import-v1 refuses it as its catalog and leaves it as
// it was, rather than writing a catalog over it.
TEST(Tool, ImportRefusesAFileThatIsNotACatalog) {
    QTemporaryDir dir;
    const QString report = dir.filePath(u"report.xml"_s);
    DataSet saved(u"NewDataSet"_s);
    saved.addTable(u"Table1"_s).addColumn(u"DVD"_s);
    writeDataSetXml(saved, report);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // The data set was written with a table named Table1 and no catalog table, so import-v1 must
    // refuse it.
    const ToolRun run = runTool({u"import-v1"_s, dir.path(), report});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(u'"' + report + u"\" is not a catalog"_s))
        << run.err.toStdString();
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The bytes are compared with those read before the run, so even a rewrite with the same
    // content would show.
    EXPECT_EQ(file.readAll(), before);
}
