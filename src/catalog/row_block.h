// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Private to the table store: how a row's block is laid out, and the one place its slots are
// written, whoever makes the block.
//
// The block: a header, then the slots, then the texts of the set cells in column order, one
// after the other. Dense slots hold, for every column up to the last set one, the end of its
// text (an unset cell stores -(end + 1), the end of the text before it); sparse slots hold
// (column, end) pairs for the set cells only. Whichever form is smaller is used.
//
// A borrowing block (see RowBuilder::finishBorrowing) reads most of its cells from another
// row's block: a Borrow stands just before its header, holding that block and the map of the
// columns it lends, and its own cells follow the header as sparse pairs and texts. It relies
// on blocks never changing once made (a write makes a new block), so that the cells it lends
// stay as they were when it was made.

#include "catalog/data_row.h"
#include "catalog/row_builder.h"
#include "catalog/row_slabs.h"

#include <QAtomicInt>
#include <QList>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <new>
#include <utility>

namespace catalog {

// For each column of a borrowing row, the column of the lending row it reads, or -1 for a
// cell of its own; columns past the map are its own too. Shared by every row built with it.
struct BorrowedCells::Map {
    QAtomicInt ref;
    qint32 count;

    qint32* sources() { return reinterpret_cast<qint32*>(this + 1); }
    const qint32* sources() const { return reinterpret_cast<const qint32*>(this + 1); }
    qsizetype sourceOf(qsizetype column) const { return column < count ? sources()[column] : -1; }
};

struct DataRow::Block {
    // Only a dense block keeps one slot per column; the others keep (column, end) pairs.
    enum Form : qint32 { Dense = 0, Sparse = 1, Borrowing = 2 };
    struct Borrow {
        DataRow source;
        BorrowedCells::Map* map;
    };

    QAtomicInt ref;
    qint32 width;
    qint32 slotCount; // dense: cells stored; otherwise pairs stored
    qint32 chars;
    qint32 form;
    qint32 slab; // bytes from the start of the slab it stands in; 0 for a block of its own

    qint32* slotData() { return reinterpret_cast<qint32*>(this + 1); }
    const qint32* slotData() const { return reinterpret_cast<const qint32*>(this + 1); }
    qsizetype slotWords() const {
        return form == Dense ? qsizetype(slotCount) : 2 * qsizetype(slotCount);
    }
    const Borrow& borrow() const {
        return *reinterpret_cast<const Borrow*>(reinterpret_cast<const char*>(this) -
                                                sizeof(Borrow));
    }
    // Where the block's memory starts: before its header for a borrowing block.
    void* memory() {
        return form == Borrowing ? reinterpret_cast<char*>(this) - sizeof(Borrow)
                                 : static_cast<void*>(this);
    }
    char16_t* text() { return reinterpret_cast<char16_t*>(slotData() + slotWords()); }
    const char16_t* text() const {
        return reinterpret_cast<const char16_t*>(slotData() + slotWords());
    }
    static std::size_t bytes(qsizetype slotWords, qsizetype chars) {
        return sizeof(Block) + std::size_t(slotWords) * sizeof(qint32) +
               std::size_t(chars) * sizeof(char16_t);
    }

    // Where the text of `column` stands among the block's own texts, or start = -1 for a cell
    // it does not hold.
    std::pair<qsizetype, qsizetype> span(qsizetype column) const {
        const qint32* s = slotData();
        if (form == Dense) {
            if (column >= slotCount || s[column] < 0)
                return {-1, -1};
            const qsizetype from = column == 0 ? 0 : decode(s[column - 1]);
            return {from, s[column]};
        }
        const qsizetype pair = firstPairFrom(column);
        if (pair == slotCount || s[2 * pair] != column)
            return {-1, -1};
        return {pair == 0 ? 0 : s[2 * pair - 1], s[2 * pair + 1]};
    }
    // Pairs: the first (column, end) pair whose column is `column` or later, else slotCount.
    qsizetype firstPairFrom(qsizetype column) const {
        const qint32* s = slotData();
        qsizetype low = 0;
        qsizetype high = slotCount;
        while (low < high) {
            const qsizetype mid = (low + high) / 2;
            if (s[2 * mid] < column)
                low = mid + 1;
            else
                high = mid;
        }
        return low;
    }
    static qsizetype decode(qint32 stored) { return stored >= 0 ? stored : -(stored + 1); }
};

// The slots a row with set cells `setColumns` (ascending) needs, in the smaller form.
struct SlotLayout {
    template <typename Columns>
    explicit SlotLayout(const Columns& setColumns, bool pairsOnly = false)
        : denseWords(setColumns.empty() ? 0 : setColumns.back() + 1),
          sparse(pairsOnly || 2 * qsizetype(setColumns.size()) < denseWords),
          slotCount(sparse ? qsizetype(setColumns.size()) : denseWords) {}
    qsizetype words() const { return sparse ? 2 * slotCount : slotCount; }

    qsizetype denseWords;
    bool sparse;
    qsizetype slotCount; // dense: cells; sparse: pairs
};

// Makes a block in `memory` (Block::bytes(layout.words(), chars) of it) whose set cells are
// `setColumns` (ascending), the text of each lengthOf(column) long; the texts themselves are
// the caller's to put at block->text(), packed in column order.
template <typename Columns, typename LengthOf>
DataRow::Block* startBlock(void* memory, qsizetype width, const Columns& setColumns,
                           const SlotLayout& layout, qsizetype chars, LengthOf lengthOf) {
    auto* block = static_cast<DataRow::Block*>(memory);
    new (&block->ref) QAtomicInt(1);
    block->width = qint32(width);
    block->form = layout.sparse ? DataRow::Block::Sparse : DataRow::Block::Dense;
    block->slotCount = qint32(layout.slotCount);
    block->chars = qint32(chars);
    block->slab = 0;
    qint32* slot = block->slotData();
    qint32 end = 0;
    qsizetype next = 0; // dense: the next column without a slot yet
    for (const qsizetype c : setColumns) {
        if (!layout.sparse) {
            for (; next < c; ++next)
                slot[next] = -(end + 1);
            ++next;
        }
        end += qint32(lengthOf(c));
        if (layout.sparse) {
            *slot++ = qint32(c);
            *slot++ = end;
        } else {
            slot[c] = end;
        }
    }
    return block;
}

[[noreturn]] void rowTooLong();

inline RowSlab* slabOf(DataRow::Block* block) {
    return reinterpret_cast<RowSlab*>(reinterpret_cast<char*>(block) - block->slab);
}
static_assert(alignof(DataRow::Block) == RowSlabs::kBlockAlignment);

// Makes a block of `width` cells whose set cells are `setColumns` (ascending), each with
// the text textOf(column) gives, in the memory allocate(bytes) gives; in pairs if `pairsOnly`.
template <typename Columns, typename TextOf, typename Allocate>
DataRow::Block* makeBlock(qsizetype width, const Columns& setColumns, TextOf textOf,
                          Allocate allocate, bool pairsOnly = false) {
    qsizetype chars = 0;
    for (const qsizetype c : setColumns)
        chars += textOf(c).size();
    if (chars > std::numeric_limits<qint32>::max() || width > std::numeric_limits<qint32>::max())
        rowTooLong();
    const SlotLayout layout(setColumns, pairsOnly);
    const BlockMemory memory = allocate(DataRow::Block::bytes(layout.words(), chars));
    DataRow::Block* block = startBlock(memory.memory, width, setColumns, layout, chars,
                                       [&](qsizetype c) { return textOf(c).size(); });
    block->slab = memory.slab;
    char16_t* text = block->text();
    for (const qsizetype c : setColumns) {
        const QStringView t = textOf(c);
        text = std::copy(t.utf16(), t.utf16() + t.size(), text);
    }
    return block;
}

// Makes a borrowing block: `width` cells, those `map` names read from `source`, and its own
// set cells `ownColumns` (ascending) with the texts textOf(column) gives. allocate(bytes)
// must give memory aligned for a Block::Borrow.
template <typename Columns, typename TextOf, typename Allocate>
DataRow::Block* makeBorrowingBlock(qsizetype width, const Columns& ownColumns, TextOf textOf,
                                   const DataRow& source, BorrowedCells::Map* map,
                                   Allocate allocate) {
    using Block = DataRow::Block;
    const auto withBorrow = [&](std::size_t bytes) {
        const BlockMemory memory = allocate(sizeof(Block::Borrow) + bytes);
        new (memory.memory) Block::Borrow{source, map};
        map->ref.ref();
        const auto header = qint32(sizeof(Block::Borrow));
        return BlockMemory{static_cast<char*>(memory.memory) + header,
                           memory.slab == 0 ? 0 : memory.slab + header};
    };
    Block* block = makeBlock(width, ownColumns, textOf, withBorrow, true);
    block->form = Block::Borrowing;
    return block;
}

} // namespace catalog
