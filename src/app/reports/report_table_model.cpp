// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/reports/report_table_model.h"

ReportSortModel::ReportSortModel(DataTableModel* source, QObject* parent)
    : QSortFilterProxyModel(parent), m_source(source) {
    setSourceModel(source);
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
