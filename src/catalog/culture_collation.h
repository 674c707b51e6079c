// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The culture's text comparison that decides every sorted place and key equality, and the
// culture's upper-casing and trimming that counting and the report filter compare with.

#include <QLocale>
#include <QString>

#include <memory>
#include <string>

struct UCollator;

namespace catalog {

// A text's key under one collation: two keys compare as the collation compares their texts,
// with a plain byte comparison.
class CollationKey {
public:
    CollationKey() = default;
    explicit CollationKey(std::string bytes) : m_bytes(std::move(bytes)) {}
    int compare(const CollationKey& other) const { return m_bytes.compare(other.m_bytes); }
    const std::string& bytes() const { return m_bytes; }

private:
    std::string m_bytes;
};

class CultureCollation {
public:
    // The user's locale; see collationLocale for what a bare C/POSIX locale becomes.
    CultureCollation();
    explicit CultureCollation(const QLocale& locale);

    // Alphabet first, then accents, then case with lower case first (in every culture, also
    // where the culture's own tailoring would put capitals first); "" before everything.
    int compare(QStringView a, QStringView b) const;
    bool less(QStringView a, QStringView b) const { return compare(a, b) < 0; }
    bool equal(QStringView a, QStringView b) const { return compare(a, b) == 0; }

    // A key whose byte order is exactly compare()'s order, for texts compared many times.
    CollationKey sortKey(QStringView text) const;
    // Appends the bytes of sortKey(text) to `out`, so that many keys can share one buffer.
    void appendSortKey(QStringView text, std::string& out) const;

    const QLocale& locale() const { return m_locale; }
    // Names the ordering, so that an order checked under one collation is not trusted under
    // another.
    QString id() const { return m_locale.name(); }

private:
    QLocale m_locale;
    std::shared_ptr<UCollator> m_collator; // only read once made, so copies may share it
};

// The locale whose collation the program uses for `locale`. The C/POSIX locale of a bare
// machine would compare code points (every capital before every small letter), so it
// becomes English, whose collation is the language-neutral root order without tailoring.
QLocale collationLocale(const QLocale& locale);

// The culture's upper case of a text (so "straße" becomes "STRASSE").
QString cultureUpper(QStringView text, const QLocale& locale = QLocale());

// The text without white space at either end.
QString trimText(QStringView text);

} // namespace catalog
