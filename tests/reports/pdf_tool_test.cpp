// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "pdf_probe.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdftest;
using namespace Qt::StringLiterals;

namespace {

// What a finished run of the tool leaves behind: its exit code and everything it wrote to standard
// error, decoded as UTF-8.
struct ToolRun {
    int status;
    QString err;
};

ToolRun runTool(const QStringList& args) {
    QProcess process;
    // The tool must find its own way to draw without a display.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With the platform and display variables removed, the child sees neither the tests' offscreen
    // platform nor a real display, so a run passes only if the tool chooses its own way to draw.
    environment.remove(u"QT_QPA_PLATFORM"_s);
    environment.remove(u"DISPLAY"_s);
    environment.remove(u"WAYLAND_DISPLAY"_s);
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(REELKEEPER_TOOL), args);
    // Waits up to 60000 milliseconds; the exit code and error text are then read from the process.
    process.waitForFinished(60000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError())};
}

QString writeReport(const QTemporaryDir& dir, const catalog::DataTable& table) {
    catalog::DataSet set;
    set.addTable(table);
    // A second table named Table2 whose only text is "SECOND", so a test can tell whether anything
    // but the first table reached the PDF.
    catalog::DataTable second = makeReport(1, 1, [](qsizetype, qsizetype) { return u"SECOND"_s; });
    second.setName(u"Table2"_s);
    set.addTable(second);
    const QString path = dir.filePath(u"report.xml"_s);
    catalog::writeDataSetXml(set, path);
    return path;
}

} // namespace

TEST(PdfTool, PrintsTheFirstTableOfAReportFile) {
    QTemporaryDir dir;
    const QString report =
        writeReport(dir, makeReport(6, 3, [](qsizetype r, qsizetype c) -> QString {
                        return u"r"_s + QString::number(r) + u"c"_s + QString::number(c);
                    }));
    const QString out = dir.filePath(u"out.pdf"_s);
    const ToolRun run = runTool({u"pdf"_s, report, out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QList<QSizeF> sizes = pageSizes(out);
    ASSERT_EQ(sizes.size(), 1);
    // 792 points is eleven inches, the width of a landscape letter page.
    EXPECT_NEAR(sizes[0].width(), 792, 1.0);
    QStringList texts;
    for (const Word& word : pageWords(out, 1))
        texts.append(word.text);
    // A body cell and the heading "C6" must both appear, while the second table's single text must
    // not.
    EXPECT_TRUE(texts.contains(u"r2c5"_s));
    EXPECT_TRUE(texts.contains(u"C6"_s));
    EXPECT_FALSE(texts.contains(u"SECOND"_s));
}

TEST(PdfTool, FailuresSayWhyAndWriteNothing) {
    QTemporaryDir dir;
    // A report whose first table was made with a zero count and no cell function; the tool must
    // refuse it with the same message the report window shows for an empty report.
    const QString empty = writeReport(dir, makeReport(3, 0, {}));
    const QString broken = dir.filePath(u"broken.xml"_s);
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The unclosed element makes the file unreadable as XML.
    file.write("<NewDataSet><unclosed>");
    file.close();
    const QString missing = dir.filePath(u"missing.xml"_s);
    const struct {
        QString report;
        QString message;
    } cases[] = {
        {empty, u"You must have some cds entered before you can view reports"_s},
        {broken, broken},
        {missing, missing},
    };
    // Each failure must exit with status 1, name its cause on standard error (for the broken and
    // missing files, the path itself) and leave no output file behind.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        const QString out = dir.filePath(u"out.pdf"_s);
        const ToolRun run = runTool({u"pdf"_s, c.report, out});
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
    // Leaving out the output path is a usage error, which exits with status 2 rather than 1.
    EXPECT_EQ(runTool({u"pdf"_s, empty}).status, 2);
}
