// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report designer's build: a report set of chosen catalog columns, one row per DVD
// record that passes the optional filter, plus the two rating look-ups.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "reports/field_match.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <stdexcept>

namespace reports {

// Any failure of a build. The designer shows what() as it is and keeps the previous report.
class ReportError : public std::runtime_error {
public:
    ReportError() : std::runtime_error("No Report could be generated.") {}
};

// The 22 fields of the available-fields list, in its (alphabetical) order.
const QStringList& availableFields();
// The 16 items of the filter field, in order.
const QStringList& filterFields();

// "Use Filter": the filter field's text as typed and the value to compare with.
struct ReportFilter {
    QString field;
    QString value;
};

// Builds the report of `chosenFields` (each one of availableFields(), in column order).
// Throws UnknownFieldError for a field not offered and ReportError for every failure of the
// build itself: the filter field naming no "Books" column while there are records, "DVD
// Rating" without "DVD" while "Rating" has rows, "Store Rating" without "Store" while
// "Store" has rows, a field chosen twice or a catalog without the tables the build reads.
catalog::DataSet buildReport(const catalog::DataSet& catalog, const QStringList& chosenFields,
                             const std::optional<ReportFilter>& filter,
                             const catalog::CultureCollation& collation);

} // namespace reports
