// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_schema.h"

#include "catalog/dataset_xml.h"
#include "catalog/kept_order.h"
#include "catalog/keyed_insertion.h"

#include <QDir>
#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace catalog {

QString tableName(CatalogTable table) {
    switch (table) {
    case CatalogTable::Books:
        return kBooks.toString();
    case CatalogTable::Publishers:
        return kPublishers.toString();
    case CatalogTable::Rating:
        return kRating.toString();
    case CatalogTable::Store:
        return kStore.toString();
    case CatalogTable::LoanedTo:
        return kLoanedTo.toString();
    }
    Q_UNREACHABLE();
    return QString();
}

QString dvdCount(qsizetype count, const QLocale& locale) {
    return locale.toString(qlonglong(count)) + (count == 1 ? u" DVD"_s : u" DVDs"_s);
}

QString booksColumnOfField(QStringView field) {
    return field == u"Year" ? columnNames(CatalogTable::Books)[BookYear] : field.toString();
}

const QStringList& columnNames(CatalogTable table) {
    static const QStringList books = {u"DVD"_s,
                                      u"Star"_s,
                                      u"Director"_s,
                                      u"Year Released"_s,
                                      u"Studio"_s,
                                      u"ID"_s,
                                      u"Length"_s,
                                      u"Genre"_s,
                                      u"Store"_s,
                                      u"Price"_s,
                                      u"Series"_s,
                                      u"Part of Series"_s,
                                      u"Number of Series"_s,
                                      u"CoStar"_s,
                                      u"Purchase Date"_s,
                                      u"Producer"_s,
                                      u"Country"_s,
                                      u"Subgenre"_s,
                                      u"Room"_s,
                                      u"Case"_s,
                                      u"Shelf"_s,
                                      u"Cover Type"_s,
                                      u"Cover Picture"_s};
    static const QStringList publishers = {u"Studio"_s, u"Address"_s, u"City"_s,
                                           u"State"_s,  u"Zip"_s,     u"Website"_s};
    static const QStringList rating = {u"DVD"_s, u"Review"_s, u"DVD Rating"_s};
    static const QStringList store = {u"Store"_s, u"Store Rating"_s, u"Website"_s};
    static const QStringList loanedTo = {u"Name"_s, u"Address"_s, u"City"_s,        u"State"_s,
                                         u"Zip"_s,  u"ID"_s,      u"Loaned Date"_s, u"Returned"_s};
    switch (table) {
    case CatalogTable::Books:
        return books;
    case CatalogTable::Publishers:
        return publishers;
    case CatalogTable::Rating:
        return rating;
    case CatalogTable::Store:
        return store;
    case CatalogTable::LoanedTo:
        return loanedTo;
    }
    Q_UNREACHABLE();
    return books;
}

const QList<CatalogTable>& catalogTables() {
    static const QList<CatalogTable> order = {CatalogTable::Books, CatalogTable::Publishers,
                                              CatalogTable::Rating, CatalogTable::Store,
                                              CatalogTable::LoanedTo};
    return order;
}

namespace {

// The collation the keyed insertions and look-ups use by default, the user's; made once for
// each locale the user has, since a catalog is made for every file opened.
const CultureCollation& userCollation() {
    static std::optional<CultureCollation> made;
    const QLocale locale = collationLocale(QLocale());
    if (!made || made->locale() != locale)
        made.emplace(locale);
    return *made;
}

// Every catalog table keeps count of its order by its key from the start, so that rows read
// into it or stored later tell at once whether the look-ups may halve their search.
void keepKeyOrder(DataSet& catalog) {
    for (CatalogTable which : catalogTables()) {
        const qsizetype found = catalog.findTable(tableName(which));
        if (found < 0)
            continue;
        const DataTable& table = catalog.table(found);
        if (const qsizetype column = table.findColumn(sortedKey(which).scanColumn); column >= 0)
            keepOrder(table, column, userCollation());
    }
}

} // namespace

DataSet newCatalog() {
    DataSet catalog(kCatalogName.toString());
    for (CatalogTable which : catalogTables()) {
        DataTable table(tableName(which));
        for (const QString& column : columnNames(which))
            table.addColumn(column);
        catalog.addTable(std::move(table));
    }
    keepKeyOrder(catalog);
    return catalog;
}

namespace {

// The file's tables stand exactly as the catalog's: same names, same columns, same order.
bool hasCatalogShape(const DataSet& file, const DataSet& catalog) {
    if (file.tableCount() != catalog.tableCount())
        return false;
    for (qsizetype t = 0; t < file.tableCount(); ++t) {
        if (file.table(t).name() != catalog.table(t).name() ||
            file.table(t).columnNames() != catalog.table(t).columnNames())
            return false;
    }
    return true;
}

// The catalog's own tables and columns first, in their order; then what else the file holds,
// in file order: tables after the five, columns after a table's own. Another program, or a
// later version of this one, may keep its data there, and saving must not throw it away.
DataSet catalogShapeFor(const DataSet& file) {
    DataSet shape = newCatalog();
    for (const DataTable& fileTable : file.tables()) {
        const qsizetype found = shape.findTable(fileTable.name());
        if (found < 0) {
            DataTable& foreign = shape.addTable(fileTable.name());
            for (const QString& column : fileTable.columnNames())
                foreign.addColumn(column);
            continue;
        }
        DataTable& table = shape.table(found);
        for (const QString& column : fileTable.columnNames()) {
            if (table.findColumn(column) < 0)
                table.addColumn(column);
        }
    }
    return shape;
}

} // namespace

DataSet readCatalogFile(const QString& path) {
    // Read once in the file's own shape, which tells what tables it holds; a catalog written
    // by this program already has the catalog's shape and needs no second reading.
    // Tables named as the catalog's count their order as the rows arrive, as they would in a
    // catalog made here.
    DataSet file = readDataSetXml(path, keepKeyOrder);
    const bool holdsCatalogTable =
        std::any_of(catalogTables().cbegin(), catalogTables().cend(),
                    [&](CatalogTable which) { return file.findTable(tableName(which)) >= 0; });
    if (file.tableCount() > 0 && !holdsCatalogTable)
        throw FileFormatError(u'"' + QDir::toNativeSeparators(path) +
                              u"\" is not a catalog: it holds none of the catalog's tables."_s);
    const DataSet catalog = catalogShapeFor(file);
    if (!hasCatalogShape(file, catalog))
        return readDataSetXml(path, catalog);
    file.setName(catalog.name());
    file.setLocale(catalog.locale());
    return file;
}

} // namespace catalog
