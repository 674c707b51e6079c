#include "catalog/keyed_insertion.h"

using namespace Qt::StringLiterals;

namespace catalog {

SortedKey sortedKey(CatalogTable table) {
    const QStringList& columns = columnNames(table);
    if (table == CatalogTable::Books)
        return {columns[BookTitle], {columns[BookTitle], columns[BookId]}};
    return {columns.first(), {columns.first()}};
}

InsertionResult insertSorted(DataTable& table, const DataRow& row, const SortedKey& key,
                             const CultureCollation& collation) {
    const qsizetype scan = table.column(key.scanColumn);
    const QStringView newKey = row.view(scan);

    qsizetype position = 0;
    const qsizetype count = table.rowCount();
    const QList<DataRow>& rows = table.rows();
    while (position < count && collation.less(rows[position].view(scan), newKey))
        ++position;

    if (position < count) {
        const DataRow& stop = rows[position];
        const bool matches = std::all_of(
            key.matchColumns.cbegin(), key.matchColumns.cend(), [&](const QString& name) {
                const qsizetype column = table.column(name);
                return collation.equal(stop.view(column), row.view(column));
            });
        if (matches) {
            table.row(position) = row;
            return {position, true};
        }
        table.insertRow(position, row);
        return {position, false};
    }
    table.appendRow(row);
    return {count, false};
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
