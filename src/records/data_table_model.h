// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One table of a data set as an editable grid model. The model does not own the data set:
// the main window binds it either to the live catalog or to a snapshot it keeps, and rebinds
// it whenever that data set is replaced. Cells are read straight from the table on demand,
// so a table of any size costs the view only what it draws.

#include "catalog/data_set.h"

#include <QAbstractTableModel>

class DataTableModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit DataTableModel(QObject* parent = nullptr);

    // Whether the grid may add and remove rows of the table: a line for a new row below the
    // last row, where typing a cell appends a row, and removeRows.
    enum class RowEditing { Off, On };

    // Shows `tableName` of `set` (looked up as table names are); a name that matches no table
    // shows nothing. The set must outlive the binding.
    void bind(catalog::DataSet* set, const QString& tableName,
              RowEditing rowEditing = RowEditing::Off);
    bool editsRows() const { return m_rowEditing == RowEditing::On; }
    // The number of the table's rows, without the line for a new row.
    int tableRowCount() const;
    void unbind();
    const catalog::DataSet* boundSet() const { return m_set; }
    // Re-reads the whole table after it was changed behind the model's back.
    void refresh();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;

Q_SIGNALS:
    // Around every cell the grid writes into the table: the row before the write and after
    // it. A cell typed into the line for a new row appends a row at the table's row count.
    // Removed rows are announced by rowsAboutToBeRemoved.
    void tableRowAboutToChange(int row);
    void tableRowChanged(int row);

private:
    const catalog::DataTable* table() const;

    catalog::DataSet* m_set = nullptr;
    qsizetype m_tableIndex = -1;
    RowEditing m_rowEditing = RowEditing::Off;
};
