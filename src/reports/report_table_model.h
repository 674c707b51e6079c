// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report viewer's grid model: the first table of the report set, editable, with a last
// empty line on which a typed value appends a new row, and rows that can be removed. Every
// change goes into the report table itself, so a later save or PDF carries it.
//
// The sort model over it orders the display by a clicked column and leaves the table in its
// own order; the empty line stays last whichever way the display is sorted.

#include "catalog/data_set.h"

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

class ReportTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ReportTableModel(QObject* parent = nullptr);

    // Shows the first table of `set`, which must outlive the binding; null shows nothing.
    void bind(catalog::DataSet* set);
    // The row of the empty line that appends; -1 when no table is shown.
    int newRowLine() const;
    bool isNewRowLine(int row) const { return row >= 0 && row == newRowLine(); }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Removes table rows; the empty line is never removed.
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

private:
    const catalog::DataTable* table() const;

    catalog::DataSet* m_set = nullptr;
};

class ReportSortModel final : public QSortFilterProxyModel {
    Q_OBJECT
public:
    explicit ReportSortModel(ReportTableModel* source, QObject* parent = nullptr);

protected:
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    ReportTableModel* m_source;
};
