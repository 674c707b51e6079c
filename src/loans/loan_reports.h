// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The two loan reports: every loan row, or only the open ones, each with the title of the
// lent disc, as a report set of nine text columns.

#include "catalog/data_set.h"

#include <QStringList>

namespace loans {

enum class LoanReport {
    Outstanding, // the open loans: "Returned" is exactly "Still Out"
    History,     // every loan row
};

// "Name", "Address", "City", "State", "Zip", "ID", "Item", "Loaned Date", "Returned".
const QStringList& loanReportColumns();

// A new report set (default set and table names) with one row per listed loan in the order
// of "Loaned to". "Item" is the "DVD" of the first record in "Books" whose "ID" is exactly the
// loan's, and stays unset when no record has it.
catalog::DataSet buildLoanReport(const catalog::DataSet& catalog, LoanReport which);

} // namespace loans
