#include "catalog/culture_collation.h"

#include <gtest/gtest.h>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

struct OrderCase {
    const char16_t* before;
    const char16_t* after;
};

} // namespace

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
        EXPECT_FALSE(collation.less(c.after, c.before));
        EXPECT_FALSE(collation.equal(c.before, c.after));
    }
    EXPECT_TRUE(collation.equal(u"Same", u"Same"));
}

TEST(CultureCollation, BareCLocaleUsesTheRootOrderNotCodePoints) {
    const CultureCollation collation(QLocale::c());
    EXPECT_TRUE(collation.less(u"apple", u"Banana"));
    EXPECT_TRUE(collation.less(u"alien", u"Alien"));
}

TEST(CultureText, UpperCasesByCultureAndTrimsWhiteSpace) {
    EXPECT_EQ(cultureUpper(u"straße", QLocale(u"en_US"_s)), u"STRASSE"_s);
    EXPECT_EQ(cultureUpper(u"i", QLocale(u"tr_TR"_s)), u"\u0130"_s);
    EXPECT_EQ(trimText(u" \t Drama \n"), u"Drama"_s);
    EXPECT_EQ(trimText(u"   "), u""_s);
}
