// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report viewer's grid: the first table of the report set, editable, with a last empty
// line on which a typed value appends a new row, and rows that can be removed. Every change
// goes into the report table itself, so a later save or PDF carries it.
//
// The sort model over it orders the display by a clicked column and leaves the table in its
// own order; the empty line stays last whichever way the display is sorted.

#include "app/records/data_table_model.h"

#include <QSortFilterProxyModel>

// The table model as the viewer configures it: unset cells marked, as a report file keeps
// them apart from empty ones, and no row changes reported, as nothing follows a report's rows.
class ReportTableModel final : public DataTableModel {
    Q_OBJECT
public:
    explicit ReportTableModel(QObject* parent = nullptr)
        : DataTableModel(parent, UnsetCells::Marked, RowChanges::Silent) {}

    // Shows the first table of `set`, which must outlive the binding; null shows nothing.
    void bind(catalog::DataSet* set) { bindTable(set, 0, RowEditing::On); }
};

class ReportSortModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ReportSortModel(DataTableModel* source, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    DataTableModel* m_source;
};
