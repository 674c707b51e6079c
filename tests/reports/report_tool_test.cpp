// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "report_test_catalog.h"
#include "tool_run.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace reports_test;
using namespace Qt::StringLiterals;

namespace {

// Fixture that writes the sample catalog, with two loans added, as catalog.dvd in a fresh
// temporary directory for each test.
class ReportTool : public ::testing::Test {
protected:
    void SetUp() override {
        DataSet catalog = sampleCatalog();
        // Max borrows ID 3, which is Heat; Amy's ID "none" matches no record.
        addLoan(catalog, u"Max"_s, u"3"_s);
        addLoan(catalog, u"Amy"_s, u"none"_s);
        // Amy's loan is row 0 of the loans table. Marking it returned leaves Max's loan as the
        // only open one.
        catalog.table(kLoanedTo).setText(0, LoanReturned, u"back"_s); // Amy
        writeDataSetXml(catalog, path(u"catalog.dvd"_s));
    }
    // Adds a loan through the same keyed insertion the entry form uses: the name, four empty
    // texts, the disc ID and the text "now".
    static void addLoan(DataSet& catalog, const QString& name, const QString& id) {
        insertCatalogRow(catalog, CatalogTable::LoanedTo,
                         loanTexts(name, u""_s, u""_s, u""_s, u""_s, id, u"now"_s), collation());
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Removed with its files when the fixture is destroyed, so no output carries over from one
    // test to the next.
    QTemporaryDir m_dir;
};

// One column's texts, top to bottom, with unset cells shown as <unset> so they differ from empty
// texts.
QStringList column(const DataTable& table, qsizetype c) {
    QStringList out;
    for (const DataRow& row : table.rows())
        out.append(row.isSet(c) ? row.text(c) : u"<unset>"_s);
    return out;
}

} // namespace

TEST_F(ReportTool, ReportWritesTheBuildOfTheNamedFieldsAndFilter) {
    const ToolRun run =
        runTool({u"report"_s, path(u"catalog.dvd"_s), path(u"out.xml"_s), u"--filter"_s,
                 u"Genre= Drama"_s, u"--fields"_s, u"dvd rating,DVD,Year Published"_s});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // A successful report run prints nothing on standard output.
    EXPECT_TRUE(run.out.isEmpty());
    const DataSet report = readDataSetXml(path(u"out.xml"_s));
    EXPECT_EQ(report.name(), u"NewDataSet"_s);
    EXPECT_EQ(report.table(0).name(), u"Table1"_s);
    EXPECT_EQ(report.table(0).columnNames(),
              QStringList({u"DVD Rating"_s, u"DVD"_s, u"Year Published"_s}));
    EXPECT_EQ(column(report.table(0), 1), QStringList({u"alien"_s, u"Alien"_s}));
    // "alien" has no review row, so its rating is a single space, while "Alien" gets 5.
    EXPECT_EQ(column(report.table(0), 0), QStringList({u" "_s, u"5"_s}));
}

TEST_F(ReportTool, FailedBuildsAndBadInputWriteNothing) {
    struct Case {
        QStringList args;
        int status;
        QString message;
    };
    const QString catalog = path(u"catalog.dvd"_s);
    const QString missing = path(u"missing.dvd"_s);
    const QString out = path(u"out.xml"_s);
    // A saved report is a data-set file too, but no catalog.
    const QString report = path(u"report.xml"_s);
    DataSet saved(u"NewDataSet"_s);
    saved.addTable(u"Table1"_s).addColumn(u"DVD"_s);
    writeDataSetXml(saved, report);
    // The message quotes the file's path.
    const QString notACatalog = u'"' + report + u"\" is not a catalog"_s;
    const QList<Case> cases = {
        {{u"report"_s, catalog, out, u"--fields"_s, u"DVD Rating"_s},
         1,
         u"No Report could be generated.\n"_s},
        {{u"report"_s, catalog, out, u"--fields"_s, u"DVD,Colour"_s}, 1, u"\"Colour\""_s},
        {{u"report"_s, missing, out, u"--fields"_s, u"DVD"_s}, 1, missing},
        {{u"loans"_s, missing, out}, 1, missing},
        {{u"count"_s, missing, u"All"_s}, 1, missing},
        {{u"report"_s, report, out, u"--fields"_s, u"DVD"_s}, 1, notACatalog},
        {{u"loans"_s, report, out}, 1, notACatalog},
        {{u"count"_s, report, u"All"_s}, 1, notACatalog},
        {{u"report"_s, catalog, out}, 2, u"report CATALOG"_s},
        {{u"loans"_s, catalog, out, u"--all"_s}, 2, u"loans CATALOG"_s},
    };
    // Whether a case is a failed build or a catalog that cannot be read (status 1), or missing
    // arguments (status 2, with the subcommand's usage on standard error), out.xml must never be
    // written.
    for (const Case& c : cases) {
        const ToolRun run = runTool(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.join(u' ').toStdString();
        EXPECT_TRUE(run.err.contains(c.message)) << run.err.toStdString();
        EXPECT_FALSE(QFile::exists(out)) << c.args.join(u' ').toStdString();
    }
}

TEST_F(ReportTool, LoansWritesOpenLoansOrWithHistoryEveryLoan) {
    struct Case {
        QStringList options;
        QStringList names, items;
    };
    // Without options, only Max's open loan is listed, with Heat as its Item in column 6. With
    // --history, Amy's returned loan is listed too, and because ID "none" matches no record, its
    // Item stays unset.
    const QList<Case> cases = {
        {{}, {u"Max"_s}, {u"Heat"_s}},
        {{u"--history"_s}, {u"Amy"_s, u"Max"_s}, {u"<unset>"_s, u"Heat"_s}},
    };
    for (const Case& c : cases) {
        const QString out = path(u"loans.xml"_s);
        const ToolRun run =
            runTool(QStringList{u"loans"_s, path(u"catalog.dvd"_s), out} + c.options);
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        const DataTable report = readDataSetXml(out).table(0);
        EXPECT_EQ(column(report, 0), c.names);
        EXPECT_EQ(column(report, 6), c.items);
    }
}

TEST_F(ReportTool, CountPrintsTheNumberAloneOrNamesAnUnknownField) {
    struct Case {
        QStringList args;
        QString out;
    };
    // The value is trimmed and upper-cased and then compared in full. "  DRAMA " matches " drama "
    // and "DRAMA" but not "Drama Noir". "Year" means Year Released, where "1999" also matches "
    // 1999". A missing value counts the records whose Studio is empty, which here is all four.
    const QList<Case> cases = {
        {{u"Genre"_s, u"  DRAMA "_s}, u"2\n"_s},
        {{u"Select"_s, u"ignored"_s}, u"4\n"_s},
        {{u"Studio"_s}, u"4\n"_s}, // no value: the empty text
        {{u"Year"_s, u"1999"_s}, u"3\n"_s},
    };
    for (const Case& c : cases) {
        const ToolRun run = runTool(QStringList{u"count"_s, path(u"catalog.dvd"_s)} + c.args);
        EXPECT_EQ(run.status, 0) << run.err.toStdString();
        // The count is printed on its own followed by a newline, not in the window's sentence.
        EXPECT_EQ(run.out, c.out) << c.args.join(u' ').toStdString();
    }
    // An unknown field exits with status 1, prints nothing on standard output and quotes the field
    // on standard error.
    const ToolRun unknown = runTool({u"count"_s, path(u"catalog.dvd"_s), u"Colour"_s, u"red"_s});
    EXPECT_EQ(unknown.status, 1);
    EXPECT_TRUE(unknown.out.isEmpty());
    EXPECT_TRUE(unknown.err.contains(u"\"Colour\""_s)) << unknown.err.toStdString();
}
