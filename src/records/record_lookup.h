#pragma once

// The look-ups that fill the entry form from what the catalog already knows, the pick lists
// of its combo boxes, and the search bar's scan: the parts of the records subsystem that
// need no widgets.

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"

#include <QStringList>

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

// The search bar's items and the "Books" column each one reads.
const QStringList& searchFields();
QString searchColumn(const QString& field);

// The next row after `current` whose `column` equals `value` character for character,
// wrapping round to the rows before it; `current` itself is never tested (-1: no current
// row). Nothing when no other row matches.
std::optional<qsizetype> findNextMatch(const catalog::DataTable& books, qsizetype column,
                                       QStringView value, qsizetype current);

} // namespace records
