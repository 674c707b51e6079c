// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/record_count.h"

#include "catalog/catalog_schema.h"

using namespace Qt::StringLiterals;

namespace reports {

// Built once on the first call and kept for the program's life, so callers may hold the reference;
// the order is the order of the wizard's list.
const QStringList& countFields() {
    static const QStringList fields = {
        u"All"_s,      u"Case"_s,     u"CoStar"_s,        u"Country"_s, u"Cover Type"_s,
        u"Director"_s, u"DVD"_s,      u"Genre"_s,         u"ID"_s,      u"Length"_s,
        u"Price"_s,    u"Producer"_s, u"Purchase Date"_s, u"Room"_s,    u"Shelf"_s,
        u"Star"_s,     u"Studio"_s,   u"Subgenre"_s,      u"Year"_s};
    return fields;
}

qsizetype countRecords(const catalog::DataSet& catalog, const QString& field, const QString& value,
                       const QLocale& locale) {
    const catalog::DataTable& books = catalog.table(catalog::kBooks);
    // These two texts return before any column lookup, so they never throw and `value` is never
    // read.
    if (field == u"All" || field == u"Select")
        return books.rowCount();
    const qsizetype column = fieldColumn(books, field);
    // The check comes before any row is read, so an unknown field throws even when the table is
    // empty.
    if (column < 0)
        throw UnknownFieldError(u"There is no field \""_s + field +
                                u"\" to count; choose one from the list."_s);
    // Built once from the value and culture, then asked about each record's cell in that one
    // column.
    const CultureValueMatch match(value, locale);
    qsizetype count = 0;
    for (const catalog::DataRow& record : books.rows()) {
        if (match.matches(record.view(column)))
            ++count;
    }
    return count;
}

QString countMessage(qsizetype count) {
    return QString::number(count) + u" cds are in your library that match."_s;
}

} // namespace reports
