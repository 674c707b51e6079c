// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The import itself: what the preview showed, written into the catalog in one go, or not at
// all.

#include "import/peer_preview.h"

#include <QLocale>

#include <functional>

namespace peer {

enum class ImportMode {
    Append,  // add new rows; records already there stay as they are
    Merge,   // add new rows; fill the empty fields of conflicting records
    Replace, // add new rows; the file's values (empty ones too) replace the mapped fields of
             // conflicting records
};
QString modeName(ImportMode mode); // "append", "merge", "replace"
std::optional<ImportMode> modeFromName(QStringView name);

struct ImportReport {
    qsizetype added = 0;     // new records and possible duplicates
    qsizetype updated = 0;   // conflicting records changed by Merge or Replace
    qsizetype unchanged = 0; // the same, and conflicting records that Append leaves
    qsizetype refused = 0;
    qsizetype loans = 0; // "Loaned to" rows added
    // What the catalog could not take as it came: reviews of a title that has one, loans of
    // refused rows, and what the reader passed over. A loan's due date and note go into
    // "Loan Terms" with it.
    QStringList notes;
    // The first record the import added or changed, in file order, where it now stands in
    // "Books"; -1 when it changed none.
    qsizetype firstRecord = -1;
    bool cancelled = false;
};

// Told of the progress, every few hundred rows and at the end; returning false cancels.
using ImportProgress = std::function<bool(qsizetype done, qsizetype total)>;

// Writes the plan into `catalog` as `preview` classed its rows: new records and possible
// duplicates through the catalog's keyed insertion, each with its review in "Rating" (the
// catalog keeps one review per title: a title that has one keeps it, except as the mode says
// for conflicting records) and its studio and store in "Publishers" and "Store" when those
// are not there yet; conflicting records as the mode says; then the loans, each a "Loaned
// to" row with the disc's ID, the loan day as the catalog stamps a loan, and "Still Out". The
// preview must have been made of this plan and this catalog.
//
// Everything is made on a copy, which replaces `catalog` only at the end: a failure (an
// exception) or a cancel leaves it as it was.
ImportReport applyImport(catalog::DataSet& catalog, const ImportPlan& plan, const Preview& preview,
                         ImportMode mode, const catalog::CultureCollation& collation,
                         const QLocale& locale = QLocale(), const ImportProgress& progress = {});

} // namespace peer
