#pragma once

// The culture's text comparison that decides every sorted place and key equality, and the
// culture's upper-casing and trimming that counting and the report filter compare with.

#include <QCollator>
#include <QLocale>
#include <QString>

namespace catalog {

class CultureCollation {
public:
    // The user's locale; see collationLocale for what a bare C/POSIX locale becomes.
    CultureCollation();
    explicit CultureCollation(const QLocale& locale);

    // Alphabet first, then accents, then case with lower case first; "" before everything.
    int compare(QStringView a, QStringView b) const { return m_collator.compare(a, b); }
    bool less(QStringView a, QStringView b) const { return compare(a, b) < 0; }
    bool equal(QStringView a, QStringView b) const { return compare(a, b) == 0; }
    // A key whose byte order is the collation's order: comparing two keys is much cheaper
    // than comparing the texts again, for texts compared many times.
    QCollatorSortKey sortKey(QStringView text) const { return m_collator.sortKey(text.toString()); }

    const QLocale& locale() const { return m_locale; }
    // Names the ordering, so that an order checked under one collation is not trusted under
    // another.
    QString id() const { return m_locale.name(); }

private:
    QLocale m_locale;
    QCollator m_collator;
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
