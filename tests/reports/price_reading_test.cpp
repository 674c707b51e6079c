// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/price_reading.h"

#include <gtest/gtest.h>

using namespace reports;
using namespace Qt::StringLiterals;

namespace {

// One typed text to read under a culture, and the price it should give.
struct PriceCase {
    QString culture;
    QString typed;
    std::optional<Price> expected; // nothing: not a price
};

// Lets SCOPED_TRACE and gtest print a case as its culture followed by the quoted text.
std::ostream& operator<<(std::ostream& os, const PriceCase& c) {
    return os << c.culture.toStdString() << " \"" << c.typed.toStdString() << '"';
}

// Amounts are whole hundredths of the currency unit: 14.99 is 1499, and a price of 3,800 yen is
// 380000.
Price price(qint64 hundredths, const QString& currency) {
    return {hundredths, currency};
}

} // namespace

TEST(PriceReading, TypedPricesInEachCulture) {
    // An empty optional: the case is not a price.
    const std::optional<Price> no;
    const PriceCase cases[] = {
        // The forms people type, read the same in any culture.
        {u"en_US"_s, u"$14.99"_s, price(1499, u"USD"_s)},
        {u"en_US"_s, u"12,99 €"_s, price(1299, u"EUR"_s)},
        {u"de_DE"_s, u"12,99 €"_s, price(1299, u"EUR"_s)},
        {u"en_US"_s, u"129,00 DKK"_s, price(12900, u"DKK"_s)},
        {u"en_US"_s, u"£7.99"_s, price(799, u"GBP"_s)},
        {u"en_US"_s, u"¥3,800"_s, price(380000, u"JPY"_s)},
        {u"ja_JP"_s, u"￥3,800"_s, price(380000, u"JPY"_s)},
        {u"en_US"_s, u"NZ$19.95"_s, price(1995, u"NZD"_s)},
        {u"en_US"_s, u"39,99 zł"_s, price(3999, u"PLN"_s)},
        {u"en_US"_s, u"EUR 12.50"_s, price(1250, u"EUR"_s)},
        {u"en_US"_s, u" $ 5 "_s, price(500, u"USD"_s)},
        {u"de_DE"_s, u"15,-"_s, price(1500, u"EUR"_s)},
        {u"de_DE"_s, u"1.234,56 €"_s, price(123456, u"EUR"_s)},
        {u"en_US"_s, u"1,234.56"_s, price(123456, u"USD"_s)},
        {u"fr_FR"_s, u"1 234,50 €"_s, price(123450, u"EUR"_s)},
        {u"fr_FR"_s, u"1\u202f234,50\u00a0€"_s, price(123450, u"EUR"_s)},
        {u"de_CH"_s, u"CHF 1'234.50"_s, price(123450, u"CHF"_s)},
        {u"en_US"_s, u"9,5"_s, price(950, u"USD"_s)},
        {u"en_US"_s, u"0"_s, price(0, u"USD"_s)},
        // A bare number, "$" and "¥" are in the culture's own currency where it has them.
        {u"de_DE"_s, u"12,99"_s, price(1299, u"EUR"_s)},
        {u"en_CA"_s, u"$14.99"_s, price(1499, u"CAD"_s)},
        {u"zh_CN"_s, u"¥38"_s, price(3800, u"CNY"_s)},
        {u"da_DK"_s, u"129,00 kr."_s, price(12900, u"DKK"_s)},
        {u"sv_SE"_s, u"99 kr"_s, price(9900, u"SEK"_s)},
        {u"en_US"_s, u"99 kr"_s, price(9900, u"kr"_s)},
        // A lone separator before three digits: thousands, unless the culture's decimal point.
        {u"en_US"_s, u"1,234"_s, price(123400, u"USD"_s)},
        {u"de_DE"_s, u"1.234"_s, price(123400, u"EUR"_s)},
        {u"en_US"_s, u"1.234"_s, no},
        {u"de_DE"_s, u"3,800 €"_s, no},
        // Not prices.
        {u"en_US"_s, u"about ten"_s, no},
        {u"en_US"_s, u"gift"_s, no},
        {u"en_US"_s, u"-5.00"_s, no},
        {u"en_US"_s, u"12.5.3"_s, no},
        {u"en_US"_s, u"1,23,456"_s, no},
        {u"en_US"_s, u"12 99"_s, no},
        {u"en_US"_s, u"14.999"_s, no},
        {u"en_US"_s, u"$14.99 USD"_s, no},
        {u"en_US"_s, u"12 apples"_s, no},
        {u"en_US"_s, u"12€50"_s, no},
        {u"en_US"_s, u"1.234,5.6"_s, no},
        {u"en_US"_s, u"9999999999999999"_s, no},
    };
    for (const PriceCase& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c));
        // A reader is built for each case from the culture name. The bare-number, "$" and "¥"
        // cases depend on that locale's own currency: en_CA reads "$14.99" as CAD where en_US
        // gives USD, and zh_CN reads "¥38" as CNY where en_US gives JPY.
        const std::optional<Price> read = PriceReader(QLocale(c.culture)).read(c.typed);
        // On a mismatch, the message shows what was read, as its currency and plain amount, or
        // says that nothing was read.
        ASSERT_EQ(read.has_value(), c.expected.has_value())
            << (read ? read->currency.toStdString() + ' ' +
                           plainAmount(read->hundredths).toStdString()
                     : std::string("not a price"));
        // The ASSERT above returns on a mismatch, so when read holds a value here, expected does
        // too and can be dereferenced.
        if (read) {
            EXPECT_EQ(read->hundredths, c.expected->hundredths);
            // The currency codes are compared as std::string so that a failure prints readable
            // text.
            EXPECT_EQ(read->currency.toStdString(), c.expected->currency.toStdString());
        }
    }
}

TEST(PriceReading, PlainAmountHasTwoDecimals) {
    // plainAmount writes hundredths with a dot, exactly two decimals and no grouping: 123456 gives
    // 1234.56, 5 gives 0.05 and -1250 gives -12.50.
    EXPECT_EQ(plainAmount(123456), u"1234.56"_s);
    EXPECT_EQ(plainAmount(5), u"0.05"_s);
    EXPECT_EQ(plainAmount(-1250), u"-12.50"_s);
}
