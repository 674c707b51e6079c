// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_table_model.h"

#include <QBrush>
#include <QPalette>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// How the grid marks a cell that holds no value, as against an empty text.
const QString kNoValue = u"(null)"_s;

} // namespace

ReportTableModel::ReportTableModel(QObject* parent) : QAbstractTableModel(parent) {}

// The model reset makes attached views drop their cached rows and columns and read everything
// again; the model does not own the set.
void ReportTableModel::bind(catalog::DataSet* set) {
    beginResetModel();
    m_set = set;
    endResetModel();
}

// Null when nothing is bound or the set has no tables; the other methods treat that as an empty
// grid with no empty line.
const catalog::DataTable* ReportTableModel::table() const {
    if (!m_set || std::as_const(*m_set).tableCount() == 0)
        return nullptr;
    return &std::as_const(*m_set).table(0);
}

// The empty line sits just past the last table row: with 5 rows it is row 5.
int ReportTableModel::newRowLine() const {
    const catalog::DataTable* t = table();
    return t ? static_cast<int>(t->rowCount()) : -1;
}

int ReportTableModel::rowCount(const QModelIndex& parent) const {
    // The table's rows plus the empty line, and 0 when no table is shown, as -1 + 1.
    return parent.isValid() ? 0 : newRowLine() + 1;
}

int ReportTableModel::columnCount(const QModelIndex& parent) const {
    const catalog::DataTable* t = table();
    return parent.isValid() || !t ? 0 : static_cast<int>(t->columnCount());
}

QVariant ReportTableModel::data(const QModelIndex& index, int role) const {
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || isNewRowLine(index.row()))
        return QVariant();
    const catalog::DataRow& row = table()->row(index.row());
    // An unset cell is displayed as the placeholder mark in the palette's placeholder colour but
    // edits as its stored text, so editors and sorting see the stored value.
    const bool set = row.isSet(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return set ? row.text(index.column()) : kNoValue;
    case Qt::EditRole:
        return row.text(index.column());
    case Qt::ForegroundRole:
        return set ? QVariant() : QVariant(QBrush(QPalette().color(QPalette::PlaceholderText)));
    default:
        return QVariant();
    }
}

bool ReportTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::EditRole || !checkIndex(index, CheckIndexOption::IndexIsValid))
        return false;
    catalog::DataTable& t = m_set->table(0);
    const QString text = value.toString();
    if (isNewRowLine(index.row())) {
        // Typing on the empty line makes it a row of the table, and a new empty line
        // follows it.
        if (text.isEmpty())
            return false;
        // The new row takes the empty line's index and the empty line moves one down, so the
        // insertion is announced at line + 1 and the old line's cells are then refreshed.
        const int line = index.row();
        beginInsertRows(QModelIndex(), line + 1, line + 1);
        catalog::DataRow row = t.newRow();
        row.setText(index.column(), text);
        t.appendRow(row);
        endInsertRows();
        Q_EMIT dataChanged(this->index(line, 0), this->index(line, columnCount() - 1));
        // The "*" row marker moves from line to line + 1, so both vertical headers change.
        Q_EMIT headerDataChanged(Qt::Vertical, line, line + 1);
        return true;
    }
    // An editor opened and closed on an unset cell without typing leaves it unset: the report
    // file tells an unset cell from an empty one.
    const catalog::DataRow& row = std::as_const(t).row(index.row());
    // For a set cell, typing the same text is no edit; an unset cell becomes set only when the
    // text is non-empty.
    if (row.isSet(index.column()) ? row.view(index.column()) == text : text.isEmpty())
        return false;
    t.setText(index.row(), index.column(), text);
    Q_EMIT dataChanged(index, index);
    return true;
}

QVariant ReportTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return QVariant();
    const catalog::DataTable* t = table();
    if (orientation == Qt::Horizontal) {
        if (!t || section < 0 || section >= t->columnCount())
            return QVariant();
        return t->columnName(section);
    }
    return isNewRowLine(section) ? u"*"_s : QString();
}

Qt::ItemFlags ReportTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsEditable | Qt::ItemNeverHasChildren;
}

bool ReportTableModel::removeRows(int row, int count, const QModelIndex& parent) {
    const int line = newRowLine();
    // The range must end at or before the empty line, which keeps that line from being removed:
    // with 5 rows, row 3 with count 3 would end at 6 and is refused.
    if (parent.isValid() || count <= 0 || row < 0 || row + count > line)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    catalog::DataTable& t = m_set->table(0);
    // Removing from the highest index down keeps the lower indexes valid while the loop runs.
    for (int i = row + count - 1; i >= row; --i)
        t.removeRow(i);
    endRemoveRows();
    return true;
}

ReportSortModel::ReportSortModel(ReportTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source) {
    setSourceModel(source);
    // Sorting reads the edit role, so unset cells compare as their stored text and not as the
    // placeholder mark.
    setSortRole(Qt::EditRole);
    setSortLocaleAware(true);
}

// The empty line sorts after every row in both directions: a descending sort asks with the
// two sides swapped.
bool ReportSortModel::lessThan(const QModelIndex& left, const QModelIndex& right) const {
    const bool ascending = sortOrder() == Qt::AscendingOrder;
    if (m_source->isNewRowLine(left.row()))
        return !ascending;
    if (m_source->isNewRowLine(right.row()))
        return ascending;
    return QSortFilterProxyModel::lessThan(left, right);
}
