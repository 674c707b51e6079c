// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_table.h"

using namespace Qt::StringLiterals;

namespace catalog {

const QString& DataTable::columnName(qsizetype index) const {
    if (index < 0 || index >= m_columns.size())
        throw LookupError(u"Cannot find column "_s + QString::number(index) + u" in table \""_s +
                          m_name + u"\"."_s);
    return m_columns[index];
}

qsizetype DataTable::addColumn(const QString& name) {
    if (m_columnIndex.contains(name))
        throw LookupError(u"A column named \""_s + name + u"\" already belongs to table \""_s +
                          m_name + u"\"."_s);
    m_columns.append(name);
    m_columnIndex.insert(name, m_columns.size() - 1);
    return m_columns.size() - 1;
}

qsizetype DataTable::findColumn(QStringView name) const {
    const auto exact = m_columnIndex.constFind(name.toString());
    if (exact != m_columnIndex.cend())
        return *exact;
    return findName(m_columns, name);
}

qsizetype DataTable::column(QStringView name) const {
    const qsizetype index = findColumn(name);
    if (index < 0)
        throw LookupError(u"Column \""_s + name + u"\" does not belong to table \""_s + m_name +
                          u"\"."_s);
    return index;
}

void DataTable::checkRowIndex(qsizetype index, qsizetype limit) const {
    if (index < 0 || index > limit)
        throw LookupError(u"There is no row at position "_s + QString::number(index) +
                          u" in table \""_s + m_name + u"\"."_s);
}

const DataRow& DataTable::row(qsizetype index) const {
    checkRowIndex(index, m_rows.size() - 1);
    return m_rows[index];
}

DataRow& DataTable::row(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    if (m_order.column >= 0) {
        // Past a few rows written at once, as a loop over the whole table writes them, a pass
        // on the next look-up costs less than keeping count of each.
        constexpr qsizetype kMostUnsettled = 64;
        if (m_order.unsettled.size() >= kMostUnsettled)
            forgetOrder();
        for (const qsizetype pair : {index, index + 1}) {
            if (m_order.column < 0 || m_order.unsettled.contains(pair))
                continue;
            countPairs(pair, pair, -1);
            m_order.unsettled.append(pair);
        }
    }
    return m_rows.writable(index);
}

void DataTable::setText(qsizetype row, qsizetype column, QStringView text) {
    if (column == m_order.column) {
        this->row(row).setText(column, text);
        return;
    }
    checkRowIndex(row, m_rows.size() - 1);
    m_rows.writable(row).setText(column, text);
}

void DataTable::appendRow(DataRow row) {
    settleOrder();
    m_rows.append(std::move(row));
    countPairs(m_rows.size() - 1, m_rows.size() - 1, 1);
}

void DataTable::insertRow(qsizetype index, DataRow row) {
    checkRowIndex(index, m_rows.size());
    settleOrder();
    countPairs(index, index, -1);
    m_rows.insert(index, std::move(row));
    countPairs(index, index + 1, 1);
}

void DataTable::clearRows() {
    m_rows.clear();
    m_order.outOfOrder = 0;
    m_order.unsettled.clear();
}

void DataTable::removeRow(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    settleOrder();
    // Rows in order stay in order whichever goes.
    const bool inOrder = m_order.outOfOrder == 0;
    if (!inOrder)
        countPairs(index, index + 1, -1);
    m_rows.remove(index);
    if (!inOrder)
        countPairs(index, index, 1);
}

bool DataTable::pairOutOfOrder(qsizetype pair) const {
    const QStringView before = m_rows[pair - 1].view(m_order.column);
    const QStringView after = m_rows[pair].view(m_order.column);
    // Equal texts, as a column of repeated keys holds, are in order without asking the
    // collation.
    return before != after && m_order.collation->less(after, before);
}

void DataTable::countPairs(qsizetype first, qsizetype last, int sign) const {
    if (m_order.column < 0)
        return;
    for (qsizetype pair = std::max<qsizetype>(first, 1); pair <= last && pair < m_rows.size();
         ++pair) {
        if (pairOutOfOrder(pair))
            m_order.outOfOrder += sign;
    }
}

void DataTable::settleOrder() const {
    for (const qsizetype pair : std::as_const(m_order.unsettled))
        countPairs(pair, pair, 1);
    m_order.unsettled.clear();
}

void DataTable::keepOrder(qsizetype column, const CultureCollation& collation) const {
    if (m_order.column == column && m_order.collation->id() == collation.id()) {
        settleOrder();
        return;
    }
    m_order = {column, collation, 0, {}};
    // One walk, reading the rows a few ahead.
    constexpr qsizetype kAhead = 8;
    const auto end = m_rows.end();
    auto ahead = m_rows.begin() + std::min(kAhead, m_rows.size());
    QStringView before;
    for (auto it = m_rows.begin(); it != end; ++it) {
        if (ahead != end) {
            __builtin_prefetch(ahead->storage());
            ++ahead;
        }
        const QStringView after = it->view(column);
        if (it.index() > 0 && before != after && collation.less(after, before))
            ++m_order.outOfOrder;
        before = after;
    }
}

void DataTable::keepOrderOfSortedRows(qsizetype column, const CultureCollation& collation) {
    m_order = {column, collation, 0, {}};
}

std::optional<bool> DataTable::knownInOrder(qsizetype column,
                                            const CultureCollation& collation) const {
    if (m_order.column != column || m_order.collation->id() != collation.id())
        return std::nullopt;
    settleOrder();
    return m_order.outOfOrder == 0;
}

} // namespace catalog
