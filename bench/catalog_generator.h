// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Catalogs of realistic shape for measuring: every table filled, field lengths like a real
// collection's, the same catalog for the same size and seed.

#include "catalog/data_set.h"

#include <QStringList>

namespace bench {

// The 23 texts of one record; `index` picks the values, `seed` the sequence.
QStringList bookTexts(qsizetype index, unsigned seed = 1);

// A catalog of `records` books in title order, with studios, stores, reviews and loans.
catalog::DataSet makeCatalog(qsizetype records, unsigned seed = 1);

// makeCatalog(records), made once per size and kept for the rest of the run.
const catalog::DataSet& generatedCatalog(qsizetype records);

} // namespace bench
