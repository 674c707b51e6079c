// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A plain-text listing of a data set, one line per row, for scripts and for comparing files:
//   # DATASET <name>
//   # TABLE <name>            (for every table in order)
//   <column names, tab-separated>
//   <one line per row, cells tab-separated>
// In names and cells a backslash is \\, a tab \t, a line feed \n, a carriage return \r; an
// unset cell is \N, and a cell's leading # is \#.

#include "catalog/data_set.h"

#include <functional>

namespace catalog {

// Hands the listing to `sink` in pieces of a few ten thousand characters, so that a table of
// any size, or a cell of any length, is never held whole a second time.
void dumpDataSet(const DataSet& set, const std::function<void(QStringView)>& sink);
// The whole listing at once, for small sets and tests.
QString dumpDataSet(const DataSet& set);

} // namespace catalog
