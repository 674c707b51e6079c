// SPDX-License-Identifier: GPL-3.0-or-later
// Due dates and notes of loans: where they are kept, which loans are overdue on a given day,
// the reports and the borrower book built on them.

#include "loans/loan_terms.h"

#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"
#include "loan_test_catalog.h"
#include "loans/loan_records.h"
#include "loans/loan_reports.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace catalog;
using namespace loans;
using namespace loans_test;
using namespace Qt::StringLiterals;

namespace {

const QDate kToday(2024, 3, 9);
const QLocale kUs(u"en_US"_s);

QString stamp(QDate day) {
    return loanTimeText(QDateTime(day, QTime(10, 0)), kUs);
}

qsizetype loanRow(const DataSet& set, const QString& name, const QString& id) {
    const DataTable& loans = set.table(kLoanedTo);
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        if (loans.text(i, LoanName) == name && loans.text(i, LoanId) == id)
            return i;
    }
    return -1;
}

// Lends `id` to `name` on `loaned` with the due date `due` (a text, maybe no date).
void lend(DataSet& set, const QString& name, const QString& id, QDate loaned, const QString& due,
          const QString& note = {}) {
    addLoan(set, name, id, stamp(loaned));
    storeLoanTerms(set, {name, id, stamp(loaned)}, {due, note});
}

// Three discs; loans due before, on and after kToday, one returned late, one without terms.
DataSet termsCatalog() {
    DataSet set = newCatalog();
    addRecord(set, u"Alien"_s, u"A1"_s);
    addRecord(set, u"Brazil"_s, u"B2"_s);
    addRecord(set, u"Casablanca"_s, u"C3"_s);
    lend(set, u"Jonas Petersen"_s, u"A1"_s, QDate(2024, 2, 1), u"2024-03-01"_s, u"gift box"_s);
    lend(set, u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s, u"B2"_s, QDate(2024, 2, 20),
         u"2024-03-08"_s);
    lend(set, u"Ann"_s, u"C3"_s, QDate(2024, 3, 1), u"2024-03-09"_s);  // due today
    lend(set, u"Bob"_s, u"A1"_s, QDate(2024, 3, 2), u"2024-03-30"_s);  // not yet due
    lend(set, u"Cleo"_s, u"C3"_s, QDate(2024, 1, 2), u"2024-01-10"_s); // came back late
    lend(set, u"Dan"_s, u"B2"_s, QDate(2024, 1, 2), u"next Friday"_s); // no date
    addLoan(set, u"Eve"_s, u"C3"_s, stamp(QDate(2023, 12, 1)));        // no terms
    set.table(kLoanedTo).setText(loanRow(set, u"Cleo"_s, u"C3"_s), LoanReturned,
                                 stamp(QDate(2024, 1, 13)));
    return set;
}

QStringList overdueNames(const DataSet& set, QDate today) {
    QStringList names;
    for (const OverdueLoan& late : overdueLoans(set, today))
        names.append(set.table(kLoanedTo).text(late.loan, LoanName) + u' ' +
                     QString::number(late.daysLate));
    return names;
}

} // namespace

TEST(LoanTerms, IsoDatesOnly) {
    const struct {
        QString text;
        QDate date;
    } cases[] = {
        {u"2024-03-09"_s, QDate(2024, 3, 9)}, {u"2024-02-29"_s, QDate(2024, 2, 29)},
        {u"2023-02-29"_s, QDate()},           {u"2024-3-9"_s, QDate()},
        {u"09.03.2024"_s, QDate()},           {u"2024-03-09 "_s, QDate()},
        {u"2024-13-01"_s, QDate()},           {u""_s, QDate()},
        {u"2024\u201303\u201309"_s, QDate()}, {u"\u0662024-03-09"_s, QDate()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoDate(c.text).value_or(QDate()), c.date) << c.text.toStdString();
    EXPECT_EQ(isoDateText(QDate(987, 6, 5)), u"0987-06-05"_s);
}

// Before, on and after the day: only an open loan whose valid due date has passed is late.
TEST(LoanTerms, OverdueOnAGivenDay) {
    const DataSet set = termsCatalog();
    const struct {
        QDate today;
        QStringList overdue;
        QString summary;
    } cases[] = {
        {QDate(2024, 3, 1), {}, {}},
        {QDate(2024, 3, 2), {u"Jonas Petersen 1"_s}, u"1 DVD is overdue \u2014 Jonas Petersen"_s},
        {kToday,
         {u"Jonas Petersen 8"_s, u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt 1"_s},
         u"2 DVDs are overdue \u2014 Jonas Petersen, Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s},
        {QDate(2024, 3, 31),
         {u"Jonas Petersen 30"_s, u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt 23"_s, u"Ann 22"_s,
          u"Bob 1"_s},
         u"4 DVDs are overdue \u2014 Jonas Petersen, Zo\u00eb M\u00fcller-L\u00fcdenscheidt, "
         u"Ann, Bob"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(overdueNames(set, c.today), c.overdue);
        EXPECT_EQ(overdueSummary(set, overdueLoans(set, c.today)), c.summary);
    }
    // One borrower with two late discs is named once.
    DataSet two = set;
    lend(two, u"Jonas Petersen"_s, u"C3"_s, QDate(2024, 2, 1), u"2024-03-05"_s);
    EXPECT_EQ(
        overdueSummary(two, overdueLoans(two, kToday)),
        u"3 DVDs are overdue \u2014 Jonas Petersen, Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s);
}

// The statistics count overdue loans with the test made once: the same loans as the list, and
// no test at all for a catalog that keeps no due dates.
TEST(LoanTerms, OverdueTestAgreesWithTheList) {
    const DataSet set = termsCatalog();
    for (const QDate today : {QDate(2024, 3, 1), kToday, QDate(2024, 3, 31)}) {
        const auto isOverdue = overdueTest(set, today);
        ASSERT_TRUE(isOverdue);
        qsizetype counted = 0;
        for (const DataRow& loan : set.table(kLoanedTo).rows())
            counted += isOverdue(loan) ? 1 : 0;
        EXPECT_EQ(counted, overdueLoans(set, today).size()) << today.day();
    }
    DataSet untermed = newCatalog();
    addRecord(untermed, u"Alien"_s, u"A1"_s);
    addLoan(untermed, u"Ann"_s, u"A1"_s, stamp(QDate(2024, 1, 1)));
    EXPECT_FALSE(overdueTest(untermed, kToday));
}

TEST(LoanTerms, StatusSentences) {
    const struct {
        std::optional<LoanTerms> terms;
        QString sentence;
    } cases[] = {
        {std::nullopt, {}},
        {LoanTerms{{}, u"a note"_s}, {}},
        {LoanTerms{u"2024-03-20"_s, {}}, u"Due back 2024-03-20."_s},
        {LoanTerms{u"2024-03-09"_s, {}}, u"Due back 2024-03-09."_s},
        {LoanTerms{u"2024-03-08"_s, {}}, u"Due back 2024-03-08: 1 day late."_s},
        {LoanTerms{u"2024-03-01"_s, {}}, u"Due back 2024-03-01: 8 days late."_s},
        {LoanTerms{u"next Friday"_s, {}}, u"Due back: next Friday"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dueSentence(c.terms, kToday), c.sentence) << c.sentence.toStdString();
}

// A catalog that never stores terms keeps its five tables; empty terms make no table. Once
// made, the table is read back and written again as it was, rows of loans long gone included.
TEST(LoanTerms, TheTableRoundTripsAndIsMadeOnlyWhenUsed) {
    QTemporaryDir dir;
    const auto roundTrip = [&dir](const DataSet& set) {
        const QString path = dir.filePath(u"loans.dvd"_s);
        writeDataSetXml(set, path);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const DataSet read = readCatalogFile(path);
        EXPECT_EQ(dumpDataSet(read), dumpDataSet(set));
        EXPECT_EQ(dataSetXmlBytes(read), bytes);
        return read;
    };

    DataSet plain = newCatalog();
    addRecord(plain, u"Alien"_s, u"A1"_s);
    addLoan(plain, u"Ann"_s, u"A1"_s);
    const QByteArray before = dataSetXmlBytes(plain);
    storeLoanTerms(plain, loanKeyOf(plain.table(kLoanedTo), 0), {});
    EXPECT_EQ(plain.tableCount(), 5);
    EXPECT_EQ(dataSetXmlBytes(plain), before);
    roundTrip(plain);

    DataSet used = termsCatalog();
    ASSERT_EQ(used.tableCount(), 6);
    EXPECT_EQ(used.table(5).name(), u"Loan Terms"_s);
    EXPECT_EQ(used.table(5).columnNames(), loanTermsColumns());
    // Eve's loan is lent again: her old terms row names no loan any more.
    storeLoanTerms(used, loanKeyOf(used.table(kLoanedTo), loanRow(used, u"Eve"_s, u"C3"_s)),
                   {u"2024-01-01"_s, u"old"_s});
    addLoan(used, u"Eve"_s, u"C3"_s, stamp(QDate(2024, 3, 3)));
    const DataTable termsBefore = used.table(kLoanTerms);
    const DataSet read = roundTrip(used);
    EXPECT_EQ(read.table(kLoanTerms), termsBefore);
    EXPECT_FALSE(termsOfLoans(read)[loanRow(read, u"Eve"_s, u"C3"_s)]);
    EXPECT_EQ(overdueNames(read, kToday), overdueNames(termsCatalog(), kToday));

    // Storing over a loan's terms changes its row and no other.
    DataSet changed = read;
    const qsizetype ann = loanRow(changed, u"Ann"_s, u"C3"_s);
    storeLoanTerms(changed, loanKeyOf(changed.table(kLoanedTo), ann),
                   {u"2024-03-05"_s, u"call first"_s});
    EXPECT_EQ(changed.table(kLoanTerms).rowCount(), termsBefore.rowCount());
    EXPECT_EQ(termsOfLoans(changed)[ann]->note, u"call first"_s);
    EXPECT_EQ(overdueNames(changed, kToday).size(), 3);
}

TEST(LoanTerms, OverdueReportListsTheLatestFirst) {
    const DataSet report = buildOverdueReport(termsCatalog(), kToday);
    const DataTable& table = report.table(0);
    EXPECT_EQ(table.columnNames(), overdueReportColumns());
    ASSERT_EQ(table.rowCount(), 2);
    const auto cells = [&table](qsizetype row) {
        QStringList texts;
        for (const QString& column : {u"Name"_s, u"Item"_s, u"ID"_s, u"Due Date"_s, u"Days Late"_s,
                                      u"Note"_s, u"Address"_s})
            texts.append(table.text(row, column));
        return texts;
    };
    EXPECT_EQ(cells(0), (QStringList{u"Jonas Petersen"_s, u"Alien"_s, u"A1"_s, u"2024-03-01"_s,
                                     u"8"_s, u"gift box"_s, u"1 Elm Road"_s}));
    EXPECT_EQ(cells(1)[0], u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt"_s);
    EXPECT_EQ(buildOverdueReport(newCatalog(), kToday).table(0).rowCount(), 0);
}

// The history gains the due date and how late a loan came back once the catalog keeps terms.
TEST(LoanTerms, HistoryTellsHowLateEachLoanWas) {
    const DataSet report = buildLoanReport(termsCatalog(), LoanReport::History, kToday, kUs);
    const DataTable& table = report.table(0);
    EXPECT_EQ(table.columnNames(), loanReportColumns() + loanTermsReportColumns());
    QStringList late;
    for (qsizetype row = 0; row < table.rowCount(); ++row)
        late.append(table.text(row, u"Name") + u'|' + table.text(row, u"Due Date") + u'|' +
                    table.text(row, u"Late"));
    EXPECT_EQ(late,
              (QStringList{u"Ann|2024-03-09|"_s, u"Bob|2024-03-30|"_s,
                           u"Cleo|2024-01-10|returned 3 days late"_s, u"Dan|next Friday|"_s,
                           u"Eve||"_s, u"Jonas Petersen|2024-03-01|8 days late"_s,
                           u"Zo\u00eb M\u00fcller-L\u00fcdenscheidt|2024-03-08|1 day late"_s}));
    // Without terms the history keeps its nine columns.
    DataSet plain = newCatalog();
    addLoan(plain, u"Ann"_s, u"A1"_s);
    EXPECT_EQ(buildLoanReport(plain, LoanReport::History, kToday).table(0).columnNames(),
              loanReportColumns());
}

TEST(LoanTerms, BorrowerBookNewestFirstWithTheLatestAddress) {
    DataSet set = newCatalog();
    const auto lendTo = [&set](const QString& name, const QString& id, QDate day,
                               const QString& address) {
        insertCatalogRow(set, CatalogTable::LoanedTo,
                         loanTexts(name, address, u"Town"_s, u"ST"_s, u"1"_s, id, stamp(day)),
                         collation());
    };
    lendTo(u"Ann"_s, u"A1"_s, QDate(2024, 1, 5), u"Old Street 1"_s);
    lendTo(u"Ann"_s, u"B2"_s, QDate(2024, 3, 5), u"New Street 2"_s);
    lendTo(u"Bob"_s, u"A1"_s, QDate(2024, 2, 5), u"Bob's Road"_s);
    lendTo(u"Cy"_s, u"A1"_s, QDate(2023, 2, 5), u"Cy Lane"_s);
    insertCatalogRow(set, CatalogTable::LoanedTo,
                     loanTexts(u"Abe"_s, u"?"_s, {}, {}, {}, u"C3"_s, u"some day"_s), collation());
    QStringList book;
    for (const Borrower& b : earlierBorrowers(set.table(kLoanedTo), kUs))
        book.append(b.name + u'|' + b.address);
    EXPECT_EQ(book, (QStringList{u"Ann|New Street 2"_s, u"Bob|Bob's Road"_s, u"Cy|Cy Lane"_s,
                                 u"Abe|?"_s}));
}
