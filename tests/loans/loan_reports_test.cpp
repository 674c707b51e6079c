// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_reports.h"

#include "catalog/dataset_xml.h"
#include "loan_test_catalog.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace loans;
using namespace loans_test;
using namespace Qt::StringLiterals;

namespace {

// Name, ID, Item (or <unset>) and Returned of every report row.
QStringList summary(const DataTable& table) {
    QStringList out;
    for (const DataRow& row : table.rows())
        out.append(row.text(0) + u'|' + row.text(5) + u'|' +
                   (row.isSet(6) ? row.text(6) : u"<unset>"_s) + u'|' + row.text(8));
    return out;
}

// Records whose IDs clash or differ only in case, and loans in every state.
DataSet loanCatalog() {
    DataSet set = newCatalog();
    addRecord(set, u"Alien"_s, u"A1"_s);
    addRecord(set, u"Brazil"_s, u"A1"_s); // same ID, later in "Books": never the Item
    addRecord(set, u"Casablanca"_s, u"c3"_s);
    addLoan(set, u"Zoe"_s, u"A1"_s);
    addLoan(set, u"Mel"_s, u"C3"_s); // differs in case only: no Item
    addLoan(set, u"Ann"_s, u"X9"_s); // no record at all
    addLoan(set, u"Bob"_s, u"c3"_s);
    set.table(kLoanedTo).setText(1, LoanReturned, u"2/3/26 9:00:00 AM"_s); // Bob came back
    return set;
}

} // namespace

TEST(LoanReports, HistoryListsEveryLoanByNameWithTheFirstRecordsTitle) {
    const DataSet report = buildLoanReport(loanCatalog(), LoanReport::History);
    EXPECT_EQ(report.name(), u"NewDataSet"_s);
    const DataTable& table = report.table(0);
    EXPECT_EQ(table.name(), u"Table1"_s);
    EXPECT_EQ(table.columnNames(), loanReportColumns());
    EXPECT_EQ(summary(table),
              QStringList({u"Ann|X9|<unset>|Still Out"_s, u"Bob|c3|Casablanca|2/3/26 9:00:00 AM"_s,
                           u"Mel|C3|<unset>|Still Out"_s, u"Zoe|A1|Alien|Still Out"_s}));
    const DataRow& ann = table.row(0);
    EXPECT_EQ(
        (QStringList{ann.text(1), ann.text(2), ann.text(3), ann.text(4), ann.text(7)}),
        QStringList({u"1 Elm Road"_s, u"Town"_s, u"ST"_s, u"12345"_s, u"1/2/26 3:04:05 PM"_s}));
}

TEST(LoanReports, OutstandingListsOnlyLoansStillOutExactly) {
    DataSet catalog = loanCatalog();
    // Anything but "Still Out" to the letter counts as returned.
    catalog.table(kLoanedTo).setText(2, LoanReturned, u"still out"_s); // Mel
    EXPECT_EQ(summary(buildLoanReport(catalog, LoanReport::Outstanding).table(0)),
              QStringList({u"Ann|X9|<unset>|Still Out"_s, u"Zoe|A1|Alien|Still Out"_s}));
}

TEST(LoanReports, NoLoansGiveNineColumnsAndNoRows) {
    for (const LoanReport which : {LoanReport::Outstanding, LoanReport::History}) {
        const DataSet report = buildLoanReport(newCatalog(), which);
        EXPECT_EQ(report.table(0).columnNames().size(), 9);
        EXPECT_EQ(report.table(0).rowCount(), 0);
    }
}

TEST(LoanReports, UnsetItemStaysUnsetThroughAReportFile) {
    const DataSet report = buildLoanReport(loanCatalog(), LoanReport::History);
    QTemporaryDir dir;
    const QString path = dir.filePath(u"loans.xml"_s);
    writeDataSetXml(report, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Two titles found, two loans without one: only two Item elements.
    EXPECT_EQ(file.readAll().count("<Item>"), 2);
    const DataSet loaded = readDataSetXml(path);
    EXPECT_EQ(loaded, report);
    EXPECT_FALSE(loaded.table(0).row(0).isSet(6));
}
