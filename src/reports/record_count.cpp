#include "reports/record_count.h"

#include "catalog/catalog_schema.h"

using namespace Qt::StringLiterals;

namespace reports {

qsizetype countRecords(const catalog::DataSet& catalog, const QString& field, const QString& value,
                       const QLocale& locale) {
    const catalog::DataTable& books = catalog.table(catalog::kBooks);
    if (field == u"All" || field == u"Select")
        return books.rowCount();
    const qsizetype column = fieldColumn(books, field);
    if (column < 0)
        throw UnknownFieldError(u"There is no field \""_s + field +
                                u"\" to count; choose one from the list."_s);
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
