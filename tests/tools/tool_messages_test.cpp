// SPDX-License-Identifier: GPL-3.0-or-later
// What reelkeeper-tool says to someone at a command line: wrong names named with the right
// ones, every option in each command's help, "-" for standard output, and nothing from the
// toolkit itself.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "tool_run.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Tests what the tool prints and where it prints it. Every test runs the tool on films.dvd, a
// catalog of one disc titled Heat with genre Drama that SetUp writes into m_dir. The tests check
// that wrong field names are reported along with the valid ones, that each command's help shows
// its options, and that "-" as the output means standard output. They also check that a failed
// write to standard output ends with status 1, and that the toolkit's own warnings do not reach
// standard error.
class ToolMessages : public ::testing::Test {
protected:
    void SetUp() override {
        catalog::DataSet set = catalog::newCatalog();
        catalog::DataTable& books = set.table(catalog::kBooks);
        catalog::DataRow row = books.newRow();
        row.setText(catalog::BookTitle, u"Heat"_s);
        // The genre gives count and the report filter a value to match.
        row.setText(catalog::BookGenre, u"Drama"_s);
        books.appendRow(row);
        catalog::writeDataSetXml(set, path(u"films.dvd"_s));
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(ToolMessages, AWrongFieldNameIsNamedWithTheValidOnes) {
    const QString films = path(u"films.dvd"_s);
    const QString out = path(u"out.xml"_s);
    // Each case gives the arguments and the start of the expected error; the rest of the field
    // list is not checked.
    const struct {
        QStringList args;
        QString message;
    } cases[] = {
        {{u"report"_s, films, out, u"--fields"_s, u"DVD,Colour"_s},
         u"There is no report field \"Colour\"; the fields are: Case, CoStar, Country, "
         u"Cover Type, Director, DVD, DVD Rating,"_s},
        {{u"report"_s, films, out, u"--fields"_s, u"DVD"_s, u"--filter"_s, u"Gnre=Drama"_s},
         u"There is no filter field \"Gnre\"; the fields are: Case, CoStar, Country, Director, "
         u"DVD, Genre,"_s},
        {{u"report"_s, films, out, u"--fields"_s, u"DVD"_s, u"--filter"_s, u"Select=x"_s},
         u"There is no filter field \"Select\";"_s},
        {{u"count"_s, films, u"Genr"_s, u"Drama"_s},
         u"There is no field \"Genr\" to count; the fields are: All, Case, CoStar,"_s},
        // Only "All" itself counts everything.
        {{u"count"_s, films, u"all"_s}, u"There is no field \"all\" to count;"_s},
    };
    // The report and filter lists differ: the filter list has no Cover Type between Country and
    // Director.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.startsWith(c.message)) << run.err.toStdString();
        // Every message ends with a full stop and a newline.
        EXPECT_TRUE(run.err.endsWith(u".\n"_s)) << run.err.toStdString();
        // No case leaves out.xml behind.
        EXPECT_FALSE(QFile::exists(out));
    }
    // A field in another letter case is the field.
    const ToolRun genre = runTool({u"count"_s, films, u"genre"_s, u"drama"_s});
    // The value drama matched Drama too, giving a count of 1.
    EXPECT_EQ(genre.status, 0) << genre.err.toStdString();
    EXPECT_EQ(genre.out, u"1\n"_s);
}

TEST_F(ToolMessages, EveryCommandsHelpShowsItsOptions) {
    // Each case gives a command and texts that its --help output must contain.
    const struct {
        QString command;
        QStringList shown;
    } cases[] = {
        {u"report"_s, {u"--fields F1,F2,..."_s, u"--filter FIELD=VALUE"_s, u"Year"_s}},
        {u"loans"_s, {u"--history"_s}},
        {u"csv"_s, {u"--table NAME"_s, u"Loaned to"_s}},
        {u"count"_s, {u"All, Case"_s, u"Year."_s}},
        {u"overdue"_s, {u"--on yyyy-MM-dd"_s, u"0 when no loan is overdue, 3 when one is"_s}},
    };
    for (const auto& c : cases) {
        const ToolRun help = runTool({c.command, u"--help"_s});
        // Help counts as success and goes to standard output.
        EXPECT_EQ(help.status, 0);
        for (const QString& text : c.shown)
            EXPECT_TRUE(help.out.contains(text))
                << c.command.toStdString() << " --help lacks " << text.toStdString() << ":\n"
                << help.out.toStdString();
    }
}

TEST_F(ToolMessages, ADashAsTheOutputIsStandardOutput) {
    const QString films = path(u"films.dvd"_s);
    const struct {
        QStringList args;
        QString starts;
    } cases[] = {
        {{u"csv"_s, films, u"-"_s}, u"DVD,"_s},
        {{u"dump"_s, films, u"-"_s}, u"# DATASET"_s},
        {{u"report"_s, films, u"-"_s, u"--fields"_s, u"DVD"_s}, u"<?xml"_s},
        {{u"loans"_s, films, u"-"_s}, u"<?xml"_s},
        {{u"resave"_s, films, u"-"_s}, u"<?xml"_s},
        {{u"calendar"_s, films, u"-"_s}, u"BEGIN:VCALENDAR\r\n"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_TRUE(run.out.startsWith(c.starts)) << run.out.left(200).toStdString();
        // The dash is not taken as a file name in the working folder.
        EXPECT_FALSE(QFile::exists(u"-"_s));
    }
    // What a report wrote to standard output reads back as the report.
    const ToolRun report = runTool({u"report"_s, films, u"-"_s, u"--fields"_s, u"DVD,Genre"_s});
    // The report holds one table whose row has DVD then Genre, so column 1 is Drama.
    const catalog::DataSet read = catalog::parseDataSetXml(report.out.toUtf8(), u"-"_s);
    ASSERT_EQ(read.tableCount(), 1);
    EXPECT_EQ(read.table(0).text(0, 1), u"Drama"_s);

    // dump without an output prints too; with one, it writes the file.
    const ToolRun printed = runTool({u"dump"_s, films});
    const ToolRun written = runTool({u"dump"_s, films, path(u"films.txt"_s)});
    // With an output file nothing is printed, and the file's text equals what the run without one
    // printed.
    EXPECT_TRUE(written.out.isEmpty());
    QFile text(path(u"films.txt"_s));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()), printed.out);
}

// A command whose standard output cannot take the text (a full disk behind it) fails and says
// so, rather than ending as if everything was written.
TEST_F(ToolMessages, AFullStandardOutputIsAFailure) {
    const QString films = path(u"films.dvd"_s);
    // dump appears twice, once with no output and once with "-"; both print.
    const QList<QStringList> commands = {
        {u"dump"_s, films},           {u"dump"_s, films, u"-"_s},
        {u"csv"_s, films, u"-"_s},    {u"report"_s, films, u"-"_s, u"--fields"_s, u"DVD"_s},
        {u"resave"_s, films, u"-"_s}, {u"calendar"_s, films, u"-"_s},
    };
    for (const QStringList& args : commands) {
        SCOPED_TRACE(args.join(u' ').toStdString());
        // /dev/full is handed to runTool; every write to it fails as if the disk were full.
        const ToolRun run = runTool(args, u"/dev/full"_s);
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.err.contains(u"Cannot write to standard output."_s))
            << run.err.toStdString();
    }
}

// Drawing a PDF starts the toolkit's GUI part, which complains of a missing runtime folder
// among other things; none of that reaches the user.
TEST_F(ToolMessages, TheToolkitsOwnWarningsAreNotPrinted) {
    // A report file is made first, since pdf draws from it.
    const ToolRun report = runTool(
        {u"report"_s, path(u"films.dvd"_s), path(u"r.xml"_s), u"--fields"_s, u"DVD,Genre"_s});
    ASSERT_EQ(report.status, 0) << report.err.toStdString();
    QProcess process;
    // Starts from the test's environment and removes the runtime folder and platform settings, so
    // the toolkit has warnings to give.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"XDG_RUNTIME_DIR"_s);
    environment.remove(u"QT_QPA_PLATFORM"_s);
    process.setProcessEnvironment(environment);
    // Run directly through QProcess, so that this environment is used.
    process.start(QStringLiteral(REELKEEPER_TOOL), {u"pdf"_s, path(u"r.xml"_s), path(u"r.pdf"_s)});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    EXPECT_EQ(process.readAllStandardError().toStdString(), "");
    EXPECT_TRUE(QFileInfo(path(u"r.pdf"_s)).size() > 0);
}
