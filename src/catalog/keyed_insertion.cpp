#include "catalog/keyed_insertion.h"

using namespace Qt::StringLiterals;

namespace catalog {

SortedKey sortedKey(CatalogTable table) {
    const QStringList& columns = columnNames(table);
    if (table == CatalogTable::Books)
        return {columns[BookTitle], {columns[BookTitle], columns[BookId]}};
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
