// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The code pages of dBASE tables: which one a table's language-driver byte (or the .cpg file
// beside it) names, and the decoding of field and memo bytes from it into text.

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>
#include <memory>
#include <optional>

namespace dbase {

// The code page that a language-driver byte stands for, as a name iconv knows (or one of the
// two DOS pages iconv lacks, "CP620" and "CP895"); empty for 0 and for unknown bytes.
QByteArray languageDriverCodePage(quint8 languageDriver);

// Every language-driver byte that languageDriverCodePage knows, in increasing order.
QList<quint8> knownLanguageDrivers();

// The code page that the text of a .cpg file names ("1251", "ANSI 1252", "UTF-8",
// "88591"...), as a name for TextDecoder; empty when the text names nothing.
QByteArray cpgCodePage(const QByteArray& cpgText);

// Decodes bytes of one code page. Single-byte pages go through a table of 256 characters;
// multi-byte pages (Shift-JIS, GBK, Big5, UTF-8 ...) decode each text as a whole. A byte
// sequence the page does not define becomes U+FFFD, and the text goes on after it.
class TextDecoder {
public:
    // Throws std::invalid_argument when the system cannot decode `codePage`.
    explicit TextDecoder(const QByteArray& codePage);
    ~TextDecoder();
    TextDecoder(const TextDecoder&) = delete;
    TextDecoder& operator=(const TextDecoder&) = delete;

    QString decode(const char* bytes, qsizetype size) const;
    QString decode(const QByteArray& bytes) const {
        return decode(bytes.constData(), bytes.size());
    }
    const QByteArray& codePage() const { return m_codePage; }

private:
    struct Converter;
    QByteArray m_codePage;
    std::optional<std::array<char16_t, 256>> m_singleByte;
    std::unique_ptr<Converter> m_converter; // multi-byte pages only
};

} // namespace dbase
