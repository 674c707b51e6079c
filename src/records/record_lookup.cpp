// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_lookup.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QSet>

#include <algorithm>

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

namespace {

constexpr std::array<QStringView, 3> kCountedTables = {catalog::kBooks, catalog::kPublishers,
                                                       catalog::kStore};

// Two tables share their rows when one is an unwritten copy of the other: a table being
// written to while a copy shares its rows first takes rows of its own.
bool sharesRows(const catalog::DataTable& a, const catalog::DataTable& b) {
    return a.rowCount() == b.rowCount() && a.rows().constData() == b.rows().constData();
}

} // namespace

bool PickListCounts::matches(const catalog::DataSet& catalog) const {
    if (!m_witnessed)
        return false;
    for (size_t i = 0; i < kCountedTables.size(); ++i) {
        if (!sharesRows(catalog.table(kCountedTables[i]), m_witness[i]))
            return false;
    }
    return true;
}

void PickListCounts::update(const catalog::DataSet& catalog) {
    if (!matches(catalog))
        recount(catalog);
}

void PickListCounts::recount(const catalog::DataSet& catalog) {
    using namespace catalog;
    for (Counts& list : m_lists) {
        list = Counts();
        list.counts.emplace(u" "_s, 1);
    }
    for (const DataRow& row : catalog.table(kBooks).rows())
        countRow(CatalogTable::Books, row, 1);
    for (const DataRow& row : catalog.table(kPublishers).rows())
        countRow(CatalogTable::Publishers, row, 1);
    for (const DataRow& row : catalog.table(kStore).rows())
        countRow(CatalogTable::Store, row, 1);
    takeWitness(catalog);
}

void PickListCounts::takeWitness(const catalog::DataSet& catalog) {
    for (size_t i = 0; i < kCountedTables.size(); ++i)
        m_witness[i] = catalog.table(kCountedTables[i]);
    m_witnessed = true;
}

void PickListCounts::beginChange(const catalog::DataSet& catalog) {
    if (m_changeDepth++ > 0)
        return;
    m_following = matches(catalog);
    m_witness = {};
    m_witnessed = false;
}

void PickListCounts::endChange(const catalog::DataSet& catalog) {
    if (--m_changeDepth == 0 && m_following)
        takeWitness(catalog);
}

void PickListCounts::rowAdded(catalog::CatalogTable table, const catalog::DataRow& row) {
    if (m_following)
        countRow(table, row, 1);
}

void PickListCounts::rowRemoved(catalog::CatalogTable table, const catalog::DataRow& row) {
    if (m_following)
        countRow(table, row, -1);
}

// In the order the rebuild offers them; the order does not change the counts.
void PickListCounts::countRow(catalog::CatalogTable table, const catalog::DataRow& row,
                              qsizetype delta) {
    using namespace catalog;
    switch (table) {
    case CatalogTable::Books:
        count(List::People, row.view(BookStar), delta);
        count(List::Genres, row.view(BookGenre), delta);
        count(List::People, row.view(BookCoStar), delta);
        break;
    case CatalogTable::Publishers:
        count(List::Studios, row.view(0), delta);
        break;
    case CatalogTable::Store:
        count(List::Stores, row.view(0), delta);
        break;
    case CatalogTable::Rating:
    case CatalogTable::LoanedTo:
        break;
    }
}

void PickListCounts::count(List which, QStringView value, qsizetype delta) {
    Counts& list = m_lists[static_cast<size_t>(which)];
    const auto found = list.counts.find(value);
    if (found == list.counts.end()) {
        if (delta <= 0)
            return; // never counted: the counts follow only what they were told
        list.counts.emplace(value.toString(), delta);
    } else if ((found->second += delta) > 0) {
        return;
    } else {
        list.counts.erase(found);
    }
    if (!list.whole)
        list.touched.insert(value.toString());
}

PickListCounts::Changes PickListCounts::takeChanges(List which) {
    Counts& list = m_lists[static_cast<size_t>(which)];
    Changes changes;
    if (list.whole) {
        changes.whole = true;
        changes.entries = values(which);
    } else {
        for (const QString& value : list.touched)
            (list.counts.contains(value) ? changes.counted : changes.uncounted).append(value);
    }
    list.whole = false;
    list.touched.clear();
    return changes;
}

QStringList PickListCounts::values(List which) const {
    const Counts& list = m_lists[static_cast<size_t>(which)];
    QStringList values;
    values.reserve(static_cast<qsizetype>(list.counts.size()));
    for (const auto& [value, count] : list.counts)
        values.append(value);
    return values;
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

// Runs over the whole table at every press, so it goes through the keys the table keeps for
// the column rather than through every row.
std::optional<qsizetype> findNextMatch(const catalog::DataTable& books, qsizetype column,
                                       QStringView value, qsizetype current) {
    const qsizetype count = books.rowCount();
    const qsizetype after = std::clamp<qsizetype>(current + 1, 0, count);
    if (const qsizetype hit = books.findTextInColumn(column, after, count, value); hit >= 0)
        return hit;
    const qsizetype before = std::clamp<qsizetype>(current, 0, count);
    if (const qsizetype hit = books.findTextInColumn(column, 0, before, value); hit >= 0)
        return hit;
    return std::nullopt;
}

} // namespace records
