// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/xml_names.h"

#include <QXmlStreamReader>

#include <gtest/gtest.h>

using namespace catalog;
using namespace Qt::StringLiterals;

// The cases show the encoding rule: a space or a character not allowed where it stands becomes _x,
// its hex code and _; a leading digit, dash or dot is escaped while a dash in the middle is kept;
// a colon is escaped anywhere; text already shaped like _xHHHH_ (either case of x) has its
// underscore escaped as _x005F_; the incomplete _x12_ is left as it is; a character beyond the BMP
// gets eight hex digits.
TEST(XmlNames, EncodesLikeTheDataSetComponent) {
    const std::pair<QString, QString> cases[] = {
        {u"Catalog of Books"_s, u"Catalog_x0020_of_x0020_Books"_s},
        {u"Loaned to"_s, u"Loaned_x0020_to"_s},
        {u"Year Released"_s, u"Year_x0020_Released"_s},
        {u"CoStar"_s, u"CoStar"_s},
        {u"E-maili"_s, u"E-maili"_s},
        {u"1st"_s, u"_x0031_st"_s},
        {u"-dash"_s, u"_x002D_dash"_s},
        {u".dot"_s, u"_x002E_dot"_s},
        {u"a:b"_s, u"a_x003A_b"_s},
        {u"with/slash"_s, u"with_x002F_slash"_s},
        {u"_x0020_"_s, u"_x005F_x0020_"_s},
        {u"_X0020_"_s, u"_x005F_X0020_"_s},
        {u"_x12_"_s, u"_x12_"_s},
        {u"Ünïcödé"_s, u"Ünïcödé"_s},
        {u"emoji\U0001F600"_s, u"emoji_x0001F600_"_s},
        {u"\uFEFF"_s, u"_xFEFF_"_s},
        {u""_s, u""_s},
    };
    // Each pair is checked both ways, so decoding must give back every plain name, the empty one
    // included.
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(encodeXmlName(plain), encoded) << plain.toStdString();
        EXPECT_EQ(decodeXmlName(encoded), plain) << encoded.toStdString();
    }
}

// Encoding '[' completes an escape after the underscore: the component's rule leaves it
// ambiguous, the exact form escapes that underscore too.
TEST(XmlNames, TheExactFormDecodesBackWhereTheComponentsRuleDoesNot) {
    // Trace: '[' becomes _x005B_, whose underscore completes the "_x0020" before it into
    // "_x0020_", and decoding that would give a space.
    EXPECT_EQ(encodeXmlName(u"of_x0020[S"), u"of_x0020_x005B_S"_s);
    // The exact form sees that collision and escapes the underscore that starts "_x0020" as well.
    EXPECT_EQ(encodeXmlNameExactly(u"of_x0020[S"), u"of_x005F_x0020_x005B_S"_s);
    EXPECT_EQ(decodeXmlName(encodeXmlNameExactly(u"of_x0020[S")), u"of_x0020[S"_s);
    // Where no escape is completed by accident, both forms give the same text.
    EXPECT_EQ(encodeXmlNameExactly(u"Loaned to"), encodeXmlName(u"Loaned to"));
}

TEST(XmlNames, DecodesEitherCaseOfHexAndLeavesNonEscapesAlone) {
    EXPECT_EQ(decodeXmlName(u"a_x00e9_b"), u"aéb"_s);
    EXPECT_EQ(decodeXmlName(u"a_X00E9_b"), u"aéb"_s);
    // G is not a hex digit and the second case has no closing underscore, so neither is an escape.
    EXPECT_EQ(decodeXmlName(u"_x00G9_"), u"_x00G9_"_s);
    EXPECT_EQ(decodeXmlName(u"_x0020"), u"_x0020"_s);
}

// Every name we write must be one our own parser accepts: try each BMP character alone, at
// the start and in the middle of a name.
TEST(XmlNames, EveryEncodedNameIsAcceptedByTheParser) {
    // Starts at 1 and skips the surrogate range, since a lone surrogate is not a character.
    for (char32_t code = 1; code < 0x10000; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const QString c = QStringView(QChar::fromUcs4(code)).toString();
        // The name alone tests the rule for a first character; wrapped in a and b it tests the
        // rule for later ones.
        for (const QString& name : QStringList{c, u"a"_s + c + u"b"_s}) {
            const QString encoded = encodeXmlName(name);
            const QString document = u'<' + encoded + u"/>"_s;
            QXmlStreamReader reader(document);
            // Reading to the end makes the reader report any error in the element name.
            while (!reader.atEnd())
                reader.readNext();
            // ASSERT stops at the first failing code point instead of reporting thousands.
            ASSERT_FALSE(reader.hasError())
                << "U+" << std::hex << uint(code) << " " << encoded.toStdString() << ": "
                << reader.errorString().toStdString();
            ASSERT_EQ(decodeXmlName(encoded), name) << "U+" << std::hex << uint(code);
        }
    }
}
