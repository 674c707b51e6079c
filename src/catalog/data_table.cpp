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
    // The hash holds exact names only, so "Id" and "ID" may both be added.
    if (m_columnIndex.contains(name))
        throw LookupError(u"A column named \""_s + name + u"\" already belongs to table \""_s +
                          m_name + u"\"."_s);
    m_columns.append(name);
    m_columnIndex.insert(name, m_columns.size() - 1);
    return m_columns.size() - 1;
}

qsizetype DataTable::findColumn(QStringView name) const {
    // The hash answers an exact match in constant time. Only a miss pays for findName's linear
    // case-insensitive walk, whose own exact compares then find nothing.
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

// `limit` is the highest index allowed. Reads pass the row count - 1, while insertRow passes the
// count so that a row may go in at the end. On an empty table every read index is refused.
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
    // The watcher hears of the write before the reference is handed out, and with -1, since any
    // cell may then change.
    if (RowWatcher* watcher = rowWatcher())
        watcher->writing(m_rows, index, -1);
    return m_rows.writable(index);
}

void DataTable::setText(qsizetype row, qsizetype column, QStringView text) {
    checkRowIndex(row, m_rows.size() - 1);
    // Here the watcher learns the one column that changes.
    if (RowWatcher* watcher = rowWatcher())
        watcher->writing(m_rows, row, column);
    m_rows.writable(row).setText(column, text);
}

void DataTable::appendRow(DataRow row) {
    RowWatcher* watcher = rowWatcher();
    // The watcher is told the position before and after the row goes in: first the old count, then
    // the new last index.
    if (watcher != nullptr)
        watcher->inserting(m_rows, m_rows.size());
    m_rows.append(std::move(row));
    if (watcher != nullptr)
        watcher->inserted(m_rows, m_rows.size() - 1);
}

void DataTable::insertRow(qsizetype index, DataRow row) {
    checkRowIndex(index, m_rows.size());
    RowWatcher* watcher = rowWatcher();
    if (watcher != nullptr)
        watcher->inserting(m_rows, index);
    m_rows.insert(index, std::move(row));
    if (watcher != nullptr)
        watcher->inserted(m_rows, index);
}

void DataTable::clearRows() {
    // The rows go first, and then the watcher hears a single cleared call rather than a removal
    // per row.
    m_rows.clear();
    if (RowWatcher* watcher = rowWatcher())
        watcher->cleared();
}

void DataTable::removeRow(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    RowWatcher* watcher = rowWatcher();
    if (watcher != nullptr)
        watcher->removing(m_rows, index);
    m_rows.remove(index);
    if (watcher != nullptr)
        watcher->removed(m_rows, index);
}

} // namespace catalog
