#include "reports/sorted_lookup.h"

#include "catalog/keyed_insertion.h"

namespace reports {

qsizetype SortedKeyLookup::find(const QString& key) {
    const auto known = m_found.constFind(key);
    if (known != m_found.cend())
        return *known;
    const qsizetype stop = catalog::sortedScan(m_table, m_keyColumn, key, m_collation);
    const qsizetype found =
        stop < m_table.rowCount() && m_collation.equal(m_table.row(stop).view(m_keyColumn), key)
            ? stop
            : -1;
    m_found.insert(key, found);
    return found;
}

} // namespace reports
