// SPDX-License-Identifier: GPL-3.0-or-later
#include "records/record_finder.h"

#include <QRegularExpression>

#include <unicode/ucol.h>
#include <unicode/ucoleitr.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <stdexcept>

namespace records {

namespace {

// ICU's C functions take UChar pointers; this cast lets the char16_t data of a std::u16string go
// to them as it is.
const UChar* utf16(const char16_t* text) {
    return reinterpret_cast<const UChar*>(text);
}

// ICU hands out 64-bit collation elements as two 32-bit halves; the second half carries the
// low 16 bits of a long primary weight and is marked by these bits.
constexpr int32_t kContinuationMarker = 0xC0;

} // namespace

// Owns the collator and an element iterator opened on it; the iterator is closed first, before the
// collator it was opened from.
struct PrimaryFolding::Icu {
    UCollator* collator = nullptr;
    UCollationElements* elements = nullptr;
    ~Icu() {
        if (elements)
            ucol_closeElements(elements);
        if (collator)
            ucol_close(collator);
    }
};

// Each of the three tables has one entry per BMP code unit, so any char16_t indexes them directly.
PrimaryFolding::PrimaryFolding(const catalog::CultureCollation& collation)
    : m_icu(std::make_unique<Icu>()), m_bmp(0x10000), m_bmpKnown(0x10000),
      m_startsContraction(0x10000) {
    // The culture's own collator; only its primary weights are read, so its other settings
    // (case first, strength) do not matter here.
    UErrorCode status = U_ZERO_ERROR;
    char name[ULOC_FULLNAME_CAPACITY] = {};
    uloc_forLanguageTag(collation.locale().bcp47Name().toLatin1().constData(), name, sizeof name,
                        nullptr, &status);
    if (U_FAILURE(status))
        name[0] = '\0'; // the root order, as the culture collation falls back to
    status = U_ZERO_ERROR;
    m_icu->collator = ucol_open(name, &status);
    // A collator that does not open for the culture's name is replaced by the root one; if that
    // fails too, the status stays failed, the ICU calls below do nothing, and the check further
    // down throws.
    if (U_FAILURE(status) || m_icu->collator == nullptr) {
        status = U_ZERO_ERROR;
        m_icu->collator = ucol_open("", &status);
    }
    // Normalization makes precomposed and decomposed spellings of a letter give the same elements;
    // non-ignorable handling keeps primary weights on punctuation and symbols, so those still have
    // to match.
    ucol_setAttribute(m_icu->collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(m_icu->collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    // Opened on empty text; codesOf points it at each character or contraction in turn with
    // ucol_setText.
    m_icu->elements = ucol_openElements(m_icu->collator, nullptr, 0, &status);
    USet* contractions = uset_openEmpty();
    ucol_getContractionsAndExpansions(m_icu->collator, contractions, nullptr, true, &status);
    if (U_FAILURE(status) || m_icu->elements == nullptr) {
        uset_close(contractions);
        throw std::runtime_error("The text collation of the system cannot be opened.");
    }
    // Strings the collation reads as one unit ("aa" in Danish): found longest first, as ICU
    // finds them.
    const int32_t count = uset_getItemCount(contractions);
    for (int32_t item = 0; item < count; ++item) {
        UChar32 start = 0, end = 0;
        std::u16string text(64, u'\0');
        const int32_t length =
            uset_getItem(contractions, item, &start, &end, reinterpret_cast<UChar*>(text.data()),
                         int32_t(text.size()), &status);
        // Items of length 0 are code point ranges and single units need no lookahead; a string
        // that does not fit the 64-unit buffer is skipped and its error cleared so the next item
        // can still be read.
        if (U_FAILURE(status) || length < 2 || length > int32_t(text.size())) {
            status = U_ZERO_ERROR;
            continue;
        }
        text.resize(size_t(length));
        // Lets append test a code unit with one lookup before it searches m_contractions.
        m_startsContraction[text[0]] = true;
        m_contractions[text[0]].push_back(std::move(text));
    }
    uset_close(contractions);
    // Strings of one length keep the order ICU listed them in; append stops at the first that
    // matches, so a longer contraction always wins over its own prefix.
    for (auto& [first, strings] : m_contractions)
        std::stable_sort(strings.begin(), strings.end(),
                         [](const auto& a, const auto& b) { return a.size() > b.size(); });
}

PrimaryFolding::~PrimaryFolding() = default;

// Dense codes, in the order weights are first met, written like UTF-8 so that a substring of
// codes always starts at a code: the letters of a catalog's language take one byte each.
void PrimaryFolding::appendCode(quint32 primary, std::string& out) {
    // Codes are numbered from 2 as weights are first met (the first weight gets 2, the next 3), so
    // neither 0 nor kFieldEnd is ever written as a one-byte code. Codes depend on the order of
    // meeting, so only texts folded by the same PrimaryFolding can be compared.
    const auto [it, added] = m_codes.try_emplace(primary, quint32(m_codes.size() + 2));
    const quint32 code = it->second;
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xF0 | (code >> 18)));
        out.push_back(char(0x80 | ((code >> 12) & 0x3F)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// Looks up, or works out once and caches, the codes of one character or contraction; the returned
// reference stays valid because m_bmp is never resized and unordered_map elements never move.
const std::string& PrimaryFolding::codesOf(QStringView characters) {
    const bool single = characters.size() == 1;
    // characters must not be empty; append only passes one or more units.
    const char16_t unit = characters.front().unicode();
    if (single && m_bmpKnown[unit])
        return m_bmp[unit];
    std::u16string key(characters.utf16(), size_t(characters.size()));
    if (!single) {
        if (const auto found = m_others.find(key); found != m_others.end())
            return found->second;
    }
    std::string codes;
    UErrorCode status = U_ZERO_ERROR;
    ucol_setText(m_icu->elements, utf16(key.data()), int32_t(key.size()), &status);
    bool afterPrimary = false;
    std::vector<quint32> primaries;
    // Each element's top 16 bits are a primary weight, zero for elements that carry only accent or
    // case weights.
    for (int32_t element = ucol_next(m_icu->elements, &status);
         U_SUCCESS(status) && element != UCOL_NULLORDER;
         element = ucol_next(m_icu->elements, &status)) {
        const quint32 high = quint32(element) & 0xFFFF0000u;
        // A continuation extends the last primary only when the element before it had one:
        // 0x2D000000 followed by a continuation with high half 0x1234 becomes 0x2D001234; a
        // continuation after a weightless element is dropped with it.
        if ((element & kContinuationMarker) == kContinuationMarker) {
            if (afterPrimary)
                primaries.back() |= high >> 16;
            continue;
        }
        afterPrimary = high != 0;
        if (afterPrimary)
            primaries.push_back(high);
    }
    // One code per primary, so a character that expands to two primaries yields two codes.
    for (const quint32 primary : primaries)
        appendCode(primary, codes);
    if (single) {
        m_bmp[unit] = std::move(codes);
        m_bmpKnown[unit] = true;
        return m_bmp[unit];
    }
    return m_others.emplace(std::move(key), std::move(codes)).first->second;
}

// Walks the text greedily: at each place the longest contraction that starts there is folded as
// one unit, otherwise one character; outside contractions each character is folded on its own,
// which is what lets codesOf cache by character.
void PrimaryFolding::append(QStringView text, std::string& out) {
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size;) {
        const char16_t unit = text[i].unicode();
        if (m_startsContraction[unit]) {
            qsizetype taken = 0;
            for (const std::u16string& contraction : m_contractions[unit]) {
                const auto length = qsizetype(contraction.size());
                if (length <= size - i &&
                    text.mid(i, length) == QStringView(contraction.data(), length)) {
                    out += codesOf(text.mid(i, length));
                    taken = length;
                    break;
                }
            }
            if (taken > 0) {
                i += taken;
                continue;
            }
        }
        // A surrogate pair is folded as one character; a lone surrogate as a single unit.
        const qsizetype length =
            QChar::isHighSurrogate(unit) && i + 1 < size && text[i + 1].isLowSurrogate() ? 2 : 1;
        out += codesOf(text.mid(i, length));
        i += length;
    }
}

// identity is only compared, never dereferenced. Row r of the chunk spans bytes from rowEnds[r -
// 1] (or 0) up to rowEnds[r], its last kFieldEnd included.
struct RecordFinder::Chunk {
    const void* identity = nullptr;
    std::string bytes;            // every row's fields, each closed by kFieldEnd
    std::vector<quint32> rowEnds; // where each row's fields end in `bytes`
};

RecordFinder::RecordFinder(const catalog::CultureCollation& collation) : m_folding(collation) {}

RecordFinder::~RecordFinder() = default;

void RecordFinder::update(const catalog::DataTable& books) {
    const qsizetype columns = std::min<qsizetype>(books.columnCount(), catalog::BooksColumnCount);
    std::unordered_map<const void*, Chunk*> kept;
    // A change in row or chunk count marks the table changed even when every remaining chunk is
    // kept, as when trailing chunks are dropped.
    bool changed = columns != m_columns || books.rowCount() != m_table.rowCount() ||
                   books.rows().chunkCount() != qsizetype(m_chunks.size());
    // Old chunks are offered for reuse only if the column count is the same, since each folded row
    // holds exactly m_columns fields; otherwise every chunk is folded again.
    if (columns == m_columns) {
        for (Chunk& chunk : m_chunks)
            kept.emplace(chunk.identity, &chunk);
    }
    m_columns = columns;
    const catalog::RowList& rows = books.rows();
    std::vector<Chunk> next(size_t(rows.chunkCount()));
    for (qsizetype i = 0; i < rows.chunkCount(); ++i) {
        // The old copy of the table still holds its chunks, so an identity met again is the
        // same chunk, unwritten.
        if (const auto found = kept.find(rows.chunkIdentity(i)); found != kept.end()) {
            next[size_t(i)] = std::move(*found->second);
            // Erased so that an identity met twice is reused only once and folded again the second
            // time.
            kept.erase(found);
            continue;
        }
        next[size_t(i)].identity = rows.chunkIdentity(i);
        foldChunk(rows, i, next[size_t(i)]);
        changed = true;
    }
    if (changed)
        ++m_generation;
    // Replaced only after the loop: until then the old copy keeps the old chunks alive, so their
    // identities cannot be handed to new chunks, and the row count above was compared against it.
    m_table = books;
    m_chunks = std::move(next);
}

// Rows from this chunk's start up to the next chunk's start, so the last chunk needs
// chunkStart(chunkCount) to give the end. Each row adds exactly m_columns fields, an empty field
// being just its kFieldEnd byte.
void RecordFinder::foldChunk(const catalog::RowList& rows, qsizetype chunk, Chunk& into) {
    const qsizetype first = rows.chunkStart(chunk);
    const qsizetype last = rows.chunkStart(chunk + 1);
    into.rowEnds.reserve(size_t(last - first));
    for (auto row = rows.begin() + first; row.index() < last; ++row) {
        for (qsizetype column = 0; column < m_columns; ++column) {
            m_folding.append(row->view(column), into.bytes);
            into.bytes.push_back(PrimaryFolding::kFieldEnd);
        }
        into.rowEnds.push_back(quint32(into.bytes.size()));
    }
    // The chunk is kept across updates, so the slack left by growing the buffer is given back.
    into.bytes.shrink_to_fit();
}

QStringList RecordFinder::words(QStringView query) {
    // Built once for all calls; SkipEmptyParts keeps leading, trailing and repeated white space
    // from giving empty words.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return query.toString().split(space, Qt::SkipEmptyParts);
}

// Longest first: the longest word is likely the rarest, and it is the one the scan looks for.
// A word of characters without weight is in every field, so it asks for nothing.
std::vector<std::string> RecordFinder::foldedWords(QStringView query) const {
    std::vector<std::string> folded;
    for (const QString& word : words(query)) {
        // fold is not const; m_folding is mutable so that this const method can learn new codes.
        std::string codes = m_folding.fold(word);
        if (!codes.empty())
            folded.push_back(std::move(codes));
    }
    std::stable_sort(folded.begin(), folded.end(),
                     [](const auto& a, const auto& b) { return a.size() > b.size(); });
    return folded;
}

std::vector<qsizetype> RecordFinder::find(QStringView query) const {
    const std::vector<std::string> folded = foldedWords(query);
    std::vector<qsizetype> found;
    // No word with weight, as for an empty query or one of spaces only, gives every row.
    if (folded.empty()) {
        found.resize(size_t(m_table.rowCount()));
        std::iota(found.begin(), found.end(), qsizetype(0));
        return found;
    }
    // Only the first, longest word is searched with memmem; each hit finds its row, and the other
    // words are looked for inside that row's bytes.
    const std::string& scanned = folded.front();
    for (size_t c = 0; c < m_chunks.size(); ++c) {
        const Chunk& chunk = m_chunks[c];
        const qsizetype base = m_table.rows().chunkStart(qsizetype(c));
        const char* data = chunk.bytes.data();
        const size_t size = chunk.bytes.size();
        size_t at = 0;
        while (at < size) {
            // Folded words never hold kFieldEnd, so a hit lies inside one field and before its
            // row's end; hence upper_bound below never returns the end of rowEnds.
            const void* hit = memmem(data + at, size - at, scanned.data(), scanned.size());
            if (hit == nullptr)
                break;
            const auto offset = quint32(static_cast<const char*>(hit) - data);
            // The first end past the hit is its row's end. Example: rowEnds 10, 25, 40 and a hit
            // at 12 give end 25, row start 10, and row base + 1.
            const auto end = std::upper_bound(chunk.rowEnds.begin(), chunk.rowEnds.end(), offset);
            const quint32 rowStart = end == chunk.rowEnds.begin() ? 0 : *(end - 1);
            const bool all =
                std::all_of(folded.begin() + 1, folded.end(), [&](const std::string& word) {
                    // The other words may lie in any field of the row, not only in the hit's.
                    return memmem(data + rowStart, *end - rowStart, word.data(), word.size());
                });
            if (all)
                found.push_back(base + (end - chunk.rowEnds.begin()));
            // Jumping to the row's end reports each row at most once, and rows come out in catalog
            // order.
            at = *end;
        }
    }
    return found;
}

QList<qsizetype> RecordFinder::matchedColumns(qsizetype row, QStringView query) const {
    QList<qsizetype> columns;
    // A row out of range gives no columns; a query with no weighted word gives none either, as
    // any_of over no words is false.
    if (row < 0 || row >= m_table.rowCount())
        return columns;
    const std::vector<std::string> folded = foldedWords(query);
    const catalog::RowList& rows = m_table.rows();
    qsizetype chunk = 0;
    // A linear walk to the chunk that holds row.
    while (rows.chunkStart(chunk + 1) <= row)
        ++chunk;
    const Chunk& held = m_chunks[size_t(chunk)];
    const qsizetype inChunk = row - rows.chunkStart(chunk);
    size_t start = inChunk == 0 ? 0 : held.rowEnds[size_t(inChunk - 1)];
    for (qsizetype column = 0; column < m_columns; ++column) {
        // Each field ends at the next kFieldEnd, so fields are read in column order from the row's
        // start.
        const size_t end = held.bytes.find(PrimaryFolding::kFieldEnd, start);
        const std::string_view field(held.bytes.data() + start, end - start);
        if (std::any_of(folded.begin(), folded.end(),
                        [&](const std::string& word) { return field.find(word) != field.npos; }))
            columns.append(column);
        start = end + 1;
    }
    return columns;
}

// Example: "$14.99" is cut to "14.99" and "12,99 €" to "12,99"; a text of letters only leaves
// nothing and reads as no number, while letters inside, as in "1e5", stay.
std::optional<double> numberIn(QStringView text, const QLocale& locale) {
    // A currency sign or code and the spaces around it, at either end.
    const auto isCurrency = [](QChar c) {
        return c.isLetter() || c.category() == QChar::Symbol_Currency || c.isSpace();
    };
    qsizetype first = 0, last = text.size();
    while (first < last && isCurrency(text[first]))
        ++first;
    while (last > first && isCurrency(text[last - 1]))
        --last;
    const QStringView number = text.mid(first, last - first);
    if (number.isEmpty())
        return std::nullopt;
    bool ok = false;
    // The culture's format first, then the C locale's.
    double value = locale.toDouble(number, &ok);
    if (!ok)
        value = QLocale::c().toDouble(number, &ok);
    if (!ok) {
        // A decimal comma where the culture writes a point: "12,99".
        const qsizetype comma = number.lastIndexOf(u',');
        // Only a last comma followed by at most two characters, with no point anywhere, is taken
        // as decimal: "12,99" becomes 12.99, while "1,234" is left alone and fails.
        if (comma >= 0 && number.size() - comma <= 3 && !number.contains(u'.')) {
            QString pointed = number.toString();
            pointed[comma] = u'.';
            value = QLocale::c().toDouble(pointed, &ok);
        }
    }
    return ok ? std::optional(value) : std::nullopt;
}

std::vector<qsizetype> sortedRows(const catalog::DataTable& books, qsizetype column,
                                  const catalog::CultureCollation& collation) {
    const qsizetype count = books.rowCount();
    std::vector<qsizetype> order(static_cast<size_t>(count));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // An unknown column leaves the rows in catalog order.
    if (column < 0 || column >= books.columnCount())
        return order;
    std::vector<std::optional<double>> numbers(static_cast<size_t>(count));
    // A column with no rows skips the numeric pass and goes the text way, which yields an empty
    // order.
    bool numeric = count > 0;
    // Stops at the first non-empty text that is no number; empty texts leave their entry unset and
    // do not decide.
    for (qsizetype row = 0; row < count && numeric; ++row) {
        const QStringView text = books.row(row).view(column);
        if (text.isEmpty())
            continue;
        numbers[size_t(row)] = numberIn(text, collation.locale());
        numeric = numbers[size_t(row)].has_value();
    }
    if (numeric) {
        std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
            const auto& x = numbers[size_t(a)];
            const auto& y = numbers[size_t(b)];
            // Rows without a number sort before all others, then ascending value. Example: texts
            // "", "5", "3" give rows 0, 2, 1.
            return x.has_value() != y.has_value() ? !x.has_value() : x.has_value() && *x < *y;
        });
        return order;
    }
    // Keys in one buffer: a million texts cost one allocation per few thousand, not per text.
    std::string keys;
    std::vector<size_t> ends(static_cast<size_t>(count));
    for (qsizetype row = 0; row < count; ++row) {
        // Each row's key is appended to keys, and ends[row] marks where it stops, so row r's key
        // is the bytes from ends[r - 1] (or 0) to ends[r].
        collation.appendSortKey(books.row(row).view(column), keys);
        ends[size_t(row)] = keys.size();
    }
    const auto key = [&](qsizetype row) {
        const size_t start = row == 0 ? 0 : ends[size_t(row - 1)];
        return std::string_view(keys.data() + start, ends[size_t(row)] - start);
    };
    // Keys are compared as byte strings; stable_sort keeps catalog order for equal keys.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return key(a) < key(b); });
    return order;
}

} // namespace records
