#include "records/record_lookup.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace records {

std::optional<qsizetype> findByKey(const catalog::DataTable& table, QStringView key,
                                   const catalog::CultureCollation& collation) {
    const qsizetype stop = catalog::sortedScan(table, 0, key, collation);
    if (stop < table.rowCount() && collation.equal(table.row(stop).view(0), key))
        return stop;
    return std::nullopt;
}

namespace {

// A pick list under construction: entries in the order offered, repeats refused by an exact
// comparison through a hash set rather than a walk of the list. The set holds views of the
// catalog's own texts, which stay put while the lists are built, so only a value not seen
// before is copied.
class Offers {
public:
    Offers() { offer(u" "); }
    void offer(QStringView value) {
        if (!m_seen.contains(value)) {
            m_seen.insert(value);
            m_entries.append(value.toString());
        }
    }
    QStringList entries() const { return m_entries; }

private:
    QSet<QStringView> m_seen;
    QStringList m_entries;
};

} // namespace

PickLists buildPickLists(const catalog::DataSet& catalog) {
    using namespace catalog;
    Offers stars, coStars, genres, studios, stores;
    for (const DataRow& row : catalog.table(kBooks).rows()) {
        stars.offer(row.view(BookStar));
        genres.offer(row.view(BookGenre));
        coStars.offer(row.view(BookCoStar));
        stars.offer(row.view(BookCoStar));
        coStars.offer(row.view(BookStar));
    }
    for (const DataRow& row : catalog.table(kPublishers).rows())
        studios.offer(row.view(0));
    for (const DataRow& row : catalog.table(kStore).rows())
        stores.offer(row.view(0));
    return {stars.entries(), coStars.entries(), genres.entries(), studios.entries(),
            stores.entries()};
}

const QStringList& searchFields() {
    static const QStringList fields = {u"Case"_s,     u"CoStar"_s, u"Country"_s, u"Director"_s,
                                       u"DVD"_s,      u"Genre"_s,  u"Price"_s,   u"Producer"_s,
                                       u"Room"_s,     u"Shelf"_s,  u"Star"_s,    u"Studio"_s,
                                       u"Subgenre"_s, u"Year"_s};
    return fields;
}

QString searchColumn(const QString& field) {
    return field == u"Year" ? u"Year Released"_s : field;
}

std::optional<qsizetype> findNextMatch(const catalog::DataTable& books, qsizetype column,
                                       QStringView value, qsizetype current) {
    const qsizetype count = books.rowCount();
    const auto matches = [&](qsizetype i) {
        return books.row(i).view(column) == value;
    };
    for (qsizetype i = current + 1; i < count; ++i)
        if (matches(i))
            return i;
    for (qsizetype i = 0; i < current && i < count; ++i)
        if (matches(i))
            return i;
    return std::nullopt;
}

} // namespace records
