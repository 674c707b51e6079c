// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/xml_names.h"

#include <QXmlStreamReader>

#include <array>
#include <cstdint>

namespace catalog {

namespace {

bool isNameStart(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) ||
           (c >= 0x200C && c <= 0x200D) || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD);
}

bool isNameChar(char32_t c) {
    return isNameStart(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// Some parsers know only the older, narrower table of name characters (Qt's stream reader
// refuses U+0132, for one), and a name we write must read back in them too, as it did in
// this program's earlier versions. So a character beyond ASCII is written raw only if that
// narrower table takes it; what it says is remembered per character, without a lock, as the
// table store is used from one thread (see data_set.h).
bool parserAccepts(char16_t c, bool atStart) {
    static std::array<std::uint8_t, 0x10000> known{}; // bit 0: asked, bit 1: accepted
    const std::uint8_t shift = atStart ? 2 : 0;
    std::uint8_t& entry = known[c];
    if (((unsigned(entry) >> shift) & 1U) == 0) {
        const QString document = QString::fromUtf16(atStart ? u"<" : u"<a") + QChar(c) + u"/>";
        QXmlStreamReader reader(document);
        while (!reader.atEnd())
            reader.readNext();
        const auto verdict = static_cast<std::uint8_t>(reader.hasError() ? 1U : 3U);
        entry = static_cast<std::uint8_t>(entry | (verdict << shift));
    }
    return ((unsigned(entry) >> shift) & 2U) != 0;
}

bool fitsName(char16_t c, bool atStart) {
    if (!(atStart ? isNameStart(c) : isNameChar(c)))
        return false;
    return c < 0x80 || parserAccepts(c, atStart);
}

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// The escape at `at`, if one stands there: _x, 4 or 8 hex digits, _. Returns its length.
qsizetype escapeAt(QStringView s, qsizetype at, char32_t* code) {
    if (at + 7 > s.size() || s[at] != u'_' || (s[at + 1] != u'x' && s[at + 1] != u'X'))
        return 0;
    for (const qsizetype digits : {qsizetype(4), qsizetype(8)}) {
        if (at + 3 + digits > s.size() || s[at + 2 + digits] != u'_')
            continue;
        char32_t value = 0;
        bool ok = true;
        for (qsizetype i = 0; i < digits && ok; ++i) {
            const int h = hexValue(s[at + 2 + i]);
            ok = h >= 0;
            value = value * 16 + static_cast<char32_t>(h);
        }
        if (ok && value <= 0x10FFFF) {
            *code = value;
            return digits + 3;
        }
    }
    return 0;
}

void appendEscape(QString& out, char32_t code, int digits) {
    out += u"_x";
    out += QString::number(code, 16).toUpper().rightJustified(digits, u'0');
    out += u'_';
}

} // namespace

namespace {

// `strict` writes every underscore before an x as _x005F_.
QString encodeName(QStringView name, bool strict) {
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name[i];
        if (c.isHighSurrogate() && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
            appendEscape(out, QChar::surrogateToUcs4(c, name[i + 1]), 8);
            ++i;
            continue;
        }
        char32_t ignored = 0;
        const bool escapeLike =
            c == u'_' &&
            (strict ? i + 1 < name.size() && (name[i + 1] == u'x' || name[i + 1] == u'X')
                    : escapeAt(name, i, &ignored) > 0);
        if (!escapeLike && fitsName(c.unicode(), i == 0))
            out += c;
        else
            appendEscape(out, c.unicode(), 4);
    }
    return out;
}

} // namespace

QString encodeXmlName(QStringView name) {
    return encodeName(name, false);
}

QString encodeXmlNameExactly(QStringView name) {
    QString encoded = encodeName(name, false);
    if (encoded.contains(u"_x", Qt::CaseInsensitive) && decodeXmlName(encoded) != name)
        encoded = encodeName(name, true);
    return encoded;
}

QString decodeXmlName(QStringView name) {
    if (!name.contains(u"_x", Qt::CaseInsensitive))
        return name.toString();
    QString out;
    out.reserve(name.size());
    for (qsizetype i = 0; i < name.size();) {
        char32_t code = 0;
        const qsizetype length = escapeAt(name, i, &code);
        if (length > 0) {
            out += QChar::fromUcs4(code);
            i += length;
        } else {
            out += name[i++];
        }
    }
    return out;
}

} // namespace catalog
