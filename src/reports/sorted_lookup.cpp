// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/sorted_lookup.h"

#include "catalog/kept_order.h"
#include "catalog/keyed_insertion.h"

namespace reports {

// A report walks "Books" in title order, which is the order of "Rating": each title's walk
// stops on the row after the previous stop, or on that stop again. As the table is in order, a
// row whose key sorts before `key` tells that the walk passes every row up to it; only a walk
// that stops on the previous stop itself needs the row before it to show that it gets there.
// A key equal to the row's character for character needs no comparison under the culture.
std::optional<qsizetype> SortedKeyLookup::findNearLastStop(QStringView key) {
    const qsizetype count = m_table.rowCount();
    bool passed = false; // the walk is known to pass every row before `stop`
    for (qsizetype stop = m_lastStop; stop <= m_lastStop + 1; ++stop) {
        const int order = stop == count        ? 1
                          : keyAt(stop) == key ? 0
                                               : m_collation.compare(keyAt(stop), key);
        if (order < 0) {
            passed = true;
            continue;
        }
        if (!passed && stop > 0 && !m_collation.less(keyAt(stop - 1), key))
            return std::nullopt;
        m_lastStop = stop;
        return order == 0 ? stop : -1;
    }
    return std::nullopt;
}

qsizetype SortedKeyLookup::find(QStringView key) {
    const auto known = m_found.find(key);
    if (known != m_found.end())
        return known->second;
    if (m_ordered) {
        if (const std::optional<qsizetype> near = findNearLastStop(key))
            return *near;
    }
    const qsizetype stop = catalog::sortedScan(m_table, m_keyColumn, key, m_collation);
    m_ordered = catalog::knownInOrder(m_table, m_keyColumn, m_collation).value_or(false);
    m_lastStop = stop;
    const qsizetype found =
        stop < m_table.rowCount() && m_collation.equal(keyAt(stop), key) ? stop : -1;
    m_found.emplace(key.toString(), found);
    return found;
}

} // namespace reports
