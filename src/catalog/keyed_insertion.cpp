// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/keyed_insertion.h"

#include "catalog/kept_order.h"

#include <algorithm>
#include <optional>

using namespace Qt::StringLiterals;

namespace catalog {

SortedKey sortedKey(CatalogTable table) {
    const QStringList& columns = columnNames(table);
    if (table == CatalogTable::Books)
        return {columns[BookTitle], {columns[BookTitle], columns[BookId]}, columns.size()};
    // A loan is one disc lent to one person: a second disc lent to the same name is a loan of
    // its own, and the first one stays on record while that disc is out.
    if (table == CatalogTable::LoanedTo)
        return {columns[LoanName], {columns[LoanName], columns[LoanId]}, columns.size()};
    return {columns.first(), {columns.first()}, columns.size()};
}

DataRow keepUnwrittenCells(const DataRow& old, const DataRow& row, qsizetype written) {
    if (old.nextSetCell(written) < 0 && row.nextSetCell(written) < 0)
        return row;
    DataRow kept = row;
    const qsizetype width = std::max(old.cellCount(), row.cellCount());
    for (qsizetype column = std::max<qsizetype>(written, 0); column < width; ++column)
        kept.setValue(column, old.value(column));
    return kept;
}

namespace {

// A table whose order nobody has asked about yet is checked once; from then on it keeps count.
bool knownSorted(const DataTable& table, qsizetype column, const CultureCollation& collation) {
    keepOrder(table, column, collation);
    return knownInOrder(table, column, collation).value_or(false);
}

// Eight bytes of `key` from `offset` on, big-endian, zero-padded past its end. Keys hold no
// zero bytes, so the padding orders a key that ends before any key that goes on, as the
// byte comparison of the whole keys does.
quint64 keyWord(std::string_view key, size_t offset) {
    quint64 word = 0;
    for (size_t i = 0; i < 8; ++i)
        word = word << 8 | (offset + i < key.size() ? quint8(key[offset + i]) : 0u);
    return word;
}

} // namespace

qsizetype sortedScan(const DataTable& table, qsizetype column, QStringView key,
                     const CultureCollation& collation) {
    const auto& rows = table.rows();
    if (knownSorted(table, column, collation)) {
        const auto stop = std::partition_point(rows.cbegin(), rows.cend(), [&](const DataRow& row) {
            return collation.less(row.view(column), key);
        });
        return stop - rows.cbegin();
    }
    qsizetype position = 0;
    while (position < rows.size() && collation.less(rows[position].view(column), key))
        ++position;
    return position;
}

InsertionResult insertSorted(DataTable& table, const DataRow& row, const SortedKey& key,
                             const CultureCollation& collation) {
    const qsizetype scan = table.column(key.scanColumn);
    const qsizetype position = sortedScan(table, scan, row.view(scan), collation);

    InsertionResult result{position, false};
    if (position < table.rowCount()) {
        const DataRow& stop = table.rows()[position];
        result.replaced = std::all_of(
            key.matchColumns.cbegin(), key.matchColumns.cend(), [&](const QString& name) {
                const qsizetype column = table.column(name);
                return collation.equal(stop.view(column), row.view(column));
            });
    }
    if (result.replaced)
        table.row(position) = keepUnwrittenCells(table.rows()[position], row, key.writtenColumns);
    else
        table.insertRow(position, row);
    return result;
}

SortedBatch::SortedBatch(DataTable& table, SortedKey key, const CultureCollation& collation)
    : m_table(table), m_key(std::move(key)), m_collation(collation) {
    m_scan = table.column(m_key.scanColumn);
    if (!knownSorted(table, m_scan, collation))
        return;
    m_gathering = true;
    for (const QString& name : m_key.matchColumns) {
        if (const qsizetype column = table.column(name); column != m_scan)
            m_matchColumns.append(column);
    }
}

SortedBatch::~SortedBatch() {
    finish();
}

void SortedBatch::reserve(qsizetype rows) {
    if (!m_gathering || rows <= 0)
        return;
    m_rows.reserve(m_rows.size() + size_t(rows));
    m_keys.reserve(m_keys.size() + size_t(rows));
}

void SortedBatch::insert(DataRow row) {
    if (!m_gathering) {
        insertSorted(m_table, row, m_key, m_collation);
        return;
    }
    const size_t start = m_keyBytes.size();
    m_collation.appendSortKey(row.view(m_scan), m_keyBytes);
    m_keys.push_back({start, m_keyBytes.size() - start});
    m_rows.push_back(std::move(row));
}

void SortedBatch::insert(DataRow row, std::string_view key) {
    if (!m_gathering) {
        insertSorted(m_table, row, m_key, m_collation);
        return;
    }
    m_keys.push_back({m_keyBytes.size(), key.size()});
    m_keyBytes.append(key);
    m_rows.push_back(std::move(row));
}

bool SortedBatch::matches(const DataRow& stop, const DataRow& row) const {
    return std::all_of(m_matchColumns.cbegin(), m_matchColumns.cend(), [&](qsizetype column) {
        return m_collation.equal(stop.view(column), row.view(column));
    });
}

// One key's rows: the table's rows [oldBegin, oldEnd) in their order and the new rows in the
// order given. Inserting one by one, each new row meets the group's first row: a match takes
// its place, anything else goes in front of it. So the rows put in front come out last first,
// and of the table's own rows only the first can be replaced.
void SortedBatch::mergeGroup(const RowList& old, qsizetype oldBegin, qsizetype oldEnd,
                             const SortEntry* newBegin, const SortEntry* newEnd) {
    m_groupFront.clear();
    std::optional<DataRow> oldFirst;
    if (oldBegin < oldEnd)
        oldFirst = old[oldBegin];
    for (const SortEntry* at = newBegin; at != newEnd; ++at) {
        DataRow& row = m_rows[at->row];
        DataRow* front = !m_groupFront.empty() ? &m_groupFront.back()
                         : oldFirst            ? &*oldFirst
                                               : nullptr;
        if (front != nullptr && matches(*front, row))
            *front = keepUnwrittenCells(*front, row, m_key.writtenColumns);
        else
            m_groupFront.push_back(std::move(row));
    }
    for (auto it = m_groupFront.rbegin(); it != m_groupFront.rend(); ++it)
        m_table.appendRow(std::move(*it));
    if (oldFirst) {
        m_table.appendRow(std::move(*oldFirst));
        for (qsizetype i = oldBegin + 1; i < oldEnd; ++i)
            m_table.appendRow(old[i]);
    }
}

void SortedBatch::loadWords(SortEntry& entry, size_t offset) const {
    const std::string_view key = newKey(entry.row);
    for (size_t w = 0; w < entry.words.size(); ++w)
        entry.words[w] = keyWord(key, offset + 8 * w);
}

bool SortedBatch::partAgreeing(std::vector<SortEntry>& entries, size_t begin, size_t end,
                               size_t next, std::vector<bool>& sameKeyAsBefore) const {
    // Keys that agree up to where they all end are equal.
    bool ended = true;
    for (size_t i = begin; i < end; ++i)
        ended = newKey(entries[i].row).size() <= next && ended;
    if (ended) {
        for (size_t i = begin + 1; i < end; ++i)
            sameKeyAsBefore[i] = true;
        return false;
    }
    for (size_t i = begin; i < end; ++i)
        loadWords(entries[i], next);
    std::sort(entries.begin() + qsizetype(begin), entries.begin() + qsizetype(end));
    return true;
}

void SortedBatch::sortNewRows(std::vector<SortEntry>& entries,
                              std::vector<bool>& sameKeyAsBefore) const {
    // The keys 24 bytes at a time: all rows by their first 24 bytes, then each run of rows
    // that agree so far by the next 24, until every run is one row or keys that have ended,
    // which are equal. Most keys part within their first 24 bytes, which are read in the
    // order the keys were made, side by side in one array; only the runs that agree further
    // read on. Rows of equal keys keep the order they were given in.
    entries.resize(m_rows.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        entries[i].row = i;
        loadWords(entries[i], 0);
    }
    // Rows that come in order (a table written sorted, a column the rows all leave empty)
    // cost one look.
    if (!std::is_sorted(entries.begin(), entries.end()))
        std::sort(entries.begin(), entries.end());
    sameKeyAsBefore.assign(entries.size(), false);

    struct Run {
        size_t begin, end, offset; // sorted by the words from `offset` on
    };
    std::vector<Run> runs{{0, entries.size(), 0}};
    while (!runs.empty()) {
        const Run run = runs.back();
        runs.pop_back();
        const size_t next = run.offset + sizeof(SortEntry::words);
        for (size_t begin = run.begin; begin < run.end;) {
            size_t end = begin + 1;
            while (end < run.end && entries[end].sameWords(entries[begin]))
                ++end;
            if (end - begin > 1 && partAgreeing(entries, begin, end, next, sameKeyAsBefore))
                runs.push_back({begin, end, next});
            begin = end;
        }
    }
}

void SortedBatch::finish() {
    if (!m_gathering)
        return;
    m_gathering = false;

    std::vector<SortEntry> order;
    std::vector<bool> sameKeyAsBefore;
    sortNewRows(order, sameKeyAsBefore);

    // The table's rows and the new ones go back into the table in one pass.
    const RowList old = m_table.rows();
    forgetOrder(m_table); // the merge below vouches for it
    m_table.clearRows();
    m_table.reserveRows(old.size() + qsizetype(m_rows.size()));
    // The key of one table row at a time: the merge walks the table once, in order.
    std::string oldKey;
    qsizetype oldKeyOf = -1;
    const auto keyOfOld = [&](qsizetype index) -> std::string_view {
        if (index != oldKeyOf) {
            oldKey.clear();
            m_collation.appendSortKey(old[index].view(m_scan), oldKey);
            oldKeyOf = index;
        }
        return oldKey;
    };

    qsizetype i = 0;
    for (size_t j = 0; j < order.size();) {
        qsizetype oldEnd = i;
        if (i < old.size()) {
            const std::string_view key = newKey(order[j].row);
            while (i < old.size() && keyOfOld(i) < key)
                m_table.appendRow(old[i++]);
            oldEnd = i;
            while (oldEnd < old.size() && keyOfOld(oldEnd) == key)
                ++oldEnd;
        }
        size_t newEnd = j + 1;
        while (newEnd < order.size() && sameKeyAsBefore[newEnd])
            ++newEnd;
        mergeGroup(old, i, oldEnd, order.data() + j, order.data() + newEnd);
        i = oldEnd;
        j = newEnd;
    }
    while (i < old.size())
        m_table.appendRow(old[i++]);

    keepOrderOfSortedRows(m_table, m_scan, m_collation);
    m_rows.clear();
    m_keys.clear();
    m_keyBytes.clear();
}

DataRow rowFromTexts(const DataTable& table, const QStringList& texts) {
    DataRow row = table.newRow();
    for (qsizetype column = 0; column < texts.size() && column < table.columnCount(); ++column)
        row.setText(column, texts[column]);
    return row;
}

InsertionResult insertCatalogRow(DataSet& catalog, CatalogTable which, const QStringList& texts,
                                 const CultureCollation& collation) {
    DataTable& table = catalog.table(tableName(which));
    return insertSorted(table, rowFromTexts(table, texts), sortedKey(which), collation);
}

QStringList loanTexts(const QString& name, const QString& address, const QString& city,
                      const QString& state, const QString& zip, const QString& id,
                      const QString& date) {
    return {name, address, city, state, zip, id, date, kStillOut.toString()};
}

} // namespace catalog
