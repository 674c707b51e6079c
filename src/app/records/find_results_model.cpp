// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/find_results_model.h"

#include "catalog/catalog_schema.h"

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// The fields shown, and last the fields the words were found in.
constexpr BooksColumn kShown[] = {BookTitle, BookStar,   BookDirector, BookYear,
                                  BookGenre, BookLength, BookPrice,    BookId};
constexpr int kShownCount = int(std::size(kShown));

} // namespace

FindResultsModel::FindResultsModel(const CultureCollation& collation, QObject* parent)
    : QAbstractTableModel(parent), m_collation(collation), m_finder(collation) {}

void FindResultsModel::search(const DataTable& books, const QString& query) {
    beginResetModel();
    m_finder.update(books);
    m_books = &m_finder.table();
    m_query = query;
    m_found = m_finder.find(query);
    m_matchedFields.clear();
    // A table changed since the orders were made orders them again at the next click.
    if (m_ordersOf != m_finder.generation()) {
        m_orders.clear();
        m_ordersOf = m_finder.generation();
    }
    arrange();
    endResetModel();
}

// The chosen order of the whole table, filtered by what was found: typing never sorts again.
void FindResultsModel::arrange() {
    if (m_sortColumn < 0 || m_books == nullptr) {
        m_rows = m_found;
    } else {
        const qsizetype column = kShown[m_sortColumn];
        auto order = m_orders.find(column);
        if (order == m_orders.end())
            order =
                m_orders.emplace(column, records::sortedRows(*m_books, column, m_collation)).first;
        // A bitmap over every table row marks the rows found, and walking the cached whole-table
        // order keeps just those, so a search never sorts again. For example, order {2, 0, 3, 1}
        // with found {1, 3} gives rows {3, 1}.
        std::vector<bool> isFound(size_t(m_books->rowCount()));
        for (const qsizetype row : m_found)
            isFound[size_t(row)] = true;
        m_rows.clear();
        m_rows.reserve(m_found.size());
        for (const qsizetype row : order->second) {
            if (isFound[size_t(row)])
                m_rows.push_back(row);
        }
    }
    // Descending reverses the ascending arrangement, so rows with equal keys also come out in
    // reverse.
    if (m_sortOrder == Qt::DescendingOrder)
        std::reverse(m_rows.begin(), m_rows.end());
}

void FindResultsModel::sort(int column, Qt::SortOrder order) {
    // The "Found in" column, or any column past it, has no kept order and falls back to catalog
    // order.
    if (column >= kShownCount)
        column = -1;
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Each persistent index is remembered by its catalog row and then looked up again after the
    // rearrangement, so the view's current row stays on the same record. A record that is no
    // longer shown maps to an invalid index.
    const QModelIndexList before = persistentIndexList();
    std::vector<qsizetype> records;
    for (const QModelIndex& index : before)
        records.push_back(record(index.row()));
    m_sortColumn = column;
    // Catalog order is always ascending, whatever order the header click asked for.
    m_sortOrder = column < 0 ? Qt::AscendingOrder : order;
    arrange();
    QModelIndexList after;
    for (qsizetype i = 0; i < before.size(); ++i) {
        const auto at = std::find(m_rows.begin(), m_rows.end(), records[size_t(i)]);
        after.append(at == m_rows.end() ? QModelIndex()
                                        : index(int(at - m_rows.begin()), before[i].column()));
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

qsizetype FindResultsModel::record(int row) const {
    // Any row outside the shown range, negative included, gives -1.
    return row >= 0 && size_t(row) < m_rows.size() ? m_rows[size_t(row)] : -1;
}

int FindResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

int FindResultsModel::columnCount(const QModelIndex& parent) const {
    // The extra last column lists the fields the words were found in.
    return parent.isValid() ? 0 : kShownCount + 1;
}

QVariant FindResultsModel::data(const QModelIndex& index, int role) const {
    const qsizetype row = record(index.row());
    if (role != Qt::DisplayRole || row < 0 || m_books == nullptr)
        return {};
    if (index.column() < kShownCount)
        return m_books->row(row).text(kShown[index.column()]);
    // The matched fields are worked out the first time a row is drawn and then cached per catalog
    // row. search clears this cache.
    auto fields = m_matchedFields.find(row);
    if (fields == m_matchedFields.end()) {
        QStringList names;
        for (const qsizetype column : m_finder.matchedColumns(row, m_query))
            names.append(m_books->columnName(column));
        fields = m_matchedFields.insert(row, names.join(u", "_s));
    }
    return *fields;
}

QVariant FindResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Other roles, vertical headers and sections out of range go to the base class.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 ||
        section > kShownCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (section == kShownCount)
        return u"Found in"_s;
    return columnNames(CatalogTable::Books).at(kShown[section]);
}
