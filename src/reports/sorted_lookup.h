// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding a row of a side table ("Rating", "Store") by its key column the way the look-ups
// always have: walk from the first row while the row's key sorts before the wanted key under
// the culture collation, and take the row the walk stops on when its key is equal. The walk
// itself is catalog::sortedScan, which halves instead of walking while the table is in order.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "catalog/text_keys.h"

#include <QString>

#include <optional>

namespace reports {

class SortedKeyLookup {
public:
    // `table` and `collation` must outlive the look-up, and the table must not change.
    SortedKeyLookup(const catalog::DataTable& table, qsizetype keyColumn,
                    const catalog::CultureCollation& collation)
        : m_table(table), m_keyColumn(keyColumn), m_collation(collation) {}

    // The row the walk stops on if its key equals `key` under the collation, else -1.
    qsizetype find(QStringView key);

private:
    std::optional<qsizetype> findNearLastStop(QStringView key);
    QStringView keyAt(qsizetype row) const { return m_table.row(row).view(m_keyColumn); }

    const catalog::DataTable& m_table;
    qsizetype m_keyColumn;
    const catalog::CultureCollation& m_collation;
    // Set once a scan has found the table in order under the collation.
    bool m_ordered = false;
    qsizetype m_lastStop = 0;
    // Keys that come in no order repeat (every record of one store asks for the same row);
    // equal texts always get the same answer. Only the answers of whole walks are kept: keys
    // that come in order (the titles of a report) cost no copy each.
    catalog::TextMap<qsizetype> m_found;
};

} // namespace reports
