// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/data_table_model.h"

#include <utility>

DataTableModel::DataTableModel(QObject* parent) : QAbstractTableModel(parent) {}

void DataTableModel::bind(catalog::DataSet* set, const QString& tableName, RowEditing rowEditing) {
    beginResetModel();
    m_set = set;
    m_tableIndex = set ? set->findTable(tableName) : -1;
    m_rowEditing = rowEditing;
    endResetModel();
}

void DataTableModel::unbind() {
    bind(nullptr, QString());
}

void DataTableModel::refresh() {
    beginResetModel();
    endResetModel();
}

// Reading goes through a const reference so that a set shared with a snapshot is never
// copied just to be looked at.
const catalog::DataTable* DataTableModel::table() const {
    if (!m_set || m_tableIndex < 0 || m_tableIndex >= std::as_const(*m_set).tableCount())
        return nullptr;
    return &std::as_const(*m_set).table(m_tableIndex);
}

int DataTableModel::tableRowCount() const {
    const catalog::DataTable* t = table();
    return t ? static_cast<int>(t->rowCount()) : 0;
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table())
        return 0;
    return tableRowCount() + (editsRows() ? 1 : 0);
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    const catalog::DataTable* t = table();
    return parent.isValid() || !t ? 0 : static_cast<int>(t->columnCount());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return QVariant();
    // The line for a new row reads as a row of empty cells, as the row it becomes does.
    if (index.row() >= tableRowCount())
        return QString();
    return table()->row(index.row()).text(index.column());
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const QString text = value.toString();
    if (index.row() >= tableRowCount()) {
        // The line for a new row: a typed cell appends a row holding it, and a fresh line
        // for a new row appears below.
        if (text.isEmpty())
            return false;
        Q_EMIT tableRowAboutToChange(index.row());
        catalog::DataTable& rows = m_set->table(m_tableIndex);
        beginInsertRows(QModelIndex(), index.row() + 1, index.row() + 1);
        rows.appendRow(rows.newRow());
        endInsertRows();
        rows.setText(index.row(), index.column(), text);
        Q_EMIT tableRowChanged(index.row());
        Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
        return true;
    }
    // An editor opened and closed on an unset cell without typing leaves it unset, and one
    // that gives back the cell's text changes nothing.
    const catalog::DataRow& row = table()->row(index.row());
    if (row.isSet(index.column()) ? row.view(index.column()) == text : text.isEmpty())
        return false;
    Q_EMIT tableRowAboutToChange(index.row());
    m_set->table(m_tableIndex).setText(index.row(), index.column(), text);
    Q_EMIT tableRowChanged(index.row());
    Q_EMIT dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

QVariant DataTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    const catalog::DataTable* t = table();
    if (orientation == Qt::Horizontal) {
        if (!t || section < 0 || section >= t->columnCount())
            return QVariant();
        return t->columnName(section);
    }
    // The row headers are blank markers, as in the catalog's own order there is no number
    // worth showing; the line for a new row is marked with a star.
    return section >= tableRowCount() ? QStringLiteral("*") : QString();
}

bool DataTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    if (parent.isValid() || !editsRows() || row < 0 || count <= 0 || row + count > tableRowCount())
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    catalog::DataTable& rows = m_set->table(m_tableIndex);
    for (int i = row + count - 1; i >= row; --i)
        rows.removeRow(i);
    endRemoveRows();
    return true;
}

Qt::ItemFlags DataTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}
