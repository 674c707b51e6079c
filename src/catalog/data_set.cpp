// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/data_set.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

LookupError lookupError(const QString& message) {
    return LookupError(message.toStdString());
}

[[noreturn]] void rowTooLong() {
    throw std::length_error("A row's texts are too long to store.");
}

} // namespace

// ---- DataRow ----------------------------------------------------------------------------
//
// The block: a header, then the slots, then the texts of the set cells in column order.
// Dense slots hold, for every column up to the last set one, the end of its text (an unset
// cell stores -(end + 1)); sparse slots hold (column, end) pairs for the set cells only.
// Whichever form is smaller is used.

struct DataRow::Block {
    QAtomicInt ref;
    qint32 width;
    qint32 slotCount; // dense: cells stored; sparse: pairs stored
    qint32 chars;
    qint32 sparse;

    qint32* slotData() { return reinterpret_cast<qint32*>(this + 1); }
    const qint32* slotData() const { return reinterpret_cast<const qint32*>(this + 1); }
    qsizetype slotWords() const { return sparse ? 2 * qsizetype(slotCount) : qsizetype(slotCount); }
    char16_t* text() { return reinterpret_cast<char16_t*>(slotData() + slotWords()); }
    const char16_t* text() const {
        return reinterpret_cast<const char16_t*>(slotData() + slotWords());
    }
    static std::size_t bytes(qsizetype slotWords, qsizetype chars) {
        return sizeof(Block) + std::size_t(slotWords) * sizeof(qint32) +
               std::size_t(chars) * sizeof(char16_t);
    }
    // Starts a block's header in `memory`, of Block::bytes(...) for the slots and chars given.
    static Block* start(void* memory, qsizetype width, bool sparse, qsizetype slotCount,
                        qsizetype chars) {
        auto* block = static_cast<Block*>(memory);
        new (&block->ref) QAtomicInt(1);
        block->width = qint32(width);
        block->sparse = sparse ? 1 : 0;
        block->slotCount = qint32(slotCount);
        block->chars = qint32(chars);
        return block;
    }

    // Where the text of `column` stands, or start = -1 for an unset cell.
    std::pair<qsizetype, qsizetype> span(qsizetype column) const {
        const qint32* s = slotData();
        if (sparse == 0) {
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
    // Sparse: the first (column, end) pair whose column is `column` or later, else slotCount.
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

namespace {

using Block = DataRow::Block;

// Makes a block of `width` cells whose set cells are `setColumns` (ascending), each with
// the text textOf(column) gives.
template <typename TextOf>
Block* makeBlock(qsizetype width, const QList<qsizetype>& setColumns, TextOf textOf) {
    qsizetype chars = 0;
    for (const qsizetype c : setColumns)
        chars += textOf(c).size();
    if (chars > std::numeric_limits<qint32>::max() || width > std::numeric_limits<qint32>::max())
        rowTooLong();
    const qsizetype denseWords = setColumns.isEmpty() ? 0 : setColumns.last() + 1;
    const bool sparse = 2 * setColumns.size() < denseWords;
    const qsizetype words = sparse ? 2 * setColumns.size() : denseWords;
    void* memory = std::malloc(Block::bytes(words, chars));
    if (memory == nullptr)
        throw std::bad_alloc();
    Block* block =
        Block::start(memory, width, sparse, sparse ? setColumns.size() : denseWords, chars);
    qint32* slotCount = block->slotData();
    char16_t* text = block->text();
    qint32 end = 0;
    qsizetype next = 0; // the next set column's place in setColumns
    for (const qsizetype c : setColumns) {
        const QStringView t = textOf(c);
        std::copy(t.utf16(), t.utf16() + t.size(), text + end);
        if (!sparse) {
            for (; next < c; ++next)
                slotCount[next] = -(end + 1);
            ++next;
        }
        end += qint32(t.size());
        if (sparse) {
            *slotCount++ = qint32(c);
            *slotCount++ = end;
        } else {
            slotCount[c] = end;
        }
    }
    return block;
}

} // namespace

DataRow::DataRow(qsizetype columnCount)
    : d(makeBlock(columnCount, {}, [](qsizetype) { return QStringView(); })) {}

void DataRow::retain() const {
    if (d != nullptr)
        d->ref.ref();
}

void DataRow::release() {
    if (d != nullptr && !d->ref.deref())
        std::free(d);
    d = nullptr;
}

qsizetype DataRow::cellCount() const {
    return d == nullptr ? 0 : d->width;
}

bool DataRow::isSet(qsizetype column) const {
    return d != nullptr && column >= 0 && d->span(column).first >= 0;
}

qsizetype DataRow::nextSetCell(qsizetype column) const {
    if (d == nullptr)
        return -1;
    const qint32* s = d->slotData();
    column = std::max<qsizetype>(column, 0);
    if (d->sparse == 0) {
        for (; column < d->slotCount; ++column) {
            if (s[column] >= 0)
                return column;
        }
        return -1;
    }
    const qsizetype pair = d->firstPairFrom(column);
    return pair == d->slotCount ? -1 : s[2 * pair];
}

QStringView DataRow::view(qsizetype column) const {
    if (d == nullptr || column < 0)
        return {};
    const auto [from, to] = d->span(column);
    if (from < 0)
        return {};
    return QStringView(d->text() + from, to - from);
}

std::optional<QString> DataRow::value(qsizetype column) const {
    if (!isSet(column))
        return std::nullopt;
    return view(column).toString();
}

void DataRow::replaceCell(qsizetype column, QStringView text, bool set) {
    if (column < 0)
        throw lookupError(u"Cannot find column "_s + QString::number(column) + u'.');
    QList<qsizetype> setColumns;
    if (d != nullptr) {
        const qint32* s = d->slotData();
        for (qsizetype i = 0; i < d->slotCount; ++i) {
            if (d->sparse != 0)
                setColumns.append(s[2 * i]);
            else if (s[i] >= 0)
                setColumns.append(i);
        }
    }
    const auto at = std::lower_bound(setColumns.begin(), setColumns.end(), column);
    const bool wasSet = at != setColumns.end() && *at == column;
    if (set && !wasSet)
        setColumns.insert(at, column);
    else if (!set && wasSet)
        setColumns.erase(at);
    Block* block = makeBlock(std::max(cellCount(), column + 1), setColumns,
                             [&](qsizetype c) { return c == column ? text : view(c); });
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

// ---- RowBuilder ---------------------------------------------------------------------------
//
// The buffer is laid out as the finished block will be, with room for a few dense slotCount
// before the texts; finish() moves the texts once if the slotCount need more or less room.

namespace {
constexpr qsizetype kBuilderSlots = 64;
constexpr qsizetype kAdoptChars = 1 << 16;
} // namespace

RowBuilder::~RowBuilder() {
    std::free(m_buffer);
}

void RowBuilder::start(qsizetype columnCount) {
    // Only the cells the last row set need clearing, before the width changes.
    for (const qsizetype c : std::as_const(m_setColumns))
        m_cells[c] = Cell();
    m_setColumns.clear();
    m_cells.resize(columnCount);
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
    while (in != end) {
        // Plain ASCII, eight bytes at a time while it lasts.
        while (end - in >= 8) {
            std::uint64_t word;
            std::memcpy(&word, in, sizeof word);
            if ((word & 0x8080808080808080ULL) != 0)
                break;
            for (int i = 0; i < 8; ++i)
                out[i] = in[i];
            in += 8;
            out += 8;
        }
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
    m_cells[m_column] = {m_cellStart, m_used - m_cellStart, true};
    m_setColumns.append(m_column);
}

DataRow RowBuilder::finish() {
    const qsizetype width = m_cells.size();
    const auto* gathered =
        reinterpret_cast<const char16_t*>(m_buffer + Block::bytes(kBuilderSlots, 0));
    auto textOf = [&](qsizetype c) {
        return QStringView(gathered + m_cells[c].start, m_cells[c].length);
    };
    if (!m_inOrder) {
        std::sort(m_setColumns.begin(), m_setColumns.end());
        return DataRow(makeBlock(width, m_setColumns, textOf));
    }
    // The texts already stand in column order. A row of ordinary size is copied into a block
    // of exactly its size, so that rows lie packed in memory; a huge one keeps the buffer it
    // was gathered in, resized in place, so that its text is never held twice.
    const qsizetype denseWords = m_setColumns.isEmpty() ? 0 : m_setColumns.last() + 1;
    const bool sparse = 2 * m_setColumns.size() < denseWords;
    const qsizetype words = sparse ? 2 * m_setColumns.size() : denseWords;
    const std::size_t textBytes = std::size_t(m_used) * sizeof(char16_t);
    char* buffer = nullptr;
    if (m_used < kAdoptChars) {
        buffer = static_cast<char*>(std::malloc(Block::bytes(words, m_used)));
        if (buffer == nullptr)
            throw std::bad_alloc();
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
    Block* block =
        Block::start(buffer, width, sparse, sparse ? m_setColumns.size() : denseWords, m_used);
    qint32* slotCount = block->slotData();
    qsizetype next = 0;
    for (const qsizetype c : std::as_const(m_setColumns)) {
        const auto end = qint32(m_cells[c].start + m_cells[c].length);
        if (sparse) {
            *slotCount++ = qint32(c);
            *slotCount++ = end;
            continue;
        }
        for (; next < c; ++next)
            slotCount[next] = -(qint32(m_cells[c].start) + 1);
        slotCount[c] = end;
        ++next;
    }
    return DataRow(block);
}

// ---- RowList ------------------------------------------------------------------------------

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

// Only ever called on a chunk no other list shares, so nothing reads the keys meanwhile.
void RowList::Chunk::forgetKeys() {
    CellKeys* list = keys.load(std::memory_order_acquire);
    if (list == nullptr)
        return;
    keys.store(nullptr, std::memory_order_relaxed);
    while (list != nullptr)
        delete std::exchange(list, list->next);
}

quint32* RowList::Chunk::keysOf(qsizetype column) const {
    CellKeys* known = keys.load(std::memory_order_acquire);
    for (CellKeys* list = known; list != nullptr; list = list->next) {
        if (list->column == column)
            return list->keys.data();
    }
    // Lengths only, as they need no more than the row's slots; the row blocks are read a few
    // rows ahead, since waiting for them is where the time goes.
    constexpr qsizetype kAhead = 8;
    const qsizetype count = rows.size();
    auto* made = new CellKeys{column, known, std::vector<quint32>(std::size_t(count))};
    const DataRow* row = rows.constData();
    for (qsizetype i = 0; i < std::min(kAhead, count); ++i)
        __builtin_prefetch(row[i].storage());
    for (qsizetype i = 0; i < count; ++i) {
        if (i + kAhead < count)
            __builtin_prefetch(row[i + kAhead].storage());
        made->keys[std::size_t(i)] = lengthKey(row[i].view(column));
    }
    // Another reader of a shared chunk may have added its own list meanwhile: keep the first.
    while (!keys.compare_exchange_weak(made->next, made, std::memory_order_release,
                                       std::memory_order_acquire)) {
        for (CellKeys* list = made->next; list != nullptr; list = list->next) {
            if (list->column == column) {
                delete made;
                return list->keys.data();
            }
        }
    }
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
        // Other readers of a shared chunk may fill in digests at the same time.
        quint32* keys = chunk.keysOf(column);
        const DataRow* rows = chunk.rows.constData();
        const qsizetype end = std::min(to - start, chunk.rows.size());
        for (qsizetype i = std::max<qsizetype>(from - start, 0); i < end; ++i) {
            std::atomic_ref<quint32> key(keys[i]);
            const quint32 known = key.load(std::memory_order_relaxed);
            if ((known & kLengthBits) != length || (known != length && known != wanted))
                continue;
            const QStringView cell = rows[i].view(column);
            if (known == length)
                key.store(cellKey(cell), std::memory_order_relaxed);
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

// ---- look-up by name --------------------------------------------------------------------

// Exact first, else the single case-insensitive match: "books" finds "Books", but "id"
// finds nothing when both "Id" and "ID" exist.
template <typename NameAt>
qsizetype findNameAmong(qsizetype count, NameAt nameAt, QStringView name) {
    qsizetype caseless = -1;
    int caselessCount = 0;
    for (qsizetype i = 0; i < count; ++i) {
        const QString& candidate = nameAt(i);
        if (candidate == name)
            return i;
        if (candidate.compare(name, Qt::CaseInsensitive) == 0) {
            caseless = i;
            ++caselessCount;
        }
    }
    return caselessCount == 1 ? caseless : -1;
}

qsizetype findName(const QStringList& names, QStringView name) {
    return findNameAmong(
        names.size(), [&](qsizetype i) -> const QString& { return names[i]; }, name);
}

// ---- DataTable --------------------------------------------------------------------------

const QString& DataTable::columnName(qsizetype index) const {
    if (index < 0 || index >= m_columns.size())
        throw lookupError(u"Cannot find column "_s + QString::number(index) + u" in table \""_s +
                          m_name + u"\"."_s);
    return m_columns[index];
}

qsizetype DataTable::addColumn(const QString& name) {
    if (m_columnIndex.contains(name))
        throw lookupError(u"A column named \""_s + name + u"\" already belongs to table \""_s +
                          m_name + u"\"."_s);
    m_columns.append(name);
    m_columnIndex.insert(name, m_columns.size() - 1);
    return m_columns.size() - 1;
}

qsizetype DataTable::findColumn(QStringView name) const {
    const auto exact = m_columnIndex.constFind(name.toString());
    if (exact != m_columnIndex.cend())
        return *exact;
    return findName(m_columns, name);
}

qsizetype DataTable::column(QStringView name) const {
    const qsizetype index = findColumn(name);
    if (index < 0)
        throw lookupError(u"Column \""_s + name + u"\" does not belong to table \""_s + m_name +
                          u"\"."_s);
    return index;
}

void DataTable::checkRowIndex(qsizetype index, qsizetype limit) const {
    if (index < 0 || index > limit)
        throw lookupError(u"There is no row at position "_s + QString::number(index) +
                          u" in table \""_s + m_name + u"\"."_s);
}

const DataRow& DataTable::row(qsizetype index) const {
    checkRowIndex(index, m_rows.size() - 1);
    return m_rows[index];
}

DataRow& DataTable::row(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    m_order = {};
    return m_rows.writable(index);
}

void DataTable::appendRow(DataRow row) {
    m_order = {};
    m_rows.append(std::move(row));
}

void DataTable::insertRow(qsizetype index, DataRow row) {
    checkRowIndex(index, m_rows.size());
    m_order = {};
    m_rows.insert(index, std::move(row));
}

void DataTable::clearRows() {
    m_order = {};
    m_rows.clear();
}

void DataTable::removeRow(qsizetype index) {
    checkRowIndex(index, m_rows.size() - 1);
    m_rows.remove(index);
}

// ---- DataSet ----------------------------------------------------------------------------

QString DataSet::defaultName() {
    return u"NewDataSet"_s;
}

DataTable& DataSet::addTable(DataTable table) {
    if (table.name().isEmpty()) {
        for (int n = 1;; ++n) {
            const QString candidate = u"Table"_s + QString::number(n);
            if (std::none_of(m_tables.cbegin(), m_tables.cend(),
                             [&](const DataTable& t) { return t.name() == candidate; })) {
                table.setName(candidate);
                break;
            }
        }
    } else if (std::any_of(m_tables.cbegin(), m_tables.cend(),
                           [&](const DataTable& t) { return t.name() == table.name(); })) {
        throw lookupError(u"A table named \""_s + table.name() +
                          u"\" already belongs to the data set."_s);
    }
    m_tables.append(std::move(table));
    return m_tables.last();
}

const DataTable& DataSet::table(qsizetype index) const {
    if (index < 0 || index >= m_tables.size())
        throw lookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

DataTable& DataSet::table(qsizetype index) {
    if (index < 0 || index >= m_tables.size())
        throw lookupError(u"Cannot find table "_s + QString::number(index) + u'.');
    return m_tables[index];
}

qsizetype DataSet::findTable(QStringView name) const {
    return findNameAmong(
        m_tables.size(), [&](qsizetype i) -> const QString& { return m_tables[i].name(); }, name);
}

qsizetype DataSet::tableIndex(QStringView name) const {
    const qsizetype index = findTable(name);
    if (index < 0)
        throw lookupError(u"Cannot find table \""_s + name + u"\"."_s);
    return index;
}

const DataTable& DataSet::table(QStringView name) const {
    return m_tables[tableIndex(name)];
}

DataTable& DataSet::table(QStringView name) {
    return m_tables[tableIndex(name)];
}

} // namespace catalog
