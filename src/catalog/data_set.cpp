// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_set.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace catalog {

QString DataSet::defaultName() {
    return u"NewDataSet"_s;
}

DataTable& DataSet::addTable(DataTable table) {
    if (table.name().isEmpty()) {
        // Unnamed tables take the first Table<n> from 1 that no table has exactly. The check is
        // case-sensitive, so an existing "table1" does not block "Table1".
        for (int n = 1;; ++n) {
            const QString candidate = u"Table"_s + QString::number(n);
            if (std::none_of(m_tables.cbegin(), m_tables.cend(),
                             [&](const DataTable& t) { return t.name() == candidate; })) {
                table.setName(candidate);
                break;
            }
        }
    } else if (std::any_of(m_tables.cbegin(), m_tables.cend(),
                           [&](const DataTable& t) { return t.name() == table.name(); })) {
        throw LookupError(u"A table named \""_s + table.name() +
                          u"\" already belongs to the data set."_s);
    }
    m_tables.append(std::move(table));
    // The reference points into m_tables and stays valid only until the list of tables changes
    // again.
    return m_tables.last();
}

const DataTable& DataSet::table(qsizetype index) const {
    // Both index overloads refuse anything outside 0 to count - 1, so an empty set refuses every
    // index.
    if (index < 0 || index >= m_tables.size())
        throw LookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

DataTable& DataSet::table(qsizetype index) {
    if (index < 0 || index >= m_tables.size())
        throw LookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

qsizetype DataSet::findTable(QStringView name) const {
    return findNameAmong(
        m_tables.size(), [&](qsizetype i) -> const QString& { return m_tables[i].name(); }, name);
}

qsizetype DataSet::tableIndex(QStringView name) const {
    const qsizetype index = findTable(name);
    if (index < 0)
        throw LookupError(u"Cannot find table \""_s + name + u"\"."_s);
    return index;
}

const DataTable& DataSet::table(QStringView name) const {
    // tableIndex throws on a miss, so the index used here is always in range.
    return m_tables[tableIndex(name)];
}

DataTable& DataSet::table(QStringView name) {
    return m_tables[tableIndex(name)];
}

} // namespace catalog
