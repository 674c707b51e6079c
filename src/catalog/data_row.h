// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// One row of the table store (see data_set.h), and the error its look-ups throw.

#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace catalog {

// A failed look-up by name or index; what() is a sentence the user can read.
class LookupError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    explicit LookupError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

// One row: a single allocation holding its cell ends and then its texts, shared between
// copies and replaced whole when a cell is written. Only the cells the row has cost memory:
// unset cells after the last set one take no room, and a row with few set cells among many
// columns keeps (column, end) pairs instead of one end per column. A row may instead read most
// of its cells from another row that it keeps (see RowBuilder::finishBorrowing).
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

    struct Block; // the row's storage; see row_block.h

private:
    friend class RowBuilder;
    explicit DataRow(Block* block) : d(block) {}
    void retain() const;
    void release();
    void replaceCell(qsizetype column, QStringView text, bool set);

    Block* d = nullptr;
};

} // namespace catalog

// A row is one pointer: the lists of rows may move it with memmove.
Q_DECLARE_TYPEINFO(catalog::DataRow, Q_RELOCATABLE_TYPE);
