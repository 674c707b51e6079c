// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/culture_collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <stdexcept>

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
    : m_locale(collationLocale(locale)), m_collator(openCollator(m_locale)) {}

int CultureCollation::compare(QStringView a, QStringView b) const {
    if (a.isEmpty() || b.isEmpty())
        return int(!a.isEmpty()) - int(!b.isEmpty());
    // Neighbours in a sorted table often hold the same text; ICU need not see those.
    if (a == b)
        return 0;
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
