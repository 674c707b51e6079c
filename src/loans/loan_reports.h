// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The loan reports: every loan row, only the open ones, or the overdue ones, each with the
// title of the lent disc, as a report set of text columns.

#include "catalog/data_set.h"

#include <QDate>
#include <QHash>
#include <QLocale>
#include <QSet>
#include <QStringList>

namespace loans {

enum class LoanReport {
    Outstanding, // the open loans: "Returned" is exactly "Still Out"
    History,     // every loan row
};

// "Name", "Address", "City", "State", "Zip", "ID", "Item", "Loaned Date", "Returned".
const QStringList& loanReportColumns();
// What the history adds once the catalog keeps loan terms: "Due Date" and "Late".
const QStringList& loanTermsReportColumns();
// "Name", "Address", "City", "State", "Zip", "ID", "Item", "Loaned Date", "Due Date",
// "Days Late", "Note".
const QStringList& overdueReportColumns();

// A new report set (default set and table names) with one row per listed loan in the order
// of "Loaned to". "Item" is the "DVD" of the first record in "Books" whose "ID" is exactly the
// loan's, and stays unset when no record has it. When the catalog has a "Loan Terms" table,
// the history adds each loan's due date and how late it came back ("returned 3 days late",
// the return stamp read in `locale`) or, still out, how late it is on `today`.
catalog::DataSet buildLoanReport(const catalog::DataSet& catalog, LoanReport which,
                                 QDate today = QDate(), const QLocale& locale = QLocale());

// The loans overdue on `today` (see overdueLoans), the latest first, with their title, due
// date, days late and note.
catalog::DataSet buildOverdueReport(const catalog::DataSet& catalog, QDate today);

// The title of the first record, in table order, holding each of `ids` (exact text).
QHash<QString, QString> firstTitles(const catalog::DataTable& books, QSet<QString> ids);

} // namespace loans
