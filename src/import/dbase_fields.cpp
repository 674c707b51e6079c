// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_fields.h"

#include "import/dbase_header.h"

#include <QDate>
#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

bool isPadding(char c) {
    return c == ' ' || c == '\0';
}

// The field's bytes without padding on the right, and on the left where `bothEnds`.
std::pair<const char*, int> unpadded(const char* bytes, int width, bool bothEnds) {
    // Right padding goes first, so a field of only spaces or NULs ends at width 0 and the left
    // loop has nothing to strip.
    while (width > 0 && isPadding(bytes[width - 1]))
        --width;
    while (bothEnds && width > 0 && isPadding(bytes[0])) {
        ++bytes;
        --width;
    }
    return {bytes, width};
}

// An empty run counts as all digits, because std::all_of holds on an empty range.
bool allDigits(const char* start, int length) {
    return std::all_of(start, start + length, [](char c) { return c >= '0' && c <= '9'; });
}

// The value of `count` ASCII digits.
int digitsValue(const char* digits, int count) {
    // Callers pass at most nine digits, so the value stays below 1,000,000,000 and fits in an int.
    int value = 0;
    for (int i = 0; i < count; ++i)
        value = value * 10 + (digits[i] - '0');
    return value;
}

QString dateText(const char* bytes, int width, const TextDecoder& page, const QLocale& locale,
                 const QString& dateFormat) {
    const auto [start, length] = unpadded(bytes, width, true);
    // A blank field also counts as all zero, since all_of holds on an empty range, so blank and
    // "00000000" both read as no date.
    const bool allZero = std::all_of(start, start + length, [](char c) { return c == '0'; });
    if (allZero)
        return QString();
    // Only eight digits are read as a date: digits 0-3 give the year, 4-5 the month, 6-7 the day.
    // A combination QDate rejects, such as month 13, falls through to the raw text.
    if (length == 8 && allDigits(start, length)) {
        const QDate date(digitsValue(start, 4), digitsValue(start + 4, 2),
                         digitsValue(start + 6, 2));
        if (date.isValid())
            return locale.toString(date, dateFormat);
    }
    // Not a date after all: keep what is there rather than lose it.
    return page.decode(start, length);
}

QString logicalText(const char* bytes, int width) {
    const auto [start, length] = unpadded(bytes, width, true);
    if (length == 0)
        return QString();
    // Only the first byte decides, so "Yes" and "T   " both give True.
    switch (start[0]) {
    case 'T':
    case 't':
    case 'Y':
    case 'y':
        return u"True"_s;
    case 'F':
    case 'f':
    case 'N':
    case 'n':
        return u"False"_s;
    default:
        return QString(); // "?" and anything else: not set
    }
}

// The block number of a memo field: blank or 0 for no memo.
std::optional<quint32> memoBlock(const char* bytes, int width) {
    const auto [start, length] = unpadded(bytes, width, true);
    // A blank field gives block 0, the same as an explicit 0; std::nullopt is kept for bytes that
    // are no block number.
    if (length == 0)
        return 0;
    // Nine digits at most: 999999999 fits in an int, while ten digits could overflow digitsValue.
    if (length > 9 || !allDigits(start, length))
        return std::nullopt;
    return quint32(digitsValue(start, length));
}

} // namespace

QString FieldReader::memoText(const char* bytes, const Field& field, int record) const {
    const std::optional<quint32> block = memoBlock(bytes, field.width);
    if (!block)
        failTable(
            source,
            u"memo field %1 of row %2 holds no block number."_s.arg(field.name).arg(record + 1));
    // Block 0 is checked before the memo file, so a table whose memo fields are all empty reads
    // without one.
    if (*block == 0)
        return QString();
    if (!memos)
        failTable(source, u"its memo file %1 is missing."_s.arg(
                              QDir::toNativeSeparators(companions.memoName)));
    return page.decode(memos->memo(*block));
}

QString FieldReader::fieldText(const char* bytes, const Field& field, int record) const {
    switch (field.type) {
    case 'D':
        return dateText(bytes, field.width, page, locale, dateFormat);
    case 'L':
        return logicalText(bytes, field.width);
    case 'N':
    case 'F': {
        const auto [start, length] = unpadded(bytes, field.width, true);
        return page.decode(start, length);
    }
    case 'M':
        return memoText(bytes, field, record);
    default: {
        // Every other type, character fields included, keeps its leading spaces and loses only the
        // right padding.
        const auto [start, length] = unpadded(bytes, field.width, false);
        return page.decode(start, length);
    }
    }
}

} // namespace dbase
