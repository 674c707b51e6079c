// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The keyed sorted insertion through which every row enters a catalog table: a linear scan
// by the key column finds the first row whose key does not sort before the new key; if that
// one row holds the new key it is overwritten in place, else the new row is inserted there.
//
// The window's addbook ... addloan wrap these with their own before- and after-steps.

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/data_set.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace catalog {

struct SortedKey {
    QString scanColumn;       // the column the scan compares
    QStringList matchColumns; // all must be equal for the stop row to be overwritten
    // The leading columns a new row writes. An overwritten row keeps its cells after them:
    // columns that another program keeps after a table's own are that program's to change.
    qsizetype writtenColumns = std::numeric_limits<qsizetype>::max();
};

// "Books" scans on "DVD" and matches "DVD" and "ID", "Loaned to" scans on "Name" and matches
// "Name" and "ID"; the other tables scan and match on their first column. Each writes the
// table's own columns.
SortedKey sortedKey(CatalogTable table);

// What overwriting `old` with `row` leaves: the first `written` cells as `row` has them, every
// later one (set, unset or beyond either row's width) as `old` has it.
DataRow keepUnwrittenCells(const DataRow& old, const DataRow& row, qsizetype written);

struct InsertionResult {
    qsizetype position = 0; // where the row now stands
    bool replaced = false;  // an existing row was overwritten rather than a new one added
};

// The sorted scan: walking from the first row, the position of the first row whose value in
// `column` does not sort before `key` (the row count when every row does). While the table
// is known to stand in order by that column (see keepOrder; a table that does not
// keep count of it yet is checked once) the same position is found by halving, so a long
// table costs a few dozen comparisons.
qsizetype sortedScan(const DataTable& table, qsizetype column, QStringView key,
                     const CultureCollation& collation);

InsertionResult insertSorted(DataTable& table, const DataRow& row, const SortedKey& key,
                             const CultureCollation& collation);

// Many insertions into one table, with exactly the results of insertSorted one after the
// other, for imports of many rows. While the table is known to stand in order, the new rows
// and their sort keys are gathered, sorted once and merged into the table by finish(), so an
// import costs one sort and one pass over the table instead of moving half the table per
// row; a table out of order gets the plain insertions. The table holds the new rows only
// after finish() (the destructor finishes too).
class SortedBatch {
public:
    SortedBatch(DataTable& table, SortedKey key, const CultureCollation& collation);
    ~SortedBatch();
    SortedBatch(const SortedBatch&) = delete;
    SortedBatch& operator=(const SortedBatch&) = delete;

    // The column the rows are ordered by.
    qsizetype scanColumn() const { return m_scan; }
    // Makes room for `rows` more insertions at once.
    void reserve(qsizetype rows);
    void insert(DataRow row);
    // The same with the sort key of the row's scan column already made by the batch's
    // collation, for rows whose key serves more than one table.
    void insert(DataRow row, std::string_view key);
    void finish();

private:
    struct KeySpan {
        size_t start = 0;
        size_t length = 0;
    };
    std::string_view newKey(size_t index) const {
        return std::string_view(m_keyBytes).substr(m_keys[index].start, m_keys[index].length);
    }
    // A new row's place in key order: some of its key's bytes, as big-endian words, and the
    // row.
    struct SortEntry {
        std::array<quint64, 3> words;
        size_t row;
        bool sameWords(const SortEntry& other) const {
            return words[0] == other.words[0] && words[1] == other.words[1] &&
                   words[2] == other.words[2];
        }
        bool operator<(const SortEntry& other) const {
            for (size_t w = 0; w < words.size(); ++w) {
                if (words[w] != other.words[w])
                    return words[w] < other.words[w];
            }
            return row < other.row;
        }
    };
    // The new rows in key order, and for each place whether its key equals the one before.
    void sortNewRows(std::vector<SortEntry>& entries, std::vector<bool>& sameKeyAsBefore) const;
    // The words of the entry's key from byte `offset` on.
    void loadWords(SortEntry& entry, size_t offset) const;
    // Entries [begin, end) agree on their words up to `next`: marks them equal where their keys
    // all end there, else reads their next words and sorts them by those; true in that case,
    // when they still need parting from `next` on.
    bool partAgreeing(std::vector<SortEntry>& entries, size_t begin, size_t end, size_t next,
                      std::vector<bool>& sameKeyAsBefore) const;
    // Appends one key's rows to the table.
    void mergeGroup(const RowList& old, qsizetype oldBegin, qsizetype oldEnd,
                    const SortEntry* newBegin, const SortEntry* newEnd);
    bool matches(const DataRow& stop, const DataRow& row) const;

    DataTable& m_table;
    SortedKey m_key;
    const CultureCollation& m_collation;
    bool m_gathering = false; // false: plain insertions
    qsizetype m_scan = 0;
    QList<qsizetype> m_matchColumns; // besides the scan column, which a group shares
    std::vector<DataRow> m_rows;     // new rows in the order given
    std::vector<KeySpan> m_keys;     // their scan keys, all in one buffer
    std::string m_keyBytes;
    std::vector<DataRow> m_groupFront; // reused while merging one key's rows
};

// A row of `table` whose cells are `texts` in column order (any further cells unset).
DataRow rowFromTexts(const DataTable& table, const QStringList& texts);

// Inserts `texts` (all the table's columns, in order) into the catalog table `which`.
InsertionResult insertCatalogRow(DataSet& catalog, CatalogTable which, const QStringList& texts,
                                 const CultureCollation& collation);

// The eight cells of a new loan: the seven given texts and "Returned" = "Still Out".
QStringList loanTexts(const QString& name, const QString& address, const QString& city,
                      const QString& state, const QString& zip, const QString& id,
                      const QString& date);

} // namespace catalog
