// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The import of version-1 data: the earlier version kept its DVDs in the dBASE table dvd of
// its program folder, and each of its rows enters the catalog through the same four keyed
// insertions as a record stored by the entry form, in the same order: Books, Publishers,
// Store, Rating.
//
// The window runs it row by row (readVersion1Table, then storeVersion1Row with its own steps
// after each row) or in one call (importVersion1); either way the grid snapshot and the
// autosave write can be taken once at the end.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "import/dbase_table.h"

#include <functional>

namespace legacy {

// The version-1 table has at least this many fields; the import reads fields 0 to 10.
inline constexpr qsizetype kVersion1FieldCount = 11;

// The four insertions' texts for one version-1 row, each list in its table's column order.
struct Version1Record {
    QStringList book;      // 23 texts
    QStringList publisher; // 6 empty texts
    QStringList store;     // 3 texts
    QStringList rating;    // 3 texts
};

// Reads the table dvd of `folder` (the file name in any case). Throws dbase::TableError,
// naming the file, when it is missing, damaged or has fewer than eleven fields.
dbase::Table readVersion1Table(const QString& folder, const QLocale& locale = QLocale());
// The same as a reader of its rows, every check done.
dbase::TableReader openVersion1Table(const QString& folder, const QLocale& locale = QLocale());

// What a version-1 row (at least eleven texts) becomes.
Version1Record version1Record(const QStringList& fields);

// Stores one row through the four keyed insertions, in the entry form's order. It never
// removes a record first, whatever mode the entry form is in.
void storeVersion1Row(catalog::DataSet& catalog, const QStringList& fields,
                      const catalog::CultureCollation& collation);

struct ImportResult {
    qsizetype stored = 0; // rows stored, also when the import stopped early
    QString error;        // why it stopped; empty when every row was stored
    bool ok() const { return error.isEmpty(); }
};

// Reads the table of `folder` and stores its rows in `catalog` in file order. `afterRow`,
// when given, runs after each stored row with the count so far; an exception from it stops
// the import like a failure to store. Rows stored before a failure stay.
ImportResult importVersion1(const QString& folder, catalog::DataSet& catalog,
                            const catalog::CultureCollation& collation,
                            const std::function<void(qsizetype stored)>& afterRow = {},
                            const QLocale& locale = QLocale());

} // namespace legacy
