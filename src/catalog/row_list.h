// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog/data_row.h"

#include <QExplicitlySharedDataPointer>
#include <QList>
#include <QSharedData>

#include <iterator>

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
        // until the chunk is written to; searches, even of a chunk shared between copies,
        // fill in what they learn.
        quint32* keysOf(qsizetype column) const;
        // Before any row of the chunk changes.
        void forgetKeys();

        QList<DataRow> rows;
        // One list per column searched; a cache, not part of the rows' value.
        mutable CellKeys* keys = nullptr;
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

} // namespace catalog
