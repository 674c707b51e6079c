// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog/row_list.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace catalog {

// Something derived from a table's rows and kept beside them, such as whether they stand in
// some order (see kept_order.h): the table tells it of every change to its rows, so that it
// keeps up by looking at the rows changed alone. A table has one at most. It travels with
// copies of the table, each copy getting its own clone, and is no part of the table's value.
class RowWatcher {
public:
    virtual ~RowWatcher() = default;
    virtual std::unique_ptr<RowWatcher> clone() const = 0;
    // Row `index` is handed out to be written at once: in `column`, or with -1 in any column.
    // Its new cells are there from the watcher's next call on.
    virtual void writing(const RowList& rows, qsizetype index, qsizetype column) = 0;
    // A row is about to go in at `index` (the row count for the end), and has gone in.
    virtual void inserting(const RowList& rows, qsizetype index) = 0;
    virtual void inserted(const RowList& rows, qsizetype index) = 0;
    // The row at `index` is about to go, and has gone.
    virtual void removing(const RowList& rows, qsizetype index) = 0;
    virtual void removed(const RowList& rows, qsizetype index) = 0;
    // Every row has gone.
    virtual void cleared() = 0;

protected:
    RowWatcher() = default;
    RowWatcher(const RowWatcher&) = default;
    RowWatcher& operator=(const RowWatcher&) = default;
};

class DataTable {
public:
    DataTable() = default;
    explicit DataTable(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // Columns.
    qsizetype columnCount() const { return m_columns.size(); }
    const QStringList& columnNames() const { return m_columns; }
    const QString& columnName(qsizetype index) const;
    // Adds a text column at the end; a name already taken (exactly) is refused.
    qsizetype addColumn(const QString& name);
    bool hasColumn(const QString& exactName) const { return m_columnIndex.contains(exactName); }
    // Exact match first, else the single case-insensitive match, else -1.
    qsizetype findColumn(QStringView name) const;
    // As findColumn, but a miss throws LookupError naming the column and the table.
    qsizetype column(QStringView name) const;

    // Rows, indexed from 0 in table order.
    qsizetype rowCount() const { return m_rows.size(); }
    const DataRow& row(qsizetype index) const;
    // Writable access, to write to at once: the row watcher, if any, is told so and reads the
    // row again on its next call, and what the searches kept of the rows near this one (see
    // findTextInColumn) is forgotten, so a reference held across either may leave them stale.
    DataRow& row(qsizetype index);
    const RowList& rows() const { return m_rows; }
    DataRow newRow() const { return DataRow(columnCount()); }
    void appendRow(DataRow row);
    void insertRow(qsizetype index, DataRow row);
    void removeRow(qsizetype index);
    void clearRows();
    void reserveRows(qsizetype count) { m_rows.reserve(count); }

    // The index of the first row from `from` on whose text in `column` `match` accepts, else
    // -1. The quick way through one column of a long table: it walks the rows chunk by chunk
    // and reads ahead, where row(i) would look each row up on its own.
    template <typename Match>
    qsizetype findInColumn(qsizetype column, qsizetype from, Match match) const {
        return findInColumn(column, from, m_rows.size(), match);
    }
    // The same over the rows from `from` up to, not including, `to`.
    template <typename Match>
    qsizetype findInColumn(qsizetype column, qsizetype from, qsizetype to, Match match) const {
        constexpr qsizetype kAhead = 8;
        const auto end = m_rows.begin() + to;
        auto ahead = m_rows.begin() + std::min(from + kAhead, to);
        for (auto it = m_rows.begin() + from; it != end; ++it) {
            if (ahead != end) {
                __builtin_prefetch(ahead->storage());
                ++ahead;
            }
            if (match(it->view(column)))
                return it.index();
        }
        return -1;
    }

    // The index of the first row from `from` up to, not including, `to` whose text in
    // `column` is exactly `text` (an unset cell reads as ""), else -1. The search bar's way
    // through a long table: each chunk of rows keeps a key per row for a column once searched
    // (the text's length, and a digest of the text once a search has read it), so that a
    // search reads one short array per chunk and only the rows whose key matches. The first
    // search of a column, or of a chunk since it was written to, reads every row once.
    qsizetype findTextInColumn(qsizetype column, qsizetype from, qsizetype to,
                               QStringView text) const {
        return m_rows.findText(column, from, to, text);
    }
    // Makes now what findTextInColumn keeps for `column`: a field about to be searched costs
    // its first search no more than the later ones.
    void prepareTextSearch(qsizetype column) const { m_rows.prepareFindText(column); }

    // Convenience reads and writes by row index and column index or name.
    QString text(qsizetype row, qsizetype column) const { return this->row(row).text(column); }
    QString text(qsizetype row, QStringView column) const {
        return text(row, this->column(column));
    }
    void setText(qsizetype row, qsizetype column, QStringView text);

    // The watcher of the rows, if any. Derived from the rows, it may be given to a table its
    // holder may only read, and it changes as its table is read.
    RowWatcher* rowWatcher() const { return m_watcher.watcher.get(); }
    // Gives the table `watcher` in place of the one it had (none with nullptr).
    void setRowWatcher(std::unique_ptr<RowWatcher> watcher) const {
        m_watcher.watcher = std::move(watcher);
    }

    friend bool operator==(const DataTable& a, const DataTable& b) {
        return a.m_name == b.m_name && a.m_columns == b.m_columns && a.m_rows == b.m_rows;
    }

private:
    void checkRowIndex(qsizetype index, qsizetype limit) const;

    // Holds the row watcher; each copy of the table gets a clone of its own.
    struct WatcherSlot {
        WatcherSlot() = default;
        WatcherSlot(const WatcherSlot& other)
            : watcher(other.watcher ? other.watcher->clone() : nullptr) {}
        WatcherSlot(WatcherSlot&&) noexcept = default;
        WatcherSlot& operator=(const WatcherSlot& other) {
            if (this != &other)
                watcher = other.watcher ? other.watcher->clone() : nullptr;
            return *this;
        }
        WatcherSlot& operator=(WatcherSlot&&) noexcept = default;
        ~WatcherSlot() = default;

        std::unique_ptr<RowWatcher> watcher;
    };

    QString m_name;
    QStringList m_columns;
    QHash<QString, qsizetype> m_columnIndex; // exact names, so adding and finding stay linear
    RowList m_rows;
    mutable WatcherSlot m_watcher;
};

// The look-up rule shared by tables and columns: exact, else the one case-insensitive match
// ("books" finds "Books", but "id" finds nothing when both "Id" and "ID" exist).
template <typename NameAt>
qsizetype findNameAmong(qsizetype count, NameAt nameAt, QStringView name) {
    qsizetype caseless = -1;
    int caselessCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& candidate = nameAt(i);
        if (candidate == name)
            return i;
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
            caseless = i;
            ++caselessCount;
        }
    }
    return caselessCount == 1 ? caseless : -1;
}

inline qsizetype findName(const QStringList& names, QStringView name) {
    return findNameAmong(
        names.size(), [&](qsizetype i) -> const QString& { return names[i]; }, name);
}

} // namespace catalog
