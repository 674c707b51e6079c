// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_records.h"

#include "loan_test_catalog.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace catalog;
using namespace loans;
using namespace loans_test;
using namespace Qt::StringLiterals;

namespace {

// Builds one "Name=Returned" text per loan row in table order; the tests expect names in
// alphabetical order (Amy, Max, Zoe) although the loans were added as Zoe, Max, Amy.
QStringList returnedColumn(const DataSet& set) {
    QStringList out;
    for (const DataRow& row : set.table(kLoanedTo).rows())
        out.append(row.text(LoanName) + u'=' + row.text(LoanReturned));
    return out;
}

} // namespace

// Zoe lends D1 before Max, yet status names Max, who comes first in table order; each return
// closes the first open row, Max then Zoe, and a third return finds nothing.
TEST(LoanRecords, TwoOpenLoansOfOneDiscStatusNamesTheFirstReturnClosesOneAtATime) {
    DataSet set = newCatalog();
    addLoan(set, u"Zoe"_s, u"D1"_s);
    addLoan(set, u"Max"_s, u"D1"_s);
    addLoan(set, u"Amy"_s, u"D2"_s);
    DataTable& loans = set.table(kLoanedTo);

    EXPECT_EQ(loanStatus(loans, u"D1").text, u"Max has borrowed that cd"_s);
    EXPECT_EQ(loanStatus(loans, u"D1").caption, u"CD on Loan"_s);

    // The return time "t1" replaces "Still Out" in Max's row only.
    EXPECT_TRUE(returnLoan(loans, u"D1", u"t1"_s, collation()));
    EXPECT_EQ(returnedColumn(set),
              QStringList({u"Amy=Still Out"_s, u"Max=t1"_s, u"Zoe=Still Out"_s}));
    // The returned loan no longer counts; the later open one does.
    EXPECT_EQ(loanStatus(loans, u"D1").text, u"Zoe has borrowed that cd"_s);

    EXPECT_TRUE(returnLoan(loans, u"D1", u"t2"_s, collation()));
    // Both D1 loans are closed, so this return finds no open loan and returns false.
    EXPECT_FALSE(returnLoan(loans, u"D1", u"t3"_s, collation()));
    EXPECT_EQ(returnedColumn(set), QStringList({u"Amy=Still Out"_s, u"Max=t1"_s, u"Zoe=t2"_s}));
    EXPECT_EQ(loanStatus(loans, u"D1").text, u"That cd is in your library"_s);
    EXPECT_EQ(loanStatus(loans, u"D1").caption, u"CD Available"_s);
}

// Both discs lent to one name stay out on record; the same disc lent again replaces its loan.
TEST(LoanRecords, LendingTwoDiscsToOneNameKeepsBothLoans) {
    // Two rows for Max show that loans are told apart by disc as well as by name.
    DataSet set = newCatalog();
    addLoan(set, u"Max"_s, u"D1"_s);
    addLoan(set, u"Max"_s, u"D2"_s);
    const DataTable& loans = set.table(kLoanedTo);
    ASSERT_EQ(loans.rowCount(), 2);
    EXPECT_GE(openLoanOf(loans, u"D1"), 0);
    EXPECT_GE(openLoanOf(loans, u"D2"), 0);
    EXPECT_EQ(loanStatus(loans, u"D1").text, u"Max has borrowed that cd"_s);

    // The same name and disc again leaves two rows, so the earlier loan row is replaced rather
    // than a third row added.
    addLoan(set, u"Max"_s, u"D2"_s);
    EXPECT_EQ(loans.rowCount(), 2);
}

// Return compares IDs under the culture, Status to the letter: they part only for IDs the
// collation calls equal although their characters differ (here é composed or decomposed).
TEST(LoanRecords, ReturnUsesTheCulturesEqualityStatusTheExactOne) {
    struct Case {
        QString loanId, recordId;
        bool statusFinds, returnFinds;
    };
    // Only the composed and decomposed é case splits the two lookups: status fails and return
    // succeeds; case and a trailing space defeat both.
    const QList<Case> cases = {
        {u"Caf\u00e9"_s, u"Caf\u00e9"_s, true, true},
        {u"Caf\u00e9"_s, u"Cafe\u0301"_s, false, true},
        {u"cafe"_s, u"CAFE"_s, false, false}, // the collation minds case too
        {u"D1"_s, u"D1 "_s, false, false},
    };
    for (const Case& c : cases) {
        DataSet set = newCatalog();
        addLoan(set, u"Max"_s, c.loanId);
        DataTable& loans = set.table(kLoanedTo);
        EXPECT_EQ(loanStatus(loans, c.recordId).caption,
                  c.statusFinds ? u"CD on Loan"_s : u"CD Available"_s)
            << c.recordId.toStdString();
        // The record ID is printed on failure so the failing case can be told apart.
        EXPECT_EQ(returnLoan(loans, c.recordId, u"back"_s, collation()), c.returnFinds)
            << c.recordId.toStdString();
    }
}

TEST(LoanRecords, EmptyLoanTableIsAvailableAndReturnsNothing) {
    DataSet set = newCatalog();
    // An empty ID in an empty table reads as available and returns nothing.
    EXPECT_EQ(loanStatus(set.table(kLoanedTo), u"").caption, u"CD Available"_s);
    EXPECT_FALSE(returnLoan(set.table(kLoanedTo), u"", u"back"_s, collation()));
}

TEST(LoanRecords, TimeTextIsShortDateWithCenturyAndLongTimeWithoutZone) {
    // The fixed moment has its own zone, so the text does not depend on the machine running the
    // test.
    const QDateTime moment(QDate(2026, 3, 14), QTime(15, 4, 5),
                           QTimeZone(u"Europe/Berlin"_s.toUtf8()));
    struct Case {
        QString locale, text;
    };
    // Each expected text keeps the year 2026 in four digits and drops any zone from the long time
    // format.
    const QList<Case> cases = {
        {u"en_US"_s, u"3/14/2026 3:04:05 PM"_s},
        {u"de_DE"_s, u"14.03.2026 15:04:05"_s},
        {u"ca_ES"_s, u"14/3/2026 15:04:05"_s},            // zone in brackets: "H:mm:ss (t)"
        {u"zh_HK"_s, u"14/3/2026 \u4e0b\u53483:04:05"_s}, // zone first: "t APh:mm:ss"
    };
    for (const Case& c : cases)
        EXPECT_EQ(loanTimeText(moment, QLocale(c.locale)), c.text) << c.locale.toStdString();
}
