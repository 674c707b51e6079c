// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a typed "Price" says: an amount and its currency. Prices are stored as typed, so the
// reading takes the forms people write ("$14.99", "12,99 €", "129,00 DKK", "¥3,800",
// "39,99 zł") whatever the culture, and asks the culture only what the text leaves open:
// the currency of a bare number or a "$", and whether a lone separator before three digits
// is a decimal point.

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace reports {

struct Price {
    qint64 hundredths = 0; // the amount in hundredths of the currency's unit
    // The ISO 4217 code ("USD"), or the symbol as typed where it names no single currency
    // in this culture ("kr" outside the Nordic cultures).
    QString currency;
    friend bool operator==(const Price&, const Price&) = default;
};

class PriceReader {
public:
    explicit PriceReader(const QLocale& locale = QLocale());

    // The price a text says, or nothing when it is no price: no digits, an unknown currency,
    // a sign, more than two decimals, digits grouped other than by threes. Blank text is no
    // price either; callers that tell "no price given" apart check for it first.
    std::optional<Price> read(QStringView text) const;

    // The currency a bare number is in: the culture's, "" where the culture has none.
    const QString& cultureCurrency() const { return m_isoCode; }

private:
    std::optional<QString> currencyOf(QStringView token) const;
    std::optional<qint64> amountOf(QStringView number) const;

    QLocale m_locale;
    QString m_isoCode;
    QString m_symbol;
    QString m_decimalPoint;
};

// The amount as plain text with two decimals and a point: 123456 gives "1234.56".
QString plainAmount(qint64 hundredths);

} // namespace reports
