// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/culture_collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/uset.h>

#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace catalog {

namespace {

const UChar* utf16(QStringView text) {
    return reinterpret_cast<const UChar*>(text.utf16());
}

std::shared_ptr<UCollator> openCollator(const QLocale& locale) {
    UErrorCode status = U_ZERO_ERROR;
    char name[ULOC_FULLNAME_CAPACITY] = {};
    uloc_forLanguageTag(locale.bcp47Name().toLatin1().constData(), name, sizeof name, nullptr,
                        &status);
    if (U_FAILURE(status)) {
        status = U_ZERO_ERROR;
        name[0] = '\0'; // the root order
    }
    UCollator* collator = ucol_open(name, &status);
    if (U_FAILURE(status) || collator == nullptr) {
        status = U_ZERO_ERROR;
        collator = ucol_open("", &status);
    }
    if (U_FAILURE(status) || collator == nullptr)
        throw std::runtime_error("The text collation of the system cannot be opened.");
    // Case and accents count; punctuation and digits are letters like any other. Lower case
    // first everywhere, also in the cultures (Danish, Maltese) that would put capitals first.
    ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
    ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
    ucol_setAttribute(collator, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
    return std::shared_ptr<UCollator>(collator, ucol_close);
}

bool isPrintableAscii(UChar32 c) {
    return c >= 0x20 && c <= 0x7E;
}

// Whether the set holds a printable ASCII character, alone or in a string.
bool holdsAscii(const USet* set) {
    for (int32_t item = 0; item < uset_getItemCount(set); ++item) {
        UChar32 first = 0;
        UChar32 last = -1;
        std::array<UChar, 64> text{};
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            uset_getItem(set, item, &first, &last, text.data(), int32_t(text.size()), &status);
        if (U_FAILURE(status) || (length == 0 && first <= 0x7E && last >= 0x20) ||
            std::any_of(text.cbegin(), text.cbegin() + length, isPrintableAscii))
            return true;
    }
    return false;
}

// Whether the collation weighs some printable ASCII character otherwise than by one weight
// of its own: together with a neighbour (a contraction such as "ch" in Czech or "aa" in
// Danish, or a weight that depends on the character before), or as several.
bool joinsAscii(const UCollator* collator) {
    UErrorCode status = U_ZERO_ERROR;
    using Set = std::unique_ptr<USet, decltype(&uset_close)>;
    const Set contractions(uset_openEmpty(), uset_close);
    const Set expansions(uset_openEmpty(), uset_close);
    ucol_getContractionsAndExpansions(collator, contractions.get(), expansions.get(), true,
                                      &status);
    return U_FAILURE(status) || holdsAscii(contractions.get()) || holdsAscii(expansions.get());
}

// Two texts that are equal up to two printable ASCII characters of different first-level
// weights compare as those weights do, whatever follows, as long as the collation weighs
// each such character on its own: the ranks of those weights, 1 up, settle most comparisons
// of titles without asking ICU.
std::shared_ptr<const std::array<quint8, 128>> asciiRanks(const UCollator* collator) {
    if (joinsAscii(collator))
        return nullptr;
    std::vector<std::pair<std::string, char16_t>> weights; // first level of the sort key
    for (char16_t c = 0x20; c <= 0x7E; ++c) {
        std::array<uint8_t, 64> key{};
        const int32_t length = ucol_getSortKey(collator, &c, 1, key.data(), int32_t(key.size()));
        if (length <= 0 || length > int32_t(key.size()))
            return nullptr;
        const auto end = std::find(key.cbegin(), key.cbegin() + length, 1); // level separator
        if (end == key.cbegin())
            return nullptr; // ignored at the first level
        weights.emplace_back(std::string(key.cbegin(), end), c);
    }
    std::sort(weights.begin(), weights.end());
    auto ranks = std::make_shared<std::array<quint8, 128>>();
    ranks->fill(0);
    quint8 rank = 0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        // A weight that begins another would compare by what follows it.
        if (i > 0 && weights[i].first != weights[i - 1].first &&
            weights[i].first.starts_with(weights[i - 1].first))
            return nullptr;
        if (i == 0 || weights[i].first != weights[i - 1].first)
            ++rank;
        (*ranks)[weights[i].second] = rank;
    }
    return ranks;
}

// Sort keys of every non-empty text start with this byte, so that the empty text (whose key
// is empty) sorts before all of them, also before texts of ignorable characters only.
constexpr char kNonEmptyMark = '\x01';

} // namespace

QLocale collationLocale(const QLocale& locale) {
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::English, QLocale::UnitedStates);
    return locale;
}

CultureCollation::CultureCollation() : CultureCollation(QLocale()) {}

CultureCollation::CultureCollation(const QLocale& locale)
    : m_locale(collationLocale(locale)), m_collator(openCollator(m_locale)),
      m_asciiRanks(asciiRanks(m_collator.get())) {}

int CultureCollation::compare(QStringView a, QStringView b) const {
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    const qsizetype common = std::min(a.size(), b.size());
    qsizetype at = 0;
    while (at < common && a[at] == b[at])
        ++at;
    if (at == common && a.size() == b.size())
        return 0;
    if (at < common && m_asciiRanks) {
        const char16_t x = a[at].unicode();
        const char16_t y = b[at].unicode();
        if (x < 128 && y < 128) {
            const quint8 rankX = (*m_asciiRanks)[x];
            const quint8 rankY = (*m_asciiRanks)[y];
            if (rankX != 0 && rankY != 0 && rankX != rankY)
                return rankX < rankY ? -1 : 1;
        }
    }
    const UCollationResult order =
        ucol_strcoll(m_collator.get(), utf16(a), int32_t(a.size()), utf16(b), int32_t(b.size()));
    return order == UCOL_LESS ? -1 : order == UCOL_GREATER ? 1 : 0;
}

void CultureCollation::appendSortKey(QStringView text, std::string& out) const {
    if (text.isEmpty())
        return;
    const size_t start = out.size();
    out.push_back(kNonEmptyMark);
    // Most keys fit a guess of a few bytes per character; a longer one asks again.
    size_t room = size_t(text.size()) * 4 + 16;
    for (;;) {
        out.resize(start + 1 + room);
        const int32_t length =
            ucol_getSortKey(m_collator.get(), utf16(text), int32_t(text.size()),
                            reinterpret_cast<uint8_t*>(out.data() + start + 1), int32_t(room));
        if (length <= 0) { // a text ICU cannot key: order it by its mark alone
            out.resize(start + 1);
            return;
        }
        if (size_t(length) <= room) {
            out.resize(start + 1 + size_t(length) - 1); // without the key's closing NUL
            return;
        }
        room = size_t(length);
    }
}

CollationKey CultureCollation::sortKey(QStringView text) const {
    std::string bytes;
    appendSortKey(text, bytes);
    return CollationKey(std::move(bytes));
}

QString cultureUpper(QStringView text, const QLocale& locale) {
    return locale.toUpper(text.toString());
}

QString trimText(QStringView text) {
    return text.trimmed().toString();
}

} // namespace catalog
