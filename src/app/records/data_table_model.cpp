// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/data_table_model.h"

#include <QBrush>
#include <QPalette>

#include <utility>

using namespace Qt::StringLiterals;

DataTableModel::DataTableModel(QObject* parent, UnsetCells unsetCells, RowChanges rowChanges)
    : QAbstractTableModel(parent), m_unsetCells(unsetCells), m_rowChanges(rowChanges) {}

void DataTableModel::bind(catalog::DataSet* set, const QString& tableName, RowEditing rowEditing) {
    bindTable(set, set ? set->findTable(tableName) : -1, rowEditing);
}

void DataTableModel::bindTable(catalog::DataSet* set, qsizetype tableIndex, RowEditing rowEditing) {
    beginResetModel();
    m_set = set;
    m_tableIndex = set ? tableIndex : -1;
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

int DataTableModel::newRowLine() const {
    return table() && editsRows() ? tableRowCount() : -1;
}

bool DataTableModel::isNewRowLine(int row) const {
    const int line = newRowLine();
    return line >= 0 && (row == line || (m_freshLine && row == line + 1));
}

int DataTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !table())
        return 0;
    return tableRowCount() + (editsRows() ? 1 : 0) + (m_freshLine ? 1 : 0);
}

int DataTableModel::columnCount(const QModelIndex& parent) const {
    const catalog::DataTable* t = table();
    return parent.isValid() || !t ? 0 : static_cast<int>(t->columnCount());
}

QVariant DataTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return QVariant();
    const bool text = role == Qt::DisplayRole || role == Qt::EditRole;
    if (!text && (role != Qt::ForegroundRole || m_unsetCells == UnsetCells::Blank))
        return QVariant();
    // The line for a new row reads as a row of empty cells.
    if (isNewRowLine(index.row()))
        return text ? QVariant(QString()) : QVariant();
    const catalog::DataRow& row = table()->row(index.row());
    if (m_unsetCells == UnsetCells::Blank || row.isSet(index.column()))
        return text ? QVariant(row.text(index.column())) : QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return u"(null)"_s;
    case Qt::ForegroundRole:
        return QBrush(QPalette().color(QPalette::PlaceholderText));
    default:
        return QString();
    }
}

bool DataTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    const QString text = value.toString();
    // An editor opened and closed on an unset cell without typing leaves it unset (a report
    // file tells an unset cell from an empty one), one that gives back the cell's text
    // changes nothing, and nothing typed on the line for a new row adds no row.
    const bool unchanged = isNewRowLine(index.row()) ? text.isEmpty() : [&] {
        const catalog::DataRow& row = table()->row(index.row());
        return row.isSet(index.column()) ? row.view(index.column()) == text : text.isEmpty();
    }();
    if (unchanged)
        return false;
    if (m_rowChanges == RowChanges::Reported)
        Q_EMIT tableRowAboutToChange(index.row());
    write(index.row(), index.column(), text);
    if (m_rowChanges == RowChanges::Reported)
        Q_EMIT tableRowChanged(index.row());
    return true;
}

void DataTableModel::write(int row, int column, const QString& text) {
    catalog::DataTable& rows = m_set->table(m_tableIndex);
    if (!isNewRowLine(row)) {
        rows.setText(row, column, text);
        Q_EMIT dataChanged(index(row, column), index(row, column));
        return;
    }
    // The line becomes a row of the table and a fresh line for a new row appears below it.
    // The fresh line is announced first, while the typed line still reads as a line, so that
    // no row changes under an insertion; then the line turns into the row.
    beginInsertRows(QModelIndex(), row + 1, row + 1);
    m_freshLine = true;
    endInsertRows();
    catalog::DataRow appended = rows.newRow();
    appended.setText(column, text);
    rows.appendRow(std::move(appended));
    m_freshLine = false;
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
    Q_EMIT headerDataChanged(Qt::Vertical, row, row + 1);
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
    return isNewRowLine(section) ? u"*"_s : QString();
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
