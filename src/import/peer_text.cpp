// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_text.h"

#include "import/dbase_code_pages.h"
#include "import/peer_source.h"

#include <QDir>
#include <QStringDecoder>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace peer {

// Checks each multi-byte sequence. The lead byte sets how many continuation bytes follow and the
// smallest code point that needs that length. For example, C0 80 has one continuation byte and
// decodes to 0, which is below 0x80, so it is refused as overlong.
bool isUtf8(QByteArrayView bytes) {
    const auto* at = reinterpret_cast<const quint8*>(bytes.data());
    const auto* end = at + bytes.size();
    while (at < end) {
        const quint8 lead = *at++;
        if (lead < 0x80)
            continue;
        int more = 0;
        char32_t code = 0;
        char32_t least = 0;
        if ((lead & 0xE0) == 0xC0) {
            more = 1, code = lead & 0x1Fu, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            more = 2, code = lead & 0x0Fu, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            more = 3, code = lead & 0x07u, least = 0x10000;
        } else {
            // A continuation byte in lead position, or a lead byte from F8 upward, starts no valid
            // sequence.
            return false;
        }
        // A sequence cut short by the end of the bytes is not UTF-8.
        if (end - at < more)
            return false;
        for (int i = 0; i < more; ++i, ++at) {
            if ((*at & 0xC0) != 0x80)
                return false;
            code = code << 6 | (*at & 0x3Fu);
        }
        // Overlong forms, surrogates and what lies beyond Unicode are no UTF-8.
        if (code < least || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
    }
    // Reached also for empty bytes, which count as UTF-8.
    return true;
}

namespace {

QString quotedPath(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// The line of the first character that no text file holds, or 0.
qsizetype lineOfBinaryCharacter(QStringView text) {
    // Lines count from 1 and advance only on a newline, so CR LF counts once. A return of 0 means
    // every character passed.
    qsizetype line = 1;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'\n')
            ++line;
        else if (u < 0x20 && u != u'\t' && u != u'\r' && u != u'\f')
            return line;
    }
    return 0;
}

DecodedText decodeWith(const QByteArray& bytes, const QString& encoding, const QString& path) {
    try {
        // A std::invalid_argument thrown while building or using the decoder becomes an
        // ImportError that names the encoding and the file.
        const dbase::TextDecoder decoder(encoding.toLatin1());
        return {decoder.decode(bytes), encoding};
    } catch (const std::invalid_argument&) {
        throw ImportError(u"The encoding \""_s + encoding + u"\" asked for "_s + quotedPath(path) +
                          u" is not one this system knows."_s);
    }
}

// The UTF-16 marks are tested first because their bytes fail isUtf8 and would otherwise be read as
// Windows-1252. A UTF-8 mark passes isUtf8 and stays in the text until decodeText removes it.
DecodedText detectAndDecode(const QByteArray& bytes) {
    if (bytes.startsWith("\xFF\xFE"))
        return {QStringDecoder(QStringConverter::Utf16LE).decode(bytes.sliced(2)), u"UTF-16LE"_s};
    if (bytes.startsWith("\xFE\xFF"))
        return {QStringDecoder(QStringConverter::Utf16BE).decode(bytes.sliced(2)), u"UTF-16BE"_s};
    if (isUtf8(bytes))
        return {QString::fromUtf8(bytes), u"UTF-8"_s};
    const dbase::TextDecoder windows1252("CP1252");
    return {windows1252.decode(bytes), u"Windows-1252"_s};
}

} // namespace

DecodedText decodeText(const QByteArray& bytes, const QString& encoding, const QString& path) {
    DecodedText decoded =
        encoding.isEmpty() ? detectAndDecode(bytes) : decodeWith(bytes, encoding, path);
    // Removes the U+FEFF that a UTF-8 mark, or a named encoding, leaves at the start.
    if (decoded.text.startsWith(QChar(0xFEFF)))
        decoded.text.remove(0, 1);
    // The check runs on decoded text, so the zero bytes inside UTF-16 text are not taken for NULs.
    if (const qsizetype line = lineOfBinaryCharacter(decoded.text); line > 0)
        throw ImportError(quotedPath(path) + u" is not a text file: line "_s +
                          QString::number(line) + u" holds a control character (read as "_s +
                          decoded.encoding + u")."_s);
    return decoded;
}

} // namespace peer
