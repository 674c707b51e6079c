// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/culture_collation.h"

#include <gtest/gtest.h>

#include <random>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// One expected ordering: `before` must sort strictly ahead of `after` under the collation being
// tested.
struct OrderCase {
    const char16_t* before;
    const char16_t* after;
};

} // namespace

// These pairs pin the levels in order. Letters decide first: "apple" comes before "Banana", and
// "Zulu" before "zz". Accents decide next: "resume" comes before "résumé", and so does "Resume".
// Case decides last, with lower case first, so "alien" comes before "Alien". A shorter prefix
// sorts first, as "T" before "the". A space weighs ahead of a letter rather than being skipped, so
// "a b" comes before "ab".
TEST(CultureCollation, OrdersAlphabetThenAccentsThenCaseLowerFirst) {
    const CultureCollation collation(QLocale(u"en_US"_s));
    const OrderCase cases[] = {
        {u"", u"a"},
        {u"", u" "},
        {u"apple", u"Banana"},
        {u"alien", u"Alien"},
        {u"resume", u"résumé"},
        {u"Resume", u"résumé"},
        {u"Zulu", u"zz"},
        {u"T", u"the"},
        {u"a b", u"ab"},
    };
    for (const OrderCase& c : cases) {
        EXPECT_TRUE(collation.less(c.before, c.after))
            << QString::fromUtf16(c.before).toStdString() << " < "
            << QString::fromUtf16(c.after).toStdString();
        // The ordering must be asymmetric; a pair that compared less both ways would break
        // sorting.
        EXPECT_FALSE(collation.less(c.after, c.before));
        // Accent and case differences must still make texts unequal, not be folded away.
        EXPECT_FALSE(collation.equal(c.before, c.after));
    }
    EXPECT_TRUE(collation.equal(u"Same", u"Same"));
}

// Danish and Maltese put capitals first in their own tailoring; the program keeps lower case
// first everywhere, while each culture keeps its alphabet (Danish: z < æ < ø < å).
TEST(CultureCollation, LowerCaseFirstInEveryCultureWithItsOwnAlphabet) {
    const struct {
        const char16_t* culture;
        OrderCase order;
    } cases[] = {
        {u"da_DK", {u"alien", u"Alien"}}, {u"da_DK", {u"æble", u"Æble"}},
        {u"da_DK", {u"Zulu", u"æble"}},   {u"da_DK", {u"Øl", u"Åben"}},
        {u"mt_MT", {u"alien", u"Alien"}}, {u"mt_MT", {u"ċaw", u"Ċaw"}},
        {u"de_DE", {u"alien", u"Alien"}}, {u"sv_SE", {u"Zulu", u"Åsa"}},
        {u"en_US", {u"Åsa", u"Zulu"}},
    };
    for (const auto& c : cases) {
        // Each pair gets a fresh collation for its own culture, so tailorings never leak between
        // pairs.
        const CultureCollation collation{QLocale(QString::fromUtf16(c.culture))};
        EXPECT_TRUE(collation.less(c.order.before, c.order.after))
            << QString::fromUtf16(c.culture).toStdString() << ": "
            << QString::fromUtf16(c.order.before).toStdString() << " < "
            << QString::fromUtf16(c.order.after).toStdString();
    }
}

// Sort keys must order exactly as compare() does, also where the collation ignores every
// character of a text: such a text still sorts after "".
TEST(CultureCollation, SortKeysOrderAsTheComparison) {
    // The control characters \x01 and \x02 and the tab probe characters the collation may ignore
    // entirely. "á", "Æble" and "æble" exercise the accent and case levels.
    const QStringList texts = {u""_s,   u"\x01"_s,  u"\x02"_s, u" "_s,    u"a"_s,
                               u"A"_s,  u"a\x01"_s, u"á"_s,    u"Æble"_s, u"æble"_s,
                               u"\t"_s, u"10"_s,    u"9"_s,    u"Zulu"_s, u"日本"_s};
    for (const char16_t* culture : {u"en_US", u"da_DK", u"ja_JP"}) {
        const CultureCollation collation{QLocale(QString::fromUtf16(culture))};
        for (const QString& a : texts) {
            for (const QString& b : texts) {
                // Only the sign of the key comparison matters; it must agree with less() for
                // negatives and with equal() for zero.
                const int byKey = collation.sortKey(a).compare(collation.sortKey(b));
                EXPECT_EQ(byKey < 0, collation.less(a, b))
                    << a.toStdString() << " " << b.toStdString();
                EXPECT_EQ(byKey == 0, collation.equal(a, b))
                    << a.toStdString() << " " << b.toStdString();
            }
        }
        // A text made only of ignored characters still sorts after "", so emptiness is not one of
        // the ignored cases.
        EXPECT_TRUE(collation.less(u"", u"\x01"));
        // Two ignored control characters compare equal to each other.
        EXPECT_TRUE(collation.equal(u"\x01", u"\x02"));
    }
}

// Comparisons and sort keys agree, equal texts included, also in cultures that join letters
// ("ch", "aa", "cs", "dd"), reorder them or weigh accented ones as letters of their own. The
// texts share long beginnings and mix ASCII with other characters.
TEST(CultureCollation, ComparisonsAgreeWithSortKeys) {
    // The pieces include both "á" and "a" followed by a combining acute (U+0301). Random texts
    // therefore mix precomposed and decomposed forms alongside letters some cultures join or
    // tailor.
    const QStringList pieces = {u"a"_s, u"A"_s, u"b"_s, u"c"_s, u"h"_s,  u"ch"_s, u"z"_s,
                                u"s"_s, u"y"_s, u"i"_s, u"v"_s, u"w"_s,  u"d"_s,  u"0"_s,
                                u"9"_s, u" "_s, u"-"_s, u"'"_s, u"~"_s,  u"á"_s,  u"a\u0301"_s,
                                u"å"_s, u"ö"_s, u"ß"_s, u"æ"_s, u"\t"_s, u"日"_s};
    // The fixed seed makes the 3000 pairs per culture repeat identically on every run, so a
    // failure can be reproduced.
    std::mt19937 random(11);
    const auto randomText = [&](const QString& start) {
        QString text = start;
        // Appends 0 to 4 random pieces after `start`.
        for (auto n = random() % 5; n > 0; --n)
            text += pieces[qsizetype(random() % std::uint32_t(pieces.size()))];
        return text;
    };
    for (const char16_t* culture :
         {u"en_US", u"da_DK", u"cs_CZ", u"et_EE", u"sv_SE", u"lt_LT", u"is_IS", u"hu_HU", u"cy_GB",
          u"tr_TR", u"es_ES", u"de_DE", u"fi_FI", u"ja_JP"}) {
        const CultureCollation collation{QLocale(QString::fromUtf16(culture))};
        for (int i = 0; i < 3000; ++i) {
            // Both texts grow from one random start, so comparisons often have to look past a
            // shared beginning.
            const QString start = randomText(QString());
            const QString a = randomText(start);
            const QString b = randomText(start);
            const int byKey = collation.sortKey(a).compare(collation.sortKey(b));
            // compare() is expected to return exactly -1, 0 or 1, matching the sign of the key
            // comparison.
            ASSERT_EQ(collation.compare(a, b), byKey < 0   ? -1
                                               : byKey > 0 ? 1
                                                           : 0)
                << QString::fromUtf16(culture).toStdString() << ": " << a.toStdString() << " | "
                << b.toStdString();
        }
    }
}

TEST(CultureCollation, BareCLocaleUsesTheRootOrderNotCodePoints) {
    const CultureCollation collation(QLocale::c());
    // Code-point order would put 'B' (0x42) before 'a' (0x61); the C locale must not fall back to
    // it.
    EXPECT_TRUE(collation.less(u"apple", u"Banana"));
    EXPECT_TRUE(collation.less(u"alien", u"Alien"));
}

TEST(CultureText, UpperCasesByCultureAndTrimsWhiteSpace) {
    // Upper-casing may lengthen text: "ß" becomes "SS".
    EXPECT_EQ(cultureUpper(u"straße", QLocale(u"en_US"_s)), u"STRASSE"_s);
    // Under Turkish rules, dotted "i" upper-cases to dotted capital İ (U+0130), not plain "I".
    EXPECT_EQ(cultureUpper(u"i", QLocale(u"tr_TR"_s)), u"\u0130"_s);
    EXPECT_EQ(trimText(u" \t Drama \n"), u"Drama"_s);
    // Text made only of white space trims to empty.
    EXPECT_EQ(trimText(u"   "), u""_s);
}
