// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Whether a table's rows stand in order by one column under one collation, kept up to date:
// from keepOrder on, the table's row watcher counts the neighbouring rows out of that order,
// and each change compares only the rows it puts side by side (a removal from rows in order,
// none), so the keyed look-ups can halve their search while the count is nil without ever
// checking the whole table. The count travels with copies of the table, as undo restores
// them, but is no part of the table's value.

#include "catalog/culture_collation.h"
#include "catalog/data_table.h"

#include <optional>

namespace catalog {

// Starts the count; one pass over the rows unless it is kept for that order already.
void keepOrder(const DataTable& table, qsizetype column, const CultureCollation& collation);
// The same for rows the caller vouches stand in that order, as a merge in key order leaves
// them: no pass.
void keepOrderOfSortedRows(DataTable& table, qsizetype column, const CultureCollation& collation);
void forgetOrder(const DataTable& table);
// Whether the rows stand in that order, if the table keeps count of it, else nothing.
std::optional<bool> knownInOrder(const DataTable& table, qsizetype column,
                                 const CultureCollation& collation);

} // namespace catalog
