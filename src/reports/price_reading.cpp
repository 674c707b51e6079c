// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/price_reading.h"

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// Symbols and their currencies where the symbol is not the culture's own. "$" and "¥" stand
// for the currency most people mean by them; a culture whose own symbol they are (Canada's
// "$", China's "¥") takes them first.
struct Symbol {
    QStringView text;
    QStringView currency;
};
constexpr std::array kSymbols = {
    Symbol{u"$", u"USD"},   Symbol{u"US$", u"USD"}, Symbol{u"€", u"EUR"},   Symbol{u"£", u"GBP"},
    Symbol{u"¥", u"JPY"},   Symbol{u"￥", u"JPY"},  Symbol{u"円", u"JPY"},  Symbol{u"元", u"CNY"},
    Symbol{u"₹", u"INR"},   Symbol{u"Rs", u"INR"},  Symbol{u"Rs.", u"INR"}, Symbol{u"₩", u"KRW"},
    Symbol{u"zł", u"PLN"},  Symbol{u"Kč", u"CZK"},  Symbol{u"Ft", u"HUF"},  Symbol{u"₽", u"RUB"},
    Symbol{u"₺", u"TRY"},   Symbol{u"R$", u"BRL"},  Symbol{u"NZ$", u"NZD"}, Symbol{u"A$", u"AUD"},
    Symbol{u"AU$", u"AUD"}, Symbol{u"C$", u"CAD"},  Symbol{u"CA$", u"CAD"}, Symbol{u"HK$", u"HKD"},
    Symbol{u"S$", u"SGD"},  Symbol{u"MX$", u"MXN"}, Symbol{u"Fr.", u"CHF"}, Symbol{u"₪", u"ILS"},
    Symbol{u"฿", u"THB"},   Symbol{u"₱", u"PHP"},
};

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// The separators typed between digits, each reduced to one kind: point, comma, a space of
// any width (French and Scandinavian thousands), an apostrophe (Swiss thousands).
char separatorKind(QChar c) {
    switch (c.unicode()) {
    case u'.':
        return '.';
    case u',':
        return ',';
    case u' ':
    case 0x00A0: // no-break space
    case 0x202F: // narrow no-break space
        return ' ';
    case u'\'':
    case 0x2019: // right single quotation mark
        return '\'';
    default:
        return 0;
    }
}

// "12,-" and "12.–": whole units, the way prices are written in shops across Europe.
QStringView withoutWholeUnitsMark(QStringView suffix) {
    if (suffix.size() >= 2 && (suffix[0] == u',' || suffix[0] == u'.') &&
        (suffix[1] == u'-' || suffix[1] == QChar(0x2013)))
        return suffix.mid(2).trimmed();
    return suffix;
}

bool isIsoCode(QStringView token) {
    return token.size() == 3 &&
           std::all_of(token.begin(), token.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; });
}

} // namespace

PriceReader::PriceReader(const QLocale& locale)
    : m_locale(locale), m_isoCode(locale.currencySymbol(QLocale::CurrencyIsoCode)),
      m_symbol(locale.currencySymbol(QLocale::CurrencySymbol)),
      m_decimalPoint(locale.decimalPoint()) {}

std::optional<Price> PriceReader::read(QStringView text) const {
    text = text.trimmed();
    qsizetype first = 0;
    while (first < text.size() && !isDigit(text[first]))
        ++first;
    if (first == text.size())
        return std::nullopt;
    qsizetype last = text.size() - 1;
    while (!isDigit(text[last]))
        --last;
    const QStringView prefix = text.left(first).trimmed();
    const QStringView suffix = withoutWholeUnitsMark(text.mid(last + 1).trimmed());
    // One currency at most, on either side.
    if (!prefix.isEmpty() && !suffix.isEmpty())
        return std::nullopt;
    const std::optional<QString> currency = currencyOf(prefix.isEmpty() ? suffix : prefix);
    const std::optional<qint64> amount = amountOf(text.mid(first, last - first + 1));
    if (!currency || !amount)
        return std::nullopt;
    return Price{*amount, *currency};
}

std::optional<QString> PriceReader::currencyOf(QStringView token) const {
    if (token.isEmpty())
        return m_isoCode;
    if (token == m_symbol)
        return m_isoCode;
    if (isIsoCode(token))
        return token.toString();
    for (const Symbol& symbol : kSymbols) {
        if (token == symbol.text)
            return symbol.currency.toString();
    }
    // The crowns of the Nordic countries share their symbol: the culture tells which, and
    // elsewhere the amounts are kept under the symbol rather than guessed.
    if (token.compare(u"kr", Qt::CaseInsensitive) == 0 ||
        token.compare(u"kr.", Qt::CaseInsensitive) == 0) {
        switch (m_locale.language()) {
        case QLocale::Danish:
        case QLocale::Faroese:
            return u"DKK"_s;
        case QLocale::Swedish:
            return u"SEK"_s;
        case QLocale::NorwegianBokmal:
        case QLocale::NorwegianNynorsk:
            return u"NOK"_s;
        case QLocale::Icelandic:
            return u"ISK"_s;
        default:
            return u"kr"_s;
        }
    }
    return std::nullopt;
}

namespace {

// A number's runs of digits and the separators between them. A price has few separators; more
// than these is no price. Fixed room: no allocation in a pass over a million prices.
struct NumberShape {
    static constexpr qsizetype kMostSeparators = 7;
    std::array<qsizetype, kMostSeparators + 1> groups{}; // digits in each run
    std::array<char, kMostSeparators> separators{};
    qsizetype separatorCount = 0;
};

std::optional<NumberShape> shapeOf(QStringView number) {
    NumberShape shape;
    qsizetype run = 0;
    for (const QChar c : number) {
        if (isDigit(c)) {
            ++run;
            continue;
        }
        const char kind = separatorKind(c);
        if (!kind || run == 0 || shape.separatorCount == NumberShape::kMostSeparators)
            return std::nullopt;
        shape.groups[size_t(shape.separatorCount)] = run;
        shape.separators[size_t(shape.separatorCount)] = kind;
        ++shape.separatorCount;
        run = 0;
    }
    shape.groups[size_t(shape.separatorCount)] = run;
    return shape;
}

// Whether the first `count` separators group thousands: one kind of separator, and threes
// after a first group of one to three digits.
bool groupsThousands(const NumberShape& shape, qsizetype count) {
    if (count == 0)
        return true;
    if (shape.groups[0] > 3)
        return false;
    for (qsizetype i = 0; i < count; ++i) {
        if (shape.separators[size_t(i)] != shape.separators[0])
            return false;
        if (i > 0 && shape.groups[size_t(i)] != 3)
            return false;
    }
    return shape.groups[size_t(count)] == 3;
}

// The number's digits as hundredths, the first `integerGroups` runs being whole units.
std::optional<qint64> hundredthsOf(QStringView number, qsizetype integerGroups) {
    qint64 units = 0;
    qint64 cents = 0;
    qsizetype digitsSeen = 0;
    qsizetype group = 0;
    qint64 centWeight = 10;
    for (const QChar c : number) {
        if (!isDigit(c)) {
            ++group;
            continue;
        }
        const int digit = c.unicode() - u'0';
        if (group >= integerGroups) {
            cents += digit * centWeight;
            centWeight = 1;
        } else if (++digitsSeen > 15) {
            return std::nullopt; // beyond 15 digits a price is no price: sums must not overflow
        } else {
            units = units * 10 + digit;
        }
    }
    return units * 100 + cents;
}

} // namespace

// Separators of one kind used more than once, or before three digits and not the culture's
// decimal point, group thousands; a last separator of another kind than those before it, or
// one before one or two digits, is the decimal point.
std::optional<qint64> PriceReader::amountOf(QStringView number) const {
    const std::optional<NumberShape> shape = shapeOf(number);
    if (!shape)
        return std::nullopt;
    const qsizetype count = shape->separatorCount;
    if (count == 0)
        return hundredthsOf(number, 1);
    const char last = shape->separators[size_t(count - 1)];
    const qsizetype trailing = shape->groups[size_t(count)];
    const bool usedBefore =
        std::find(shape->separators.begin(), shape->separators.begin() + (count - 1), last) !=
        shape->separators.begin() + (count - 1);
    const bool decimal = (last == '.' || last == ',') && !usedBefore && (count > 1 || trailing < 3);
    if (decimal) {
        if (trailing > 2 || !groupsThousands(*shape, count - 1))
            return std::nullopt;
        return hundredthsOf(number, count);
    }
    // A lone point or comma before three digits that is the culture's decimal point: three
    // decimals, or thousands the culture would not write.
    if (count == 1 && m_decimalPoint == QChar(QLatin1Char(last)))
        return std::nullopt;
    if (!groupsThousands(*shape, count))
        return std::nullopt;
    return hundredthsOf(number, count + 1);
}

QString plainAmount(qint64 hundredths) {
    const QString sign = hundredths < 0 ? u"-"_s : QString();
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    return sign + QString::number(magnitude / 100) + u'.' +
           QString::number(magnitude % 100).rightJustified(2, u'0');
}

} // namespace reports
