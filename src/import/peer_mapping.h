// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Which catalog field each source column goes to: guessed from the column names, ready-made
// for Tellico's and GCstar's fields, changed by the user, and remembered for files whose header
// is the same.

#include "import/peer_source.h"

namespace peer {

// The targets besides the 23 columns of "Books" (named as those are): the review and rating of
// the title (the "Rating" table), and two that take the first and second value of a list.
inline constexpr QStringView kReviewTarget = u"Review";
inline constexpr QStringView kRatingTarget = u"DVD Rating";
inline constexpr QStringView kStarAndCoStarTarget = u"Star + CoStar";
inline constexpr QStringView kGenreAndSubgenreTarget = u"Genre + Subgenre";

// Every target, in the order a list offers them: the columns of "Books", then the four above.
const QStringList& targetNames();
// The target named `name` (in any case), or "" when there is none.
QString findTarget(QStringView name);

// One target per source column, "" for a column that is not imported.
struct Mapping {
    QStringList targets;
    qsizetype titleColumn() const; // the column that goes to "DVD", or -1
};

// The mapping a file gets before the user changes it: Tellico's fields (in its XML or its CSV,
// whose header names them by their titles) and GCstar's by a table of their own, other columns
// by their names: the catalog's own column names (so that a CSV the tool wrote comes back as
// it was) and the names spreadsheets commonly use. No target is given to two columns.
Mapping guessMapping(const SourceFile& file);

// Applies "SOURCE=FIELD" to `mapping`: the column named SOURCE (exactly, else in any case, else
// by its number from 1) goes to the target FIELD, or is not imported when FIELD is empty or
// "-". Throws ImportError for a column or a target that does not exist.
void applyMapping(Mapping& mapping, const QStringList& columns, QStringView assignment);

// A mapping remembered per header: `headerKey` names the header (the column names, in order),
// `mappingText` writes a mapping as "SOURCE=FIELD" lines and `mappingFromText` reads it back for
// the same header, leaving out what no longer applies. The window keeps them in its settings.
QString headerKey(const QStringList& columns);
QString mappingText(const Mapping& mapping, const QStringList& columns);
Mapping mappingFromText(const QString& text, const QStringList& columns);

} // namespace peer
