// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog/data_row.h"
#include "catalog/row_slabs.h"

#include <QList>

#include <cstddef>
#include <vector>

namespace catalog {

// Which cells of the rows RowBuilder::finishBorrowing() makes are read from another row: for
// each column, the lending row's column it shows, or -1 for a cell the row holds itself. The
// rows built with it share it and keep it.
class BorrowedCells {
public:
    explicit BorrowedCells(const QList<qsizetype>& sourceColumns);
    BorrowedCells(const BorrowedCells&) = delete;
    BorrowedCells& operator=(const BorrowedCells&) = delete;
    ~BorrowedCells();

    struct Map; // see row_block.h

private:
    friend class RowBuilder;
    Map* m_map;
};

// Builds one row from cells given in any order, gathering their texts straight into the
// row's own allocation: a row read from a file is made without a second copy of its texts.
// The rows one builder makes are cut from slabs it allocates (see row_block.h).
class RowBuilder {
public:
    RowBuilder() = default;
    RowBuilder(const RowBuilder&) = delete;
    RowBuilder& operator=(const RowBuilder&) = delete;
    ~RowBuilder();

    // Starts a row of `columnCount` unset cells.
    void start(qsizetype columnCount);
    bool isSet(qsizetype column) const { return m_cells[std::size_t(column)].set; }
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
    // Finishes a row whose cells `borrowed` maps read as `source` has them, always set (to ""
    // where `source` has no such cell), and the others as they were given. The row keeps
    // `source`'s storage rather than a copy of its texts: a later write to either row leaves
    // the other as it was. A cell given in a column the map lends is read instead of it.
    DataRow finishBorrowing(const DataRow& source, const BorrowedCells& borrowed);

private:
    struct Cell {
        qsizetype start = 0;
        qsizetype length = 0;
        bool set = false;
    };
    void reserveChars(qsizetype count);
    // The text gathered for a set cell.
    QStringView gatheredText(qsizetype column) const;
    RowSlabs m_slabs;
    char* m_buffer = nullptr;
    qsizetype m_capacity = 0; // chars the buffer has room for
    qsizetype m_used = 0;     // chars gathered
    qsizetype m_cellStart = 0;
    qsizetype m_column = -1;
    qsizetype m_lastColumn = -1; // the last cell begun, to tell whether cells came in order
    bool m_inOrder = true;
    qsizetype m_lastRowChars = 64;
    std::vector<Cell> m_cells;
    std::vector<qsizetype> m_setColumns; // in the order they were given
};

} // namespace catalog
