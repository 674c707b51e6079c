// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_row.h"

#include "catalog/row_block.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <new>

using namespace Qt::StringLiterals;

namespace catalog {

// Thrown where a count would not fit the 32-bit fields the row storage uses; the BorrowedCells
// constructor calls it when it is given more columns than qint32 can hold.
void rowTooLong() {
    throw std::length_error("A row's texts are too long to store.");
}

using Block = DataRow::Block;

// Builds the column map as one malloc'd block, a Map header followed by one qint32 per column,
// with a reference count of 1. Entry c holds the source column that column c reads from. A column
// below 0 or beyond the qint32 range becomes -1, which the readers take as not borrowed, so {3,
// -2} is stored as {3, -1}.
BorrowedCells::BorrowedCells(const QList<qsizetype>& sourceColumns) {
    if (sourceColumns.size() > std::numeric_limits<qint32>::max())
        rowTooLong();
    void* memory = std::malloc(sizeof(Map) + std::size_t(sourceColumns.size()) * sizeof(qint32));
    if (memory == nullptr)
        throw std::bad_alloc();
    // Placement new into the raw memory. releaseMap gives it back with std::free and calls no
    // destructor.
    m_map = new (memory) Map{QAtomicInt(1), qint32(sourceColumns.size())};
    qint32* const source = m_map->sources();
    for (qsizetype c = 0; c < sourceColumns.size(); ++c) {
        const qsizetype column = sourceColumns[c];
        source[c] = column < 0 || column > std::numeric_limits<qint32>::max() ? -1 : qint32(column);
    }
}

namespace {

// Drops one reference, and the holder that drops the last one frees the block. A borrowing row's
// block releases its map through here too.
void releaseMap(BorrowedCells::Map* map) {
    if (!map->ref.deref())
        std::free(map);
}

} // namespace

BorrowedCells::~BorrowedCells() {
    releaseMap(m_map);
}

// No set columns are given, so every cell of the new row reads as unset.
DataRow::DataRow(qsizetype columnCount)
    : d(makeBlock(
          columnCount, QList<qsizetype>(), [](qsizetype) { return QStringView(); },
          ownBlockMemory)) {}

// A null block is the empty default row, and it has nothing to share.
void DataRow::retain() const {
    if (d != nullptr)
        d->ref.ref();
}

void DataRow::release() {
    // The last holder tears the block down. A borrowing block first lets go of its column map and
    // runs the Borrow part's destructor. The memory then goes back to its slab or, for a block
    // with memory of its own, to std::free.
    if (d != nullptr && !d->ref.deref()) {
        void* const memory = d->memory();
        if (d->form == Block::Borrowing) {
            auto* const borrow = static_cast<Block::Borrow*>(memory);
            releaseMap(borrow->map);
            borrow->~Borrow();
        }
        if (d->slab != 0)
            slabOf(d)->release();
        else
            std::free(memory);
    }
    // The pointer is cleared either way, so the row reads as empty afterwards.
    d = nullptr;
}

qsizetype DataRow::cellCount() const {
    return d == nullptr ? 0 : d->width;
}

// A borrowing block's own cells are found as any block's; only a cell it does not hold
// itself asks whether it borrows it, so ordinary rows pay nothing for the borrowing kind.
bool DataRow::isSet(qsizetype column) const {
    if (d == nullptr || column < 0)
        return false;
    if (d->span(column).first >= 0)
        return true;
    return d->form == Block::Borrowing && column < d->width &&
           d->borrow().map->sourceOf(column) >= 0;
}

qsizetype DataRow::nextSetCell(qsizetype column) const {
    if (d == nullptr)
        return -1;
    const qint32* s = d->slotData();
    column = std::max<qsizetype>(column, 0);
    // Dense blocks keep one slot per column, non-negative for a set cell, and are scanned slot by
    // slot.
    if (d->form == Block::Dense) {
        for (; column < d->slotCount; ++column) {
            if (s[column] >= 0)
                return column;
        }
        return -1;
    }
    // Other blocks keep (column, end) pairs. firstPairFrom gives the first pair at or after
    // `column`, or slotCount when there is none.
    const qsizetype pair = d->firstPairFrom(column);
    const qsizetype own = pair == d->slotCount ? -1 : s[2 * pair];
    if (d->form != Block::Borrowing)
        return own;
    // A borrowed cell may come before the row's own next cell, so the map is scanned up to that
    // cell, or to the width, and never past the map's count. With its own cell at 5 and a map of
    // {-1, 7, -1}, nextSetCell(0) gives 1.
    const BorrowedCells::Map& map = *d->borrow().map;
    const qsizetype end = std::min<qsizetype>(own < 0 ? d->width : own, map.count);
    for (; column < end; ++column) {
        if (map.sources()[column] >= 0)
            return column;
    }
    return own;
}

QStringView DataRow::view(qsizetype column) const {
    if (d == nullptr || column < 0)
        return {};
    const auto [from, to] = d->span(column);
    // A non-negative start means the block holds the cell itself, from `from` up to `to` in its
    // text.
    if (from >= 0)
        return QStringView(d->text() + from, to - from);
    if (d->form != Block::Borrowing || column >= d->width)
        return {};
    const Block::Borrow& borrow = d->borrow();
    const qsizetype source = borrow.map->sourceOf(column);
    return source < 0 ? QStringView() : borrow.source.view(source);
}

// A set but empty cell gives "", and an unset cell gives nullopt.
std::optional<QString> DataRow::value(qsizetype column) const {
    if (!isSet(column))
        return std::nullopt;
    return view(column).toString();
}

void DataRow::replaceCell(qsizetype column, QStringView text, bool set) {
    if (column < 0)
        throw LookupError(u"Cannot find column "_s + QString::number(column) + u'.');
    // Every write rebuilds the row. The set columns are gathered in ascending order, which
    // lower_bound relies on, and `column` is added or dropped. A new block is then made that reads
    // every other cell through view, borrowed cells included.
    QList<qsizetype> setColumns;
    for (qsizetype c = nextSetCell(0); c >= 0; c = nextSetCell(c + 1))
        setColumns.append(c);
    const auto at = std::lower_bound(setColumns.begin(), setColumns.end(), column);
    const bool wasSet = at != setColumns.end() && *at == column;
    if (set && !wasSet)
        setColumns.insert(at, column);
    else if (!set && wasSet)
        setColumns.erase(at);
    // The width never shrinks, and it grows to column + 1 even for an unset: unset(5) on a 3-wide
    // row makes it 6 wide. The old block is released only after the new one exists, since the
    // callback reads from it and `text` may point into it. If makeBlock throws, the row is left as
    // it was.
    Block* block = makeBlock(
        std::max(cellCount(), column + 1), setColumns,
        [&](qsizetype c) { return c == column ? text : view(c); }, ownBlockMemory);
    release();
    d = block;
}

void DataRow::setText(qsizetype column, QStringView text) {
    replaceCell(column, text, true);
}

void DataRow::setValue(qsizetype column, const std::optional<QString>& value) {
    if (value)
        setText(column, *value);
    else
        unset(column);
}

void DataRow::unset(qsizetype column) {
    replaceCell(column, {}, false);
}

// Two rows sharing a block are equal at once. Otherwise their widths must match, and every cell
// must agree both in being set and in its text, so an unset cell and a set empty one differ.
bool operator==(const DataRow& a, const DataRow& b) {
    if (a.d == b.d)
        return true;
    if (a.cellCount() != b.cellCount())
        return false;
    for (qsizetype c = 0; c < a.cellCount(); ++c) {
        if (a.isSet(c) != b.isSet(c) || a.view(c) != b.view(c))
            return false;
    }
    return true;
}

} // namespace catalog
