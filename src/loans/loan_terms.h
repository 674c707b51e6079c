// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a loan may carry besides who and when: a due date and a note, kept in a table of their
// own, "Loan Terms", after the catalog's five. A row names its loan by the three values that
// tell loans apart in "Loaned to" ("Name", "ID", "Loaned Date"), exactly as they stand there.
// The table is made only when the first due date or note is stored, so a catalog that never
// uses it keeps its five tables, byte for byte; a row that names no loan is kept as it is and
// otherwise ignored.

#include "catalog/data_set.h"

#include <QDate>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace loans {

inline constexpr QStringView kLoanTerms = u"Loan Terms";

// "Name", "ID", "Loaned Date", "Due Date", "Note".
const QStringList& loanTermsColumns();

// A due date as the table keeps it: yyyy-MM-dd, which reads the same in every culture. Any
// other text (another form, a day that does not exist) is no date.
std::optional<QDate> isoDate(QStringView text);
QString isoDateText(QDate date);

struct LoanTerms {
    QString due; // as stored; may be a text that is no date
    QString note;
    bool isEmpty() const { return due.isEmpty() && note.isEmpty(); }
    std::optional<QDate> dueDate() const { return isoDate(due); }
};

// The terms of every loan row of "Loaned to", by row; nothing for a loan without terms. Where
// two terms rows name one loan, the later one counts.
QList<std::optional<LoanTerms>> termsOfLoans(const catalog::DataSet& catalog);

// The values that name a loan: its "Name", "ID" and "Loaned Date".
struct LoanKey {
    QString name, id, loanedDate;
};
LoanKey loanKeyOf(const catalog::DataTable& loans, qsizetype loan);

// Stores the terms of the loan `key` names: over its terms row when it has one, else in a new
// row at the end, making the table first. Empty terms for a loan that has none store nothing.
// The loan itself may be stored before or after.
void storeLoanTerms(catalog::DataSet& catalog, const LoanKey& key, const LoanTerms& terms);

struct OverdueLoan {
    qsizetype loan = -1; // row of "Loaned to"
    QDate due;
    qint64 daysLate = 0;
    QString note;
};
// The open loans whose due date lies before `today`, the latest first (then in table order).
// A loan due today is not late; a due date that is no date is never late.
QList<OverdueLoan> overdueLoans(const catalog::DataSet& catalog, QDate today);
// Whether a row of the catalog's "Loaned to" is one of its overdue loans on `today`: a test
// made once, for counting, that compares the row's name, ID and loan date. No test (an empty
// function) for a catalog that keeps no due dates, where nothing can be overdue.
std::function<bool(const catalog::DataRow& loan)> overdueTest(const catalog::DataSet& catalog,
                                                              QDate today);

// "3 DVDs are overdue — Jonas Petersen, Zoë Müller-Lüdenscheidt": how many, and who has them,
// latest first, each name once; empty when nothing is overdue.
QString overdueSummary(const catalog::DataSet& catalog, const QList<OverdueLoan>& overdue);

// What Status adds for a loan's due date: "Due back 2024-03-20.", "Due back 2024-03-01: 8 days
// late." or, for a text that is no date, that text as it stands; empty without one.
QString dueSentence(const std::optional<LoanTerms>& terms, QDate today);

// "1 day", "8 days".
QString dayCount(qint64 days);

// An earlier borrower and the address of their latest loan.
struct Borrower {
    QString name, address, city, state, zip;
};
// Every borrower of "Loaned to" once, newest loan first; loans whose stamp does not read back
// in `locale` (see catalog::dateTimeFromText) come after those that do, in table order.
QList<Borrower> earlierBorrowers(const catalog::DataTable& loans,
                                 const QLocale& locale = QLocale());

} // namespace loans
