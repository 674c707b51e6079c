// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The find panel's results: the records found, a few of their fields and the fields the
// words were found in, in catalog order or in the order of a header click. Cells are read
// from the catalog as the view draws them, so a million results cost the view only the rows
// it shows.

#include "catalog/culture_collation.h"
#include "catalog/data_table.h"
#include "records/record_finder.h"

#include <QAbstractTableModel>
#include <QHash>

#include <map>
#include <vector>

class FindResultsModel : public QAbstractTableModel {
    Q_OBJECT
public:
    FindResultsModel(const catalog::CultureCollation& collation, QObject* parent = nullptr);

    // Shows the records of `books` that hold the words of `query`, in the order last chosen.
    // The results are read from the finder's copy of the table, so a catalog replaced or
    // changed meanwhile never leaves them reading rows that are gone.
    void search(const catalog::DataTable& books, const QString& query);
    qsizetype found() const { return qsizetype(m_rows.size()); }
    qsizetype total() const { return m_finder.rowCount(); }
    // The catalog row shown at `row`, or -1.
    qsizetype record(int row) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    // A header click: the culture's order of that field, by value where it holds numbers.
    // Column -1 is catalog order.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

private:
    void arrange(); // m_rows from the rows found, in the chosen order

    const catalog::CultureCollation& m_collation;
    records::RecordFinder m_finder;
    const catalog::DataTable* m_books = nullptr; // the finder's copy
    QString m_query;
    std::vector<qsizetype> m_found; // catalog order
    std::vector<qsizetype> m_rows;  // as shown
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    // The whole table's order per Books column, made on the first click on that header and
    // kept while the table is the one it was made of.
    std::map<qsizetype, std::vector<qsizetype>> m_orders;
    quint64 m_ordersOf = 0;                            // the finder's generation they were made at
    mutable QHash<qsizetype, QString> m_matchedFields; // per catalog row, for the shown rows
};
