// SPDX-License-Identifier: GPL-3.0-or-later
// The window's keyed sorted insertions: each puts one row at its sorted place through the
// core and then takes its own after-steps.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <optional>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// Inserts a row of a table that feeds a pick list and tells the counts what entered and, when
// the insertion overwrote a row, what left. The row overwritten is the one the sorted scan
// stops on, as the insertion's own scan does; it is kept before the insertion (a row copy only
// holds on to its texts). A table known to stand in order is halved, so the second scan costs
// a few dozen comparisons; one out of order is walked twice.
InsertionResult insertCounted(DataSet& catalog, CatalogTable which, const QStringList& texts,
                              const CultureCollation& collation, records::PickListCounts& counts) {
    const records::PickListCounts::Change change(counts, catalog);
    const DataTable& table = std::as_const(catalog).table(tableName(which));
    const qsizetype scan = table.column(sortedKey(which).scanColumn);
    const qsizetype stop = sortedScan(table, scan, texts[scan], collation);
    const std::optional<DataRow> stopRow =
        stop < table.rowCount() ? std::optional(table.row(stop)) : std::nullopt;
    const InsertionResult result = insertCatalogRow(catalog, which, texts, collation);
    counts.rowAdded(which, std::as_const(catalog).table(tableName(which)).row(result.position));
    if (result.replaced && stopRow)
        counts.rowRemoved(which, *stopRow);
    return result;
}

} // namespace

// Only the entry form calls this (the import inserts through the core). The record an Edit
// replaces is named by the caller, never taken from the grid's current row, which anything
// the user did since the Edit may have moved. The edited record keeps the cells the form does
// not write, as a row overwritten by the insertion does.
bool Form1::addbook(const QStringList& texts, qsizetype replacing) {
    bool replaced = false;
    {
        const records::PickListCounts::Change change(pickListCounts, books);
        std::optional<DataRow> edited;
        if (replacing >= 0) {
            edited = std::as_const(books).table(kBooks).row(replacing);
            removeRecord(replacing);
        }
        const InsertionResult result =
            insertCounted(books, CatalogTable::Books, texts, collation, pickListCounts);
        replaced = result.replaced;
        if (edited && !replaced) {
            DataRow& stored = books.table(kBooks).row(result.position);
            stored = keepUnwrittenCells(*edited, stored, texts.size());
        }
    }
    bindGridToSnapshot();
    changed = true;
    return replaced;
}

void Form1::removeRecord(qsizetype row) {
    const records::PickListCounts::Change change(pickListCounts, books);
    const DataRow removed = std::as_const(books).table(kBooks).row(row);
    books.table(kBooks).removeRow(row);
    pickListCounts.rowRemoved(CatalogTable::Books, removed);
}

void Form1::addpublisher(const QStringList& texts) {
    insertCounted(books, CatalogTable::Publishers, texts, collation, pickListCounts);
}

void Form1::addrating(const QStringList& texts) {
    insertCatalogRow(books, CatalogTable::Rating, texts, collation);
}

// The Autosave write that would follow comes once the whole record is stored, its review
// included (see storeRecord).
void Form1::addstore(const QStringList& texts) {
    insertCounted(books, CatalogTable::Store, texts, collation, pickListCounts);
}

void Form1::addloan(const QString& name, const QString& add, const QString& city,
                    const QString& state, const QString& zip, const QString& isbn,
                    const QString& date) {
    const CatalogChange step(*this, u"Lend %1 to %2"_s.arg(isbn, name));
    insertCatalogRow(books, CatalogTable::LoanedTo,
                     loanTexts(name, add, city, state, zip, isbn, date), collation);
    changed = true;
    checkautosave();
}
