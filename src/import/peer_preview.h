// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What an import would do, before it does anything: each source row as the catalog would take
// it (the plan), and how each compares with what the catalog already holds (the preview).

#include "catalog/culture_collation.h"
#include "catalog/data_set.h"
#include "import/peer_mapping.h"

#include <array>
#include <string>
#include <vector>

namespace peer {

// One source row as the catalog would take it.
struct ImportRecord {
    QStringList book; // the 23 texts of "Books", in column order; "" where nothing is mapped
    QString review;   // for "Rating"
    QString rating;
};

struct ImportPlan {
    QList<bool> mapped; // for each "Books" column, whether a source column goes there
    bool reviewMapped = false;
    bool ratingMapped = false;
    QList<ImportRecord> records; // one per source row, in file order
    SourceTable source;          // the places and loans; its rows are not kept
    QStringList notes;           // the reader's
};

// Applies `mapping` to the rows of `file`. Two columns that go to one field are joined with
// "; ", as the peers join a field's values; "Star + CoStar" and "Genre + Subgenre" take the
// first and second value of their column: the rows of a table ("|", the name before ":"), else
// the values of a list ("; "). Throws ImportError, naming the file, when no column goes to the
// title.
ImportPlan planImport(const SourceFile& file, const Mapping& mapping);

enum class RowClass {
    New,               // no record of that title
    Same,              // a record of that title and ID with the same values is there
    Conflicting,       // a record of that title and ID is there, with other values
    PossibleDuplicate, // the title is there, under another ID or none
    Refused,           // no title
};
inline constexpr qsizetype kRowClassCount = 5;
QString
rowClassName(RowClass kind); // "new", "same", "conflicting", "possible duplicate", "refused"

struct PreviewRow {
    RowClass kind = RowClass::New;
    // The record it was compared with: a row of the catalog's "Books", or an earlier row of the
    // import itself (its source row); -1 when there is none.
    qsizetype catalogRow = -1;
    qsizetype earlierRow = -1;
    QString detail; // why, for the lines of a preview: which record, which values differ
};

struct Preview {
    QList<PreviewRow> rows; // one per source row
    std::array<qsizetype, kRowClassCount> counts{};
    // Each row's title as the collation orders it, kept for the import's insertions.
    std::vector<std::string> titleKeys;
    qsizetype count(RowClass kind) const { return counts[size_t(kind)]; }
};

// Compares each record with the catalog's "Books" (and, where the review or rating is mapped,
// with "Rating"), and with the rows of the import before it: titles and IDs as the catalog's
// keys compare them (the culture collation), the other values character for character.
Preview previewImport(const ImportPlan& plan, const catalog::DataSet& catalog,
                      const catalog::CultureCollation& collation);

// "entry 4: possible duplicate: ..." for a row that is not new or the same; "" otherwise.
QString previewLine(const ImportPlan& plan, const Preview& preview, qsizetype row);

} // namespace peer
