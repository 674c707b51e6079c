// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <utility>

namespace catalog {

// A large allocation that the rows a builder makes are cut from, one after the other, so that
// reading a file costs one allocation per slab instead of one per row. It counts the blocks
// in it (and the builder still cutting from it as one more), and goes when the last of them
// goes: a row that outlives the others of its slab keeps the whole slab, which never holds
// more than the read that filled it took. A block finds its slab by its offset in it.
struct RowSlab {
    // A slab of `bytes`, counted once for the one that asked.
    static RowSlab* make(std::size_t bytes);
    void release() {
        if (--live == 0)
            destroy();
    }
    void destroy();

    qsizetype live;
    std::size_t bytes;
    bool mapped;
};

// Room for one block: a slab's or an allocation of its own.
struct BlockMemory {
    void* memory = nullptr;
    qint32 slab = 0; // the block's offset in its slab, 0 for an allocation of its own
};

inline BlockMemory ownBlockMemory(std::size_t bytes) {
    void* memory = std::malloc(bytes);
    if (memory == nullptr)
        throw std::bad_alloc();
    return {memory, 0};
}

// Cuts the blocks of the rows one builder makes from slabs, one after the other. The first
// slab is small, so that a builder making a few rows holds little; each next one is twice the
// last, up to the size of a huge page. A block too large for slabs gets an allocation of its
// own, and a block always fits the memory it is given.
class RowSlabs {
public:
    // Every block's size is a multiple of this (a row block's alignment, checked where the
    // block is defined).
    static constexpr std::size_t kBlockAlignment = 4;

    RowSlabs() = default;
    RowSlabs(const RowSlabs&) = delete;
    RowSlabs& operator=(const RowSlabs&) = delete;
    ~RowSlabs() {
        if (m_slab != nullptr)
            m_slab->release();
    }

    // Room for a block of `bytes` aligned to `alignment`, counted in its slab. Called once per
    // row read, so the common case stays where the compiler can fold it into the caller.
    BlockMemory cut(std::size_t bytes, std::size_t alignment) {
        bytes = aligned(bytes, kBlockAlignment);
        if (bytes > kLargestSlabBlock)
            return ownBlockMemory(bytes);
        if (m_slab != nullptr)
            m_used = aligned(m_used, alignment);
        if (m_slab == nullptr || m_used + bytes > m_slab->bytes)
            startSlab(bytes, alignment);
        const std::size_t at = std::exchange(m_used, m_used + bytes);
        ++m_slab->live;
        return {reinterpret_cast<char*>(m_slab) + at, qint32(at)};
    }

    static constexpr std::size_t kFirstSlabBytes = std::size_t(16) << 10;
    // A huge page, which the kernel may back with one page instead of hundreds, each faulted
    // in on its own.
    static constexpr std::size_t kLargestSlabBytes = std::size_t(2) << 20;
    // A block larger than this gets an allocation of its own, so that no slab is left mostly
    // empty for want of room for one long row.
    static constexpr std::size_t kLargestSlabBlock = kLargestSlabBytes / 16;

private:
    static std::size_t aligned(std::size_t bytes, std::size_t alignment) {
        return (bytes + alignment - 1) & ~(alignment - 1);
    }
    // Replaces the current slab by a fresh one that holds at least `bytes` after its header.
    void startSlab(std::size_t bytes, std::size_t alignment);

    RowSlab* m_slab = nullptr;
    std::size_t m_used = 0;
};

} // namespace catalog
