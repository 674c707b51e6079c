// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/row_list.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace catalog {

struct RowList::CellKeys {
    qsizetype column;
    CellKeys* next;
    std::vector<quint32> keys;
};

namespace {

// A cell's key: its length (65535 for that or more) in the low half, and in the high half a
// digest of its text, or 0 until a search has read the text. Equal texts have equal keys,
// and two different texts of one length rarely do; the digest is filled in only where a
// search had to read the row anyway, so that a column of one length (years, prices) costs a
// read of every row once more and then no more.
constexpr quint32 kLengthBits = 0xFFFF;

quint32 lengthKey(QStringView text) {
    return quint32(std::min<qsizetype>(text.size(), kLengthBits));
}

quint32 cellKey(QStringView text) {
    quint32 digest = 2166136261U;
    for (const QChar unit : text)
        digest = (digest ^ unit.unicode()) * 16777619U;
    return lengthKey(text) | ((digest ^ (digest >> 16)) << 16) | (1U << 16);
}

} // namespace

RowList::Chunk::~Chunk() {
    forgetKeys();
}

void RowList::Chunk::forgetKeys() {
    while (keys != nullptr)
        delete std::exchange(keys, keys->next);
}

quint32* RowList::Chunk::keysOf(qsizetype column) const {
    for (CellKeys* list = keys; list != nullptr; list = list->next) {
        if (list->column == column)
            return list->keys.data();
    }
    // Lengths only, as they need no more than the row's slots; the row blocks are read a few
    // rows ahead, since waiting for them is where the time goes.
    constexpr qsizetype kAhead = 8;
    const qsizetype count = rows.size();
    auto* made = new CellKeys{column, keys, std::vector<quint32>(std::size_t(count))};
    const DataRow* row = rows.constData();
    for (qsizetype i = 0; i < std::min(kAhead, count); ++i)
        __builtin_prefetch(row[i].storage());
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(row[i + kAhead].storage());
        made->keys[std::size_t(i)] = lengthKey(row[i].view(column));
    }
    keys = made;
    return made->keys.data();
}

qsizetype RowList::findText(qsizetype column, qsizetype from, qsizetype to,
                            QStringView text) const {
    from = std::max<qsizetype>(from, 0);
    to = std::min(to, m_size);
    if (from >= to)
        return -1;
    const quint32 length = lengthKey(text);
    const quint32 wanted = cellKey(text);
    for (qsizetype c = chunkOf(from); c < m_chunks.size() && m_starts.at(c) < to; ++c) {
        const Chunk& chunk = *m_chunks.at(c);
        const qsizetype start = m_starts.at(c);
        quint32* keys = chunk.keysOf(column);
        const DataRow* rows = chunk.rows.constData();
        const qsizetype end = std::min(to - start, chunk.rows.size());
        for (qsizetype i = std::max<qsizetype>(from - start, 0); i < end; ++i) {
            quint32& key = keys[i];
            const quint32 known = key;
            if ((known & kLengthBits) != length || (known != length && known != wanted))
                continue;
            const QStringView cell = rows[i].view(column);
            if (known == length)
                key = cellKey(cell);
            if (cell == text)
                return start + i;
        }
    }
    return -1;
}

void RowList::prepareFindText(qsizetype column) const {
    for (const ChunkPointer& chunk : m_chunks)
        chunk->keysOf(column);
}

qsizetype RowList::chunkOf(qsizetype index) const {
    const auto it = std::upper_bound(m_starts.cbegin(), m_starts.cend(), index);
    return std::max<qsizetype>(0, (it - m_starts.cbegin()) - 1);
}

void RowList::const_iterator::seek(qsizetype index) {
    if (m_list == nullptr || index < 0 || index >= m_list->m_size) {
        m_row = m_chunkBegin = m_chunkEnd = nullptr;
        return;
    }
    const qsizetype chunk = m_list->chunkOf(index);
    const QList<DataRow>& rows = m_list->m_chunks.at(chunk)->rows;
    m_chunkBegin = rows.constData();
    m_chunkEnd = m_chunkBegin + rows.size();
    m_row = m_chunkBegin + (index - m_list->m_starts.at(chunk));
}

const DataRow& RowList::operator[](qsizetype index) const {
    const qsizetype chunk = chunkOf(index);
    return m_chunks.at(chunk)->rows.at(index - m_starts.at(chunk));
}

DataRow& RowList::writable(qsizetype index) {
    const qsizetype chunk = chunkOf(index);
    ChunkPointer& pointer = m_chunks[chunk];
    pointer.detach();
    pointer->forgetKeys();
    return pointer->rows[index - m_starts.at(chunk)];
}

void RowList::shiftStarts(qsizetype fromChunk, qsizetype delta) {
    for (qsizetype c = fromChunk; c < m_starts.size(); ++c)
        m_starts[c] += delta;
}

void RowList::append(DataRow row) {
    if (m_chunks.isEmpty() || m_chunks.constLast()->rows.size() >= kChunkRows) {
        m_chunks.append(ChunkPointer(new Chunk));
        m_starts.append(m_size);
        m_chunks.last()->rows.reserve(kChunkRows);
    }
    ChunkPointer& last = m_chunks.last();
    last.detach();
    last->forgetKeys();
    last->rows.append(std::move(row));
    ++m_size;
}

void RowList::insert(qsizetype index, DataRow row) {
    if (index == m_size) {
        append(std::move(row));
        return;
    }
    const qsizetype chunk = chunkOf(index);
    ChunkPointer& pointer = m_chunks[chunk];
    pointer.detach();
    pointer->forgetKeys();
    pointer->rows.insert(index - m_starts.at(chunk), std::move(row));
    ++m_size;
    shiftStarts(chunk + 1, 1);
    // A chunk that grew to twice its size is split, so that inserting stays cheap.
    if (pointer->rows.size() >= 2 * kChunkRows) {
        ChunkPointer tail(new Chunk);
        tail->rows = pointer->rows.sliced(kChunkRows);
        pointer->rows.resize(kChunkRows);
        m_chunks.insert(chunk + 1, tail);
        m_starts.insert(chunk + 1, m_starts.at(chunk) + kChunkRows);
    }
}

void RowList::remove(qsizetype index) {
    const qsizetype chunk = chunkOf(index);
    ChunkPointer& pointer = m_chunks[chunk];
    pointer.detach();
    pointer->forgetKeys();
    pointer->rows.remove(index - m_starts.at(chunk));
    --m_size;
    shiftStarts(chunk + 1, -1);
    if (pointer->rows.isEmpty()) {
        m_chunks.remove(chunk);
        m_starts.remove(chunk);
    }
}

void RowList::clear() {
    m_chunks.clear();
    m_starts.clear();
    m_size = 0;
}

bool operator==(const RowList& a, const RowList& b) {
    if (a.m_size != b.m_size)
        return false;
    if (a.constData() == b.constData())
        return true;
    return std::equal(a.begin(), a.end(), b.begin());
}

} // namespace catalog
