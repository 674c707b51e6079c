// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/sorted_lookup.h"

#include "catalog/keyed_insertion.h"

namespace reports {

// A report walks "Books" in title order, which is the order of "Rating": each title's walk
// stops where the previous one did or on the next row. Two or three comparisons confirm it.
std::optional<qsizetype> SortedKeyLookup::findNearLastStop(QStringView key) {
    const qsizetype count = m_table.rowCount();
    qsizetype stop = m_lastStop;
    if (stop > 0 && !m_collation.less(keyAt(stop - 1), key))
        return std::nullopt;
    for (; stop <= m_lastStop + 1; ++stop) {
        if (stop == count) {
            m_lastStop = stop;
            return -1;
        }
        const int order = m_collation.compare(keyAt(stop), key);
        if (order >= 0) {
            m_lastStop = stop;
            return order == 0 ? stop : -1;
        }
    }
    return std::nullopt;
}

qsizetype SortedKeyLookup::find(const QString& key) {
    const auto known = m_found.constFind(key);
    if (known != m_found.cend())
        return *known;
    if (m_ordered) {
        if (const std::optional<qsizetype> near = findNearLastStop(key))
            return *near;
    }
    const qsizetype stop = catalog::sortedScan(m_table, m_keyColumn, key, m_collation);
    m_ordered = m_table.knownInOrder(m_keyColumn, m_collation).value_or(false);
    m_lastStop = stop;
    const qsizetype found =
        stop < m_table.rowCount() && m_collation.equal(keyAt(stop), key) ? stop : -1;
    m_found.insert(key, found);
    return found;
}

} // namespace reports
