// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_lookup.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QSet>

#include <algorithm>
#include <cstring>
#include <vector>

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

namespace {

// The texts of a long column counted afresh: an open-addressed table whose texts are copied
// once into one buffer, so that each row's text is compared with a copy close at hand rather
// than with the text of whichever distant row offered it first, and no value costs an
// allocation of its own. The slots are small and the hash is worked out inline, as a catalog
// of a million records asks three times per row.
class ColumnTally {
public:
    ColumnTally() : m_slots(kFirstSlots) {}

    void add(QStringView text) {
        const quint32 hash = hashOf(text);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = m_slots[i];
            if (slot.count == 0) {
                slot = {hash, quint32(text.size()), m_texts.size(), 1};
                m_texts.insert(m_texts.end(), text.utf16(), text.utf16() + text.size());
                if (++m_used * 2 > m_slots.size())
                    grow();
                return;
            }
            if (slot.hash == hash && slot.length == quint32(text.size()) &&
                (text.isEmpty() || std::memcmp(m_texts.data() + slot.start, text.utf16(),
                                               size_t(text.size()) * sizeof(char16_t)) == 0)) {
                ++slot.count;
                return;
            }
        }
    }

    template <typename Visit> void forEach(Visit visit) const {
        for (const Slot& slot : m_slots) {
            if (slot.count > 0)
                visit(QStringView(m_texts.data() + slot.start, qsizetype(slot.length)),
                      qsizetype(slot.count));
        }
    }

private:
    static constexpr size_t kFirstSlots = 1024; // a power of two, as the mask needs

    struct Slot {
        quint32 hash = 0;
        quint32 length = 0; // a cell's text is far shorter than 4 G characters
        size_t start = 0;
        size_t count = 0; // 0: a free slot
    };

    // Eight bytes at a time, each mixed in by a multiplication; the last mix spreads every
    // byte over the low bits the mask keeps.
    static quint32 hashOf(QStringView text) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(text.utf16());
        size_t size = size_t(text.size()) * sizeof(char16_t);
        quint64 hash = 0x9E3779B97F4A7C15ULL ^ size;
        for (; size >= 8; size -= 8, bytes += 8) {
            quint64 word = 0;
            std::memcpy(&word, bytes, 8);
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ULL;
            hash ^= hash >> 31;
        }
        quint64 last = 0;
        if (size > 0) // an unset cell's view has no characters to point at
            std::memcpy(&last, bytes, size);
        hash = (hash ^ last) * 0x94D049BB133111EBULL;
        return quint32(hash ^ (hash >> 32));
    }

    void grow() {
        std::vector<Slot> slots(m_slots.size() * 2);
        const size_t mask = slots.size() - 1;
        for (const Slot& slot : m_slots) {
            if (slot.count == 0)
                continue;
            size_t i = slot.hash & mask;
            while (slots[i].count != 0)
                i = (i + 1) & mask;
            slots[i] = slot;
        }
        m_slots = std::move(slots);
    }

    std::vector<Slot> m_slots;
    std::vector<char16_t> m_texts;
    size_t m_used = 0;
};

} // namespace

// "Books" is read once, the rows a few ahead of the counting fetched early, as a long
// catalog's rows lie all over the memory; the counts then take each value once, with its
// number of rows.
void PickListCounts::recount(const catalog::DataSet& catalog) {
    using namespace catalog;
    for (Counts& list : m_lists) {
        list = Counts();
        list.counts.emplace(u" "_s, 1);
    }
    ColumnTally people;
    ColumnTally genres;
    const RowList& books = catalog.table(kBooks).rows();
    constexpr qsizetype kAhead = 8;
    constexpr int kRowLines = 6;
    auto ahead = books.begin() + std::min(kAhead, books.size());
    for (const DataRow& row : books) {
        if (ahead != books.end()) {
            // The three cells lie a few hundred bytes into a row of realistic texts.
            const char* storage = static_cast<const char*>(ahead->storage());
            for (int line = 0; line < kRowLines; ++line)
                __builtin_prefetch(storage + line * 64);
            ++ahead;
        }
        people.add(row.view(BookStar));
        genres.add(row.view(BookGenre));
        people.add(row.view(BookCoStar));
    }
    people.forEach([this](QStringView text, qsizetype rows) { count(List::People, text, rows); });
    genres.forEach([this](QStringView text, qsizetype rows) { count(List::Genres, text, rows); });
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
