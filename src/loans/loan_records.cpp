// SPDX-License-Identifier: GPL-3.0-or-later
#include "loans/loan_records.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_dates.h"

#include <functional>

using namespace Qt::StringLiterals;

namespace loans {

namespace {

// Walks "Loaned to" in table order and returns the index of the first row whose "Returned" is
// exactly "Still Out" and whose "ID" the predicate accepts. The predicate is the only difference
// between Return, which compares under the culture collation, and Status, which compares exact
// text.
qsizetype firstOpenLoan(const catalog::DataTable& loans,
                        const std::function<bool(QStringView)>& idMatches) {
    // An empty table answers -1 before its "ID" and "Returned" columns are looked up.
    if (loans.rowCount() == 0)
        return -1;
    const qsizetype idColumn = loans.column(u"ID");
    const qsizetype returned = loans.column(u"Returned");
    for (qsizetype i = 0; i < loans.rowCount(); ++i) {
        const catalog::DataRow& loan = loans.row(i);
        if (loan.view(returned) == catalog::kStillOut && idMatches(loan.view(idColumn)))
            return i;
    }
    return -1;
}

} // namespace

qsizetype loanToReturn(const catalog::DataTable& loans, QStringView id,
                       const catalog::CultureCollation& collation) {
    return firstOpenLoan(loans, [&](QStringView loanId) { return collation.equal(loanId, id); });
}

bool returnLoan(catalog::DataTable& loans, QStringView id, const QString& stamp,
                const catalog::CultureCollation& collation) {
    const qsizetype loan = loanToReturn(loans, id, collation);
    if (loan < 0)
        return false;
    loans.setText(loan, loans.column(u"Returned"), stamp);
    return true;
}

bool hasOwnId(const catalog::DataTable& books, qsizetype record,
              const catalog::CultureCollation& collation) {
    const qsizetype column = books.column(u"ID");
    const QStringView id = books.row(record).view(column);
    // An empty "ID" never counts as its own, even when it is the only one.
    if (id.isEmpty())
        return false;
    const auto sameId = [&](QStringView other) {
        return collation.equal(other, id);
    };
    // The first search starts at row 0, and a second search starts past `record` only when the
    // first one found `record` itself. For example, with "A" in rows 0 and 2, record 2 finds row 0
    // and record 0 goes on to find row 2, so neither has an ID of its own.
    qsizetype other = books.findInColumn(column, 0, sameId);
    if (other == record)
        other = books.findInColumn(column, record + 1, sameId);
    return other < 0;
}

qsizetype openLoanOf(const catalog::DataTable& loans, QStringView id) {
    // Uses plain QStringView equality, so "a1" and "A1" are different discs here even where
    // Return's collation treats them as equal.
    return firstOpenLoan(loans, [&](QStringView loanId) { return loanId == id; });
}

StatusMessage loanStatus(const catalog::DataTable& loans, QStringView id) {
    const qsizetype loan = openLoanOf(loans, id);
    // No open loan, whether from an empty table, an unknown ID or only returned loans, all read as
    // the disc being in the library.
    if (loan < 0)
        return {u"That cd is in your library"_s, u"CD Available"_s};
    return {loans.text(loan, loans.column(u"Name")) + u" has borrowed that cd"_s, u"CD on Loan"_s};
}

QString loanTimeText(const QDateTime& moment, const QLocale& locale) {
    return catalog::dateTimeText(moment, locale);
}

} // namespace loans
