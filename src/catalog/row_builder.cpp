// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/row_builder.h"

#include "catalog/row_block.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalog {

// The buffer is laid out as the finished block will be, with room for a few dense slots
// before the texts; finish() moves the texts once if the slots need more or less room.

namespace {

using Block = DataRow::Block;
constexpr qsizetype kBuilderSlots = 64;
constexpr qsizetype kAdoptChars = 1 << 16;

// A builder's first slab is small, so that one making a few rows holds little; each next one
// is twice the last, up to the size of a huge page, which the kernel may then back with one
// page instead of hundreds, each faulted in on its own.
constexpr std::size_t kFirstSlabBytes = std::size_t(16) << 10;
constexpr std::size_t kLargestSlabBytes = std::size_t(2) << 20;
// A block larger than this gets an allocation of its own, so that no slab is left mostly
// empty for want of room for one long row.
constexpr std::size_t kLargestSlabBlock = kLargestSlabBytes / 16;
constexpr std::size_t kBlockAlignment = alignof(Block);

std::size_t aligned(std::size_t bytes, std::size_t alignment) {
    return (bytes + alignment - 1) & ~(alignment - 1);
}
std::size_t alignedBlockBytes(std::size_t bytes) {
    return aligned(bytes, kBlockAlignment);
}

// The largest slabs come from the kernel directly, aligned so that a huge page can back them:
// a read of a million records then faults in some 9,000 pages instead of 190,000, and takes
// about a quarter less time.
void* mapSlab(std::size_t bytes) {
#if defined(__linux__)
    void* mapped =
        mmap(nullptr, 2 * bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return nullptr;
    auto* const start = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    char* const aligned = start + ((bytes - address % bytes) % bytes);
    if (aligned != start)
        munmap(start, std::size_t(aligned - start));
    if (char* const end = aligned + bytes; end != start + 2 * bytes)
        munmap(end, std::size_t(start + 2 * bytes - end));
#if defined(MADV_HUGEPAGE)
    madvise(aligned, bytes, MADV_HUGEPAGE);
#endif
    return aligned;
#else
    Q_UNUSED(bytes);
    return nullptr;
#endif
}

// Plain ASCII turned into UTF-16 by widening whole words. Most cells are short and plain: a
// text of up to sixteen bytes is moved in two overlapping words, or reported as not plain.
#if defined(__SSE2__)
void widen8(const unsigned char* in, char16_t* out) {
    std::uint64_t word;
    std::memcpy(&word, in, sizeof word);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_unpacklo_epi8(_mm_cvtsi64_si128(qint64(word)), _mm_setzero_si128()));
}
#else
void widen8(const unsigned char* in, char16_t* out) {
    for (int i = 0; i < 8; ++i)
        out[i] = in[i];
}
#endif

template <typename Word> Word loadWord(const unsigned char* in) {
    Word word;
    std::memcpy(&word, in, sizeof word);
    return word;
}

bool widenShortAscii(const unsigned char* in, qsizetype size, char16_t* out) {
    if (size >= 8 && size <= 16) {
        const auto first = loadWord<std::uint64_t>(in);
        const auto last = loadWord<std::uint64_t>(in + size - 8);
        if (((first | last) & 0x8080808080808080ULL) != 0)
            return false;
        widen8(in, out);
        widen8(in + size - 8, out + size - 8);
        return true;
    }
    if (size >= 4 && size < 8) {
        const auto first = loadWord<std::uint32_t>(in);
        const auto last = loadWord<std::uint32_t>(in + size - 4);
        if (((first | last) & 0x80808080U) != 0)
            return false;
        for (qsizetype i = 0; i < 4; ++i) {
            out[i] = in[i];
            out[size - 4 + i] = in[size - 4 + i];
        }
        return true;
    }
    if (size < 4) {
        for (qsizetype i = 0; i < size; ++i) {
            if (in[i] >= 0x80)
                return false;
        }
        for (qsizetype i = 0; i < size; ++i)
            out[i] = in[i];
        return true;
    }
    return false;
}

// Widens the plain ASCII from `in` on, sixteen bytes at a time while it lasts; where it stops.
const unsigned char* widenAsciiRun(const unsigned char* in, const unsigned char* end,
                                   char16_t*& out) {
    while (end - in >= 16) {
#if defined(__SSE2__)
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        if (_mm_movemask_epi8(bytes) != 0)
            break;
        const __m128i zero = _mm_setzero_si128();
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
#else
        if (((loadWord<std::uint64_t>(in) | loadWord<std::uint64_t>(in + 8)) &
             0x8080808080808080ULL) != 0)
            break;
        widen8(in, out);
        widen8(in + 8, out + 8);
#endif
        in += 16;
        out += 16;
    }
    return in;
}
} // namespace

RowSlab* RowSlab::make(std::size_t bytes) {
    bool mapped = false;
    void* memory = nullptr;
    if (bytes == kLargestSlabBytes) {
        memory = mapSlab(bytes);
        mapped = memory != nullptr;
    }
    if (memory == nullptr)
        memory = std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return new (memory) RowSlab{1, bytes, mapped};
}

void RowSlab::destroy() {
#if defined(__linux__)
    if (mapped) {
        munmap(this, bytes);
        return;
    }
#endif
    std::free(this);
}

RowBuilder::~RowBuilder() {
    std::free(m_buffer);
    if (m_slab != nullptr)
        m_slab->release();
}

BlockMemory RowBuilder::blockMemory(std::size_t bytes, std::size_t alignment) {
    bytes = alignedBlockBytes(bytes);
    if (bytes > kLargestSlabBlock)
        return ownBlockMemory(bytes);
    if (m_slab != nullptr)
        m_slabUsed = aligned(m_slabUsed, alignment);
    if (m_slab == nullptr || m_slabUsed + bytes > m_slab->bytes) {
        const std::size_t header = aligned(sizeof(RowSlab), std::max(kBlockAlignment, alignment));
        std::size_t size =
            m_slab == nullptr ? kFirstSlabBytes : std::min(2 * m_slab->bytes, kLargestSlabBytes);
        // A long row early on may not fit the next slab in the series: that slab grows until
        // it does. The largest slab holds any block up to kLargestSlabBlock many times over.
        while (size < header + bytes)
            size *= 2;
        RowSlab* const fresh = RowSlab::make(size);
        if (m_slab != nullptr)
            m_slab->release();
        m_slab = fresh;
        m_slabUsed = header;
    }
    const std::size_t at = std::exchange(m_slabUsed, m_slabUsed + bytes);
    ++m_slab->live;
    return {reinterpret_cast<char*>(m_slab) + at, qint32(at)};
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
    auto* out = reinterpret_cast<char16_t*>(m_buffer + Block::bytes(kBuilderSlots, m_used));
    char16_t* const begin = out;
    const auto* in = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* const end = in + size;
    if (widenShortAscii(in, size, out)) {
        m_used += size;
        return;
    }
    while (in != end) {
        in = widenAsciiRun(in, end, out);
        if (in == end)
            break;
        const unsigned lead = *in;
        if (lead < 0x80) {
            *out++ = static_cast<char16_t>(lead);
            ++in;
        } else if (lead < 0xE0) {
            *out++ = static_cast<char16_t>(((lead & 0x1FU) << 6) | (in[1] & 0x3FU));
            in += 2;
        } else if (lead < 0xF0) {
            *out++ = static_cast<char16_t>(((lead & 0x0FU) << 12) | ((in[1] & 0x3FU) << 6) |
                                           (in[2] & 0x3FU));
            in += 3;
        } else {
            const char32_t code = ((lead & 0x07U) << 18) | ((in[1] & 0x3FU) << 12) |
                                  ((in[2] & 0x3FU) << 6) | (in[3] & 0x3FU);
            *out++ = QChar::highSurrogate(code);
            *out++ = QChar::lowSurrogate(code);
            in += 4;
        }
    }
    m_used += out - begin;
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
            return blockMemory(bytes, kBlockAlignment);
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
        const BlockMemory memory = blockMemory(Block::bytes(words, m_used), kBlockAlignment);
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
        [this](std::size_t bytes) { return blockMemory(bytes, alignof(Block::Borrow)); }));
}

} // namespace catalog
