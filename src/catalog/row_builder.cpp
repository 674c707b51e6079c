// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/row_builder.h"

#include "catalog/row_block.h"
#include "catalog/text_widening.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace catalog {

// The buffer is laid out as the finished block will be, with room for a few dense slots
// before the texts; finish() moves the texts once if the slots need more or less room.

namespace {

using Block = DataRow::Block;
constexpr qsizetype kBuilderSlots = 64;
constexpr qsizetype kAdoptChars = 1 << 16;

constexpr std::size_t kBlockAlignment = alignof(Block);

} // namespace

RowBuilder::~RowBuilder() {
    std::free(m_buffer);
}

void RowBuilder::start(qsizetype columnCount) {
    // Only the cells the last row set need clearing, before the width changes.
    for (const qsizetype c : m_setColumns)
        m_cells[std::size_t(c)] = Cell();
    m_setColumns.clear();
    m_cells.resize(std::size_t(columnCount));
    m_used = 0;
    m_lastColumn = -1;
    m_inOrder = true;
    if (m_buffer == nullptr) {
        m_capacity = 0;
        reserveChars(m_lastRowChars);
    }
}

void RowBuilder::reserveChars(qsizetype count) {
    if (count <= m_capacity)
        return;
    if (count > std::numeric_limits<qint32>::max())
        rowTooLong();
    const qsizetype capacity = std::max(count, std::min<qsizetype>(2 * m_capacity, INT32_MAX));
    void* grown = std::realloc(m_buffer, Block::bytes(kBuilderSlots, capacity));
    if (grown == nullptr)
        throw std::bad_alloc();
    m_buffer = static_cast<char*>(grown);
    m_capacity = capacity;
}

QChar* RowBuilder::cellData() {
    return reinterpret_cast<QChar*>(m_buffer + Block::bytes(kBuilderSlots, m_cellStart));
}

void RowBuilder::beginCell(qsizetype column) {
    m_column = column;
    m_cellStart = m_used;
    if (column < m_lastColumn)
        m_inOrder = false;
    m_lastColumn = column;
}

void RowBuilder::append(QStringView text) {
    reserveChars(m_used + text.size());
    std::copy(text.utf16(), text.utf16() + text.size(),
              reinterpret_cast<char16_t*>(m_buffer + Block::bytes(kBuilderSlots, m_used)));
    m_used += text.size();
}

void RowBuilder::appendUtf8(const char* bytes, qsizetype size) {
    // A byte never makes more than one UTF-16 unit; four bytes make two.
    reserveChars(m_used + size);
    auto* const out = reinterpret_cast<char16_t*>(m_buffer + Block::bytes(kBuilderSlots, m_used));
    m_used += widening::widenUtf8(reinterpret_cast<const unsigned char*>(bytes), size, out) - out;
}

void RowBuilder::endCell() {
    m_cells[std::size_t(m_column)] = {m_cellStart, m_used - m_cellStart, true};
    m_setColumns.push_back(m_column);
}

QStringView RowBuilder::gatheredText(qsizetype column) const {
    const Cell& cell = m_cells[std::size_t(column)];
    const auto* gathered =
        reinterpret_cast<const char16_t*>(m_buffer + Block::bytes(kBuilderSlots, 0));
    return QStringView(gathered + cell.start, cell.length);
}

DataRow RowBuilder::finish() {
    const auto width = qsizetype(m_cells.size());
    const auto* gathered =
        reinterpret_cast<const char16_t*>(m_buffer + Block::bytes(kBuilderSlots, 0));
    auto textOf = [this](qsizetype c) {
        return gatheredText(c);
    };
    if (!m_inOrder) {
        std::sort(m_setColumns.begin(), m_setColumns.end());
        return DataRow(makeBlock(width, m_setColumns, textOf, [this](std::size_t bytes) {
            return m_slabs.cut(bytes, kBlockAlignment);
        }));
    }
    // The texts already stand in column order. A row of ordinary size is copied into a block
    // of exactly its size in the slab, so that rows lie packed in memory; a huge one keeps the
    // buffer it was gathered in, resized in place, so that its text is never held twice.
    const SlotLayout layout(m_setColumns);
    const qsizetype words = layout.words();
    const std::size_t textBytes = std::size_t(m_used) * sizeof(char16_t);
    char* buffer = nullptr;
    qint32 slab = 0;
    if (m_used < kAdoptChars) {
        const BlockMemory memory = m_slabs.cut(Block::bytes(words, m_used), kBlockAlignment);
        buffer = static_cast<char*>(memory.memory);
        slab = memory.slab;
        std::memcpy(buffer + Block::bytes(words, 0), gathered, textBytes);
    } else {
        buffer = m_buffer;
        if (words > kBuilderSlots) {
            buffer = static_cast<char*>(std::realloc(buffer, Block::bytes(words, m_used)));
            if (buffer == nullptr)
                throw std::bad_alloc();
            m_buffer = buffer;
        }
        std::memmove(buffer + Block::bytes(words, 0), buffer + Block::bytes(kBuilderSlots, 0),
                     textBytes);
        if (void* shrunk = std::realloc(buffer, Block::bytes(words, m_used)))
            buffer = static_cast<char*>(shrunk);
        m_buffer = nullptr;
    }
    // The cells were gathered one after the other, so each one's text starts where the one
    // before it ends, as the block's slots say.
    Block* block = startBlock(buffer, width, m_setColumns, layout, m_used,
                              [&](qsizetype c) { return m_cells[std::size_t(c)].length; });
    block->slab = slab;
    return DataRow(block);
}

DataRow RowBuilder::finishBorrowing(const DataRow& source, const BorrowedCells& borrowed) {
    if (!m_inOrder)
        std::sort(m_setColumns.begin(), m_setColumns.end());
    return DataRow(makeBorrowingBlock(
        qsizetype(m_cells.size()), m_setColumns, [this](qsizetype c) { return gatheredText(c); },
        source, borrowed.m_map,
        [this](std::size_t bytes) { return m_slabs.cut(bytes, alignof(Block::Borrow)); }));
}

} // namespace catalog
