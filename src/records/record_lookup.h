// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The look-ups that fill the entry form from what the catalog already knows, the pick lists
// of its combo boxes, and the search bar's scan: the parts of the records subsystem that
// need no widgets.

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "catalog/text_keys.h"

#include <QStringList>

#include <array>
#include <optional>

namespace records {

// The row whose column 0 holds `key`: the sorted scan's stop row, if it equals the key under
// the collation. Only that row is tested, so a table out of order can miss a key it holds.
std::optional<qsizetype> findByKey(const catalog::DataTable& table, QStringView key,
                                   const catalog::CultureCollation& collation);

// The entries of the five pick lists, each a single space first and then every value offered
// in catalog order, without exact (case-sensitive) repeats; the combo boxes sort them.
struct PickLists {
    QStringList stars, coStars, genres, studios, stores;
};
PickLists buildPickLists(const catalog::DataSet& catalog);

// The pick lists kept up to date instead of rebuilt from every row: how many times the
// catalog offers each value to each list. The window tells the counts of every row it stores,
// overwrites or removes, and the grid of every row it writes, so bringing the lists up to date
// costs what changed, not what the catalog holds.
//
// A change nobody told of (a catalog opened or imported, a table written elsewhere) is noticed
// and counted afresh: the counts keep a copy of the three tables they read, taken while they
// matched them, and a table written since no longer shares its rows with that copy. The copy
// is dropped while a told change is made, so a told change never makes a table copy its rows.
class PickListCounts {
public:
    // The star and the co-star lists offer the same values (each takes both the star and the
    // co-star of every record), so they share one count.
    enum class List { People, Genres, Studios, Stores };

    // Counts afresh unless every change since the counts last matched the catalog was told.
    void update(const catalog::DataSet& catalog);
    bool matches(const catalog::DataSet& catalog) const;

    // A told change: between begin and end the catalog changes only by the rows told as they
    // enter or leave their tables. Changes may nest. The counts follow only if
    // they matched the catalog when the outermost change began; otherwise the next update
    // counts afresh.
    void beginChange(const catalog::DataSet& catalog);
    void rowAdded(catalog::CatalogTable table, const catalog::DataRow& row);
    void rowRemoved(catalog::CatalogTable table, const catalog::DataRow& row);
    void endChange(const catalog::DataSet& catalog);
    class Change {
    public:
        Change(PickListCounts& counts, const catalog::DataSet& catalog)
            : m_counts(counts), m_catalog(catalog) {
            m_counts.beginChange(m_catalog);
        }
        ~Change() { m_counts.endChange(m_catalog); }
        Change(const Change&) = delete;
        Change& operator=(const Change&) = delete;

    private:
        PickListCounts& m_counts;
        const catalog::DataSet& m_catalog;
    };

    // What became of one list since its changes were last taken: after counting afresh the
    // whole list, else the values that may have entered it (counted now) or left it (no longer
    // counted). The single space is always counted.
    struct Changes {
        bool whole = false;
        QStringList entries; // the whole list, in no particular order
        QStringList counted, uncounted;
    };
    Changes takeChanges(List list);
    // The values of a list, in no particular order.
    QStringList values(List list) const;

private:
    struct Counts {
        catalog::TextMap<qsizetype> counts;
        catalog::TextSet touched; // crossed zero since taken
        bool whole = true;
    };

    void recount(const catalog::DataSet& catalog);
    void takeWitness(const catalog::DataSet& catalog);
    void countRow(catalog::CatalogTable table, const catalog::DataRow& row, qsizetype delta);
    void count(List list, QStringView value, qsizetype delta);

    std::array<Counts, 4> m_lists;
    // "Books", "Publishers" and "Store" as last counted, sharing their rows with the catalog's.
    std::array<catalog::DataTable, 3> m_witness;
    bool m_witnessed = false;
    int m_changeDepth = 0;
    bool m_following = false; // the told change began with the counts matching the catalog
};

// The search bar's items; catalog::booksColumnOfField names the column each one reads.
const QStringList& searchFields();

// The next row after `current` whose `column` equals `value` character for character,
// wrapping round to the rows before it; `current` itself is never tested (-1: no current
// row). Nothing when no other row matches.
std::optional<qsizetype> findNextMatch(const catalog::DataTable& books, qsizetype column,
                                       QStringView value, qsizetype current);

} // namespace records
