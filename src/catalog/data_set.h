// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The table store: a data set of named tables whose columns all hold text.
//
// Every value is text, and a cell is either *set* (possibly to the empty text) or *unset*.
// Unset reads as "" wherever a value is read as text, but files keep the difference: an
// unset cell has no element, an empty one has an empty element.
//
// All three types are values with implicit sharing: copying a data set costs a few
// reference counts whatever its size, and the copy detaches table by table as one side
// writes. The collection grid relies on this, since it snapshots the catalog after every
// stored record.

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QSharedData>
#include <QString>
#include <QStringList>

#include <atomic>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <utility>

namespace catalog {

// A failed look-up by name or index; what() is a sentence the user can read.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One row: a single allocation holding its cell ends and then its texts, shared between
// copies and replaced whole when a cell is written. Only the cells the row has cost memory:
// unset cells after the last set one take no room, and a row with few set cells among many
// columns keeps (column, end) pairs instead of one end per column.
class DataRow {
public:
    DataRow() = default;
    explicit DataRow(qsizetype columnCount);
    DataRow(const DataRow& other) noexcept : d(other.d) { retain(); }
    DataRow(DataRow&& other) noexcept : d(std::exchange(other.d, nullptr)) {}
    DataRow& operator=(const DataRow& other) noexcept {
        DataRow copy(other);
        std::swap(d, copy.d);
        return *this;
    }
    DataRow& operator=(DataRow&& other) noexcept {
        std::swap(d, other.d);
        return *this;
    }
    ~DataRow() { release(); }

    // The row's width: the columns it was made for, or more once a later cell was written.
    qsizetype cellCount() const;
    bool isSet(qsizetype column) const;
    // The first set cell from `column` on, or -1: the way through a row of many columns that
    // costs only the cells the row holds.
    qsizetype nextSetCell(qsizetype column) const;
    // The cell's text; "" for an unset cell or a column beyond the row's cells.
    QStringView view(qsizetype column) const;
    QString text(qsizetype column) const { return view(column).toString(); }
    std::optional<QString> value(qsizetype column) const;

    void setText(qsizetype column, QStringView text);
    void setValue(qsizetype column, const std::optional<QString>& value);
    void unset(qsizetype column);

    // The address of the row's storage, for reading ahead in long scans.
    const void* storage() const { return d; }

    friend bool operator==(const DataRow& a, const DataRow& b);

    struct Block; // the row's storage; see data_set.cpp

private:
    friend class RowBuilder;
    explicit DataRow(Block* block) : d(block) {}
    void retain() const;
    void release();
    void replaceCell(qsizetype column, QStringView text, bool set);

    Block* d = nullptr;
};

// Builds one row from cells given in any order, gathering their texts straight into the
// row's own allocation: a row read from a file is made without a second copy of its texts.
class RowBuilder {
public:
    RowBuilder() = default;
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;
    ~RowBuilder();

    // Starts a row of `columnCount` unset cells.
    void start(qsizetype columnCount);
    bool isSet(qsizetype column) const { return m_cells[column].set; }
    // Starts the text of one cell; the cell is set, to "" until text is appended.
    void beginCell(qsizetype column);
    void append(QStringView text);
    // The same from UTF-8 that is known to be well formed, decoded straight into the row.
    void appendUtf8(const char* bytes, qsizetype size);
    // The text appended to the current cell so far, writable in place, and a way to shorten it.
    QChar* cellData();
    qsizetype cellLength() const { return m_used - m_cellStart; }
    void truncateCell(qsizetype length) { m_used = m_cellStart + length; }
    void endCell();
    DataRow finish();

private:
    struct Cell {
        qsizetype start = 0;
        qsizetype length = 0;
        bool set = false;
    };
    void reserveChars(qsizetype count);
    char* m_buffer = nullptr;
    qsizetype m_capacity = 0; // chars the buffer has room for
    qsizetype m_used = 0;     // chars gathered
    qsizetype m_cellStart = 0;
    qsizetype m_column = -1;
    qsizetype m_lastColumn = -1; // the last cell begun, to tell whether cells came in order
    bool m_inOrder = true;
    qsizetype m_lastRowChars = 64;
    QList<Cell> m_cells;
    QList<qsizetype> m_setColumns; // in the order they were given
};

} // namespace catalog

// A row is one pointer: the lists of rows may move it with memmove.
Q_DECLARE_TYPEINFO(catalog::DataRow, Q_RELOCATABLE_TYPE);

namespace catalog {

// The rows of a table in chunks of about a thousand, each shared between copies of the
// table. A copy costs one reference count per chunk, and writing to a copy copies only the
// chunk written to, so the grid's snapshot of a long catalog never makes the next stored
// record pay for every row.
class RowList {
    struct CellKeys;
    struct Chunk : QSharedData {
        Chunk() = default;
        // A copy takes the rows only: it is made to be written to.
        Chunk(const Chunk& other) : QSharedData(other), rows(other.rows) {}
        Chunk& operator=(const Chunk&) = delete;
        ~Chunk();
        // The key of each row's text in `column` (see cellKey), made on first use and kept
        // until the chunk is written to; searches fill in what they learn.
        quint32* keysOf(qsizetype column) const;
        // Before any row of the chunk changes.
        void forgetKeys();

        QList<DataRow> rows;
        // One list per column searched; readers only ever add to it.
        mutable std::atomic<CellKeys*> keys = nullptr;
    };
    using ChunkPointer = QExplicitlySharedDataPointer<Chunk>;

public:
    class const_iterator {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = DataRow;
        using difference_type = qsizetype;
        using pointer = const DataRow*;
        using reference = const DataRow&;

        const_iterator() = default;
        const DataRow& operator*() const { return *m_row; }
        const DataRow* operator->() const { return m_row; }
        const DataRow& operator[](qsizetype n) const { return *(*this + n); }
        const_iterator& operator++() {
            ++m_index;
            if (++m_row == m_chunkEnd)
                seek(m_index);
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(qsizetype n) {
            m_index += n;
            if (m_row != nullptr && m_row + n >= m_chunkBegin && m_row + n < m_chunkEnd)
                m_row += n;
            else
                seek(m_index);
            return *this;
        }
        const_iterator& operator-=(qsizetype n) { return *this += -n; }
        friend const_iterator operator+(const_iterator it, qsizetype n) { return it += n; }
        friend const_iterator operator+(qsizetype n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, qsizetype n) { return it -= n; }
        friend qsizetype operator-(const const_iterator& a, const const_iterator& b) {
            return a.m_index - b.m_index;
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.m_index == b.m_index;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.m_index <=> b.m_index;
        }
        qsizetype index() const { return m_index; }

    private:
        friend class RowList;
        const_iterator(const RowList* list, qsizetype index) : m_list(list), m_index(index) {
            seek(index);
        }
        void seek(qsizetype index);

        const RowList* m_list = nullptr;
        qsizetype m_index = 0;
        const DataRow* m_row = nullptr;
        const DataRow* m_chunkBegin = nullptr;
        const DataRow* m_chunkEnd = nullptr;
    };
    using iterator = const_iterator;

    qsizetype size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    const DataRow& operator[](qsizetype index) const;
    const DataRow& at(qsizetype index) const { return (*this)[index]; }
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, m_size}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // Identifies the shared storage: two lists that give the same pointer share their rows.
    const void* constData() const { return m_chunks.constData(); }
    // The chunks one by one, to tell two lists apart without reading their rows: a chunk of
    // one that has the identity of a chunk of the other holds the same rows, as long as
    // neither list has written to it since the two were copied.
    qsizetype chunkCount() const { return m_chunks.size(); }
    const void* chunkIdentity(qsizetype chunk) const { return m_chunks.at(chunk).data(); }
    // The index of the chunk's first row; the row count for chunkCount().
    qsizetype chunkStart(qsizetype chunk) const {
        return chunk < m_starts.size() ? m_starts.at(chunk) : m_size;
    }

    // The index of the first row from `from` up to, not including, `to` whose text in
    // `column` is `text` character for character, else -1.
    qsizetype findText(qsizetype column, qsizetype from, qsizetype to, QStringView text) const;
    // Makes every chunk's keys for `column` now, so that the first search pays nothing more.
    void prepareFindText(qsizetype column) const;

    friend bool operator==(const RowList& a, const RowList& b);

private:
    friend class DataTable;
    static constexpr qsizetype kChunkRows = 1024;

    // Writable access to one row; copies only its chunk if another list shares it.
    DataRow& writable(qsizetype index);
    void append(DataRow row);
    void insert(qsizetype index, DataRow row);
    void remove(qsizetype index);
    void clear();
    void reserve(qsizetype count) { m_chunks.reserve(count / kChunkRows + 1); }
    // The chunk that holds row `index` (index == size() gives the last chunk).
    qsizetype chunkOf(qsizetype index) const;
    void shiftStarts(qsizetype fromChunk, qsizetype delta);

    QList<ChunkPointer> m_chunks;
    QList<qsizetype> m_starts; // the index of each chunk's first row
    qsizetype m_size = 0;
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
    // Writable access, to write to at once; the table forgets any order it knew of (see
    // OrderMark) and what its searches kept of the rows near this one (see
    // findTextInColumn), so a reference held across a search may leave that stale.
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
    void setText(qsizetype row, qsizetype column, QStringView text) {
        this->row(row).setText(column, text);
    }

    // What the table knows of its own order: whether its rows stand sorted by one column
    // under one collation, as last checked. Every change that could break the order clears
    // it (removing a row cannot); the keyed insertion sets it, so that it can halve its
    // search instead of scanning while the table is known to be in order.
    struct OrderMark {
        qsizetype column = -1; // -1: nothing known
        QString collation;
        bool sorted = false;
        friend bool operator==(const OrderMark&, const OrderMark&) = default;
    };
    const OrderMark& orderMark() const { return m_order; }
    void setOrderMark(const OrderMark& mark) const { m_order = mark; }

    friend bool operator==(const DataTable& a, const DataTable& b) {
        return a.m_name == b.m_name && a.m_columns == b.m_columns && a.m_rows == b.m_rows;
    }

private:
    void checkRowIndex(qsizetype index, qsizetype limit) const;

    QString m_name;
    QStringList m_columns;
    QHash<QString, qsizetype> m_columnIndex; // exact names, so adding and finding stay linear
    RowList m_rows;
    mutable OrderMark m_order; // a cache, not part of the table's value
};

class DataSet {
public:
    // A data set made without a name is called this.
    static QString defaultName();

    DataSet() : m_name(defaultName()) {}
    explicit DataSet(QString name) : m_name(std::move(name)) {}

    const QString& name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    // The locale a file names for the set ("en-US"; "" is the invariant one); none means
    // the user's own, whatever it is when the file is read.
    const std::optional<QString>& locale() const { return m_locale; }
    void setLocale(const std::optional<QString>& locale) { m_locale = locale; }

    qsizetype tableCount() const { return m_tables.size(); }
    // Adds the table at the end and returns it. A table without a name is called Table
    // followed by the lowest free number from 1; a name already taken (exactly) is refused.
    DataTable& addTable(DataTable table);
    DataTable& addTable(const QString& name) { return addTable(DataTable(name)); }
    const DataTable& table(qsizetype index) const;
    DataTable& table(qsizetype index);
    // Exact match first, else the single case-insensitive match, else -1.
    qsizetype findTable(QStringView name) const;
    // As findTable, but a miss throws LookupError naming the table.
    const DataTable& table(QStringView name) const;
    DataTable& table(QStringView name);
    const QList<DataTable>& tables() const { return m_tables; }

    friend bool operator==(const DataSet&, const DataSet&) = default;

private:
    qsizetype tableIndex(QStringView name) const;

    QString m_name;
    std::optional<QString> m_locale;
    QList<DataTable> m_tables;
};

// The look-up rule shared by tables and columns: exact, else the one case-insensitive match.
qsizetype findName(const QStringList& names, QStringView name);

} // namespace catalog
