#include "catalog/keyed_insertion.h"

#include <memory_resource>
#include <set>

using namespace Qt::StringLiterals;

namespace catalog {

SortedKey sortedKey(CatalogTable table) {
    const QStringList& columns = columnNames(table);
    if (table == CatalogTable::Books)
        return {columns[BookTitle], {columns[BookTitle], columns[BookId]}};
    // A loan is one disc lent to one person: a second disc lent to the same name is a loan of
    // its own, and the first one stays on record while that disc is out.
    if (table == CatalogTable::LoanedTo)
        return {columns[LoanName], {columns[LoanName], columns[LoanId]}};
    return {columns.first(), {columns.first()}};
}

namespace {

bool knownSorted(const DataTable& table, qsizetype column, const CultureCollation& collation) {
    const DataTable::OrderMark& mark = table.orderMark();
    if (mark.column == column && mark.collation == collation.id())
        return mark.sorted;
    const QList<DataRow>& rows = table.rows();
    bool sorted = true;
    for (qsizetype i = 1; i < rows.size() && sorted; ++i)
        sorted = !collation.less(rows[i].view(column), rows[i - 1].view(column));
    table.setOrderMark({column, collation.id(), sorted});
    return sorted;
}

} // namespace

qsizetype sortedScan(const DataTable& table, qsizetype column, QStringView key,
                     const CultureCollation& collation) {
    const QList<DataRow>& rows = table.rows();
    if (knownSorted(table, column, collation)) {
        const auto stop = std::partition_point(rows.cbegin(), rows.cend(), [&](const DataRow& row) {
            return collation.less(row.view(column), key);
        });
        return stop - rows.cbegin();
    }
    qsizetype position = 0;
    while (position < rows.size() && collation.less(rows[position].view(column), key))
        ++position;
    return position;
}

InsertionResult insertSorted(DataTable& table, const DataRow& row, const SortedKey& key,
                             const CultureCollation& collation) {
    const qsizetype scan = table.column(key.scanColumn);
    const qsizetype position = sortedScan(table, scan, row.view(scan), collation);
    const DataTable::OrderMark order = table.orderMark();

    InsertionResult result{position, false};
    if (position < table.rowCount()) {
        const DataRow& stop = table.rows()[position];
        result.replaced = std::all_of(
            key.matchColumns.cbegin(), key.matchColumns.cend(), [&](const QString& name) {
                const qsizetype column = table.column(name);
                return collation.equal(stop.view(column), row.view(column));
            });
    }
    if (result.replaced)
        table.row(position) = row;
    else
        table.insertRow(position, row);
    // A row placed where the scan stopped keeps a sorted table sorted, and an unsorted one
    // stays as it was.
    table.setOrderMark(order);
    return result;
}

struct SortedBatch::Tree {
    // Rows in the order of their scan column's sort key; a bare key finds its lower bound.
    struct Entry {
        Entry(QCollatorSortKey sortKey, DataRow data)
            : key(std::move(sortKey)), row(std::move(data)) {}
        QCollatorSortKey key;
        DataRow row;
    };
    struct Order {
        using is_transparent = void;
        bool operator()(const Entry& a, const Entry& b) const { return a.key.compare(b.key) < 0; }
        bool operator()(const Entry& a, const QCollatorSortKey& key) const {
            return a.key.compare(key) < 0;
        }
        bool operator()(const QCollatorSortKey& key, const Entry& b) const {
            return key.compare(b.key) < 0;
        }
    };
    qsizetype scan = 0;
    QList<qsizetype> matchColumns;
    // Nodes come from one growing arena: neighbours in memory, and freed all at once.
    std::pmr::monotonic_buffer_resource arena;
    std::pmr::multiset<Entry, Order> rows{&arena};
};

SortedBatch::SortedBatch(DataTable& table, SortedKey key, const CultureCollation& collation)
    : m_table(table), m_key(std::move(key)), m_collation(collation) {
    const qsizetype scan = table.column(m_key.scanColumn);
    if (!knownSorted(table, scan, collation))
        return;
    m_tree = std::make_unique<Tree>();
    m_tree->scan = scan;
    for (const QString& name : m_key.matchColumns)
        m_tree->matchColumns.append(table.column(name));
    // The rows are in order, so each goes in at the end.
    for (const DataRow& row : table.rows())
        m_tree->rows.emplace_hint(m_tree->rows.end(), collation.sortKey(row.view(scan)), row);
}

SortedBatch::~SortedBatch() {
    finish();
}

bool SortedBatch::insert(const DataRow& row) {
    if (!m_tree)
        return insertSorted(m_table, row, m_key, m_collation).replaced;
    auto& rows = m_tree->rows;
    QCollatorSortKey key = m_collation.sortKey(row.view(m_tree->scan));
    const auto stop = rows.lower_bound(key);
    const bool matches =
        stop != rows.end() && stop->key.compare(key) == 0 &&
        std::all_of(m_tree->matchColumns.cbegin(), m_tree->matchColumns.cend(),
                    [&](qsizetype c) { return m_collation.equal(stop->row.view(c), row.view(c)); });
    if (matches) {
        // Equal keys: the replacement keeps the row's place in the order.
        const auto next = rows.erase(stop);
        rows.emplace_hint(next, std::move(key), row);
        return true;
    }
    // Placed just before the stop row, where the walk from the first row would put it.
    rows.emplace_hint(stop, std::move(key), row);
    return false;
}

void SortedBatch::finish() {
    if (!m_tree)
        return;
    m_table.clearRows();
    m_table.reserveRows(qsizetype(m_tree->rows.size()));
    for (const Tree::Entry& entry : m_tree->rows)
        m_table.appendRow(entry.row);
    m_table.setOrderMark({m_tree->scan, m_collation.id(), true});
    m_tree.reset();
}

DataRow rowFromTexts(const DataTable& table, const QStringList& texts) {
    DataRow row = table.newRow();
    for (qsizetype column = 0; column < texts.size() && column < table.columnCount(); ++column)
        row.setText(column, texts[column]);
    return row;
}

InsertionResult insertCatalogRow(DataSet& catalog, CatalogTable which, const QStringList& texts,
                                 const CultureCollation& collation) {
    DataTable& table = catalog.table(tableName(which));
    return insertSorted(table, rowFromTexts(table, texts), sortedKey(which), collation);
}

QStringList loanTexts(const QString& name, const QString& address, const QString& city,
                      const QString& state, const QString& zip, const QString& id,
                      const QString& date) {
    return {name, address, city, state, zip, id, date, kStillOut.toString()};
}

} // namespace catalog
