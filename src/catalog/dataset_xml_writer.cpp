// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "catalog/xml_names.h"

#include <QDir>
#include <QIODevice>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// Bytes pile up here and go to the sink in large blocks, so that a 100 MB catalog is never
// held twice in memory. Writing is a copy into the block; nothing is allocated per row.
class XmlOutput {
public:
    using Sink = std::function<void(QByteArrayView)>;
    explicit XmlOutput(Sink sink) : m_sink(std::move(sink)), m_block(new char[kBlock]) {}

    void raw(QByteArrayView bytes) {
        if (bytes.size() > kBlock - m_used) {
            flush();
            if (bytes.size() > kBlock) {
                m_sink(bytes);
                return;
            }
        }
        std::memcpy(m_block.get() + m_used, bytes.data(), std::size_t(bytes.size()));
        m_used += bytes.size();
    }
    void line(int indent, QByteArrayView text) {
        static constexpr char kNewLine[] = "\n                    ";
        raw(QByteArrayView(kNewLine, 1 + 2 * std::min(indent, 10)));
        raw(text);
    }
    // A line built from pieces; only the schema and the document element are written so.
    template <typename A, typename B> void line(int indent, const QStringBuilder<A, B>& text) {
        line(indent, QByteArray(text));
    }
    void escapedText(QStringView text);
    void finish() { flush(); }

private:
    static constexpr qsizetype kBlock = 1 << 20;
    // The most bytes one UTF-16 unit becomes: "&#xFFFE;".
    static constexpr qsizetype kWidest = 8;

    void flush() {
        if (m_used > 0)
            m_sink(QByteArrayView(m_block.get(), m_used));
        m_used = 0;
    }
    // Room for `count` more bytes (at most a block), written through the pointer returned.
    char* room(qsizetype count) {
        if (count > kBlock - m_used)
            flush();
        return m_block.get() + m_used;
    }
    static char* reference(char* out, char32_t code);
    static char* utf8(char* out, char32_t code);
    static char* asciiEscaped(char* out, char16_t c);
    // Units [from, to) of `text` escaped into `out`; a pair that starts at to - 1 is taken whole.
    static char* escapedPiece(char* out, QStringView text, qsizetype from, qsizetype to);

    Sink m_sink;
    std::unique_ptr<char[]> m_block;
    qsizetype m_used = 0;
};

char* XmlOutput::reference(char* out, char32_t code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    *out++ = '&';
    *out++ = '#';
    *out++ = 'x';
    int shift = 28;
    while (shift > 0 && ((code >> shift) & 0xF) == 0)
        shift -= 4;
    for (; shift >= 0; shift -= 4)
        *out++ = kHex[(code >> shift) & 0xF];
    *out++ = ';';
    return out;
}

char* XmlOutput::utf8(char* out, char32_t code) {
    if (code < 0x80) {
        *out++ = static_cast<char>(code);
    } else if (code < 0x800) {
        *out++ = static_cast<char>(0xC0 | (code >> 6));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (code >> 12));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (code >> 18));
        *out++ = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (code & 0x3F));
    }
    return out;
}

char* XmlOutput::asciiEscaped(char* out, char16_t c) {
    switch (c) {
    case '&':
        std::memcpy(out, "&amp;", 5);
        return out + 5;
    case '<':
        std::memcpy(out, "&lt;", 4);
        return out + 4;
    case '>':
        std::memcpy(out, "&gt;", 4);
        return out + 4;
    case '\t':
    case '\n':
        *out = static_cast<char>(c);
        return out + 1;
    default:
        if (c < 0x20)
            return reference(out, c);
        *out = static_cast<char>(c);
        return out + 1;
    }
}

char* XmlOutput::escapedPiece(char* out, QStringView text, qsizetype from, qsizetype to) {
    for (qsizetype i = from; i < to; ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out = asciiEscaped(out, c);
        } else if (!QChar::isSurrogate(c)) {
            out = c == 0xFFFE || c == 0xFFFF ? reference(out, c) : utf8(out, c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            out = utf8(out, QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else {
            out = utf8(out, 0xFFFD);
        }
    }
    return out;
}

// Escapes as the data-set component does: & < > as entities, control characters other than
// TAB and LF as character references. A CR is written as a reference too: a raw CR would
// come back as LF from any conforming parser, and the review box keeps CR LF line breaks.
// U+FFFE and U+FFFF, which XML cannot hold raw, go as references that our reader takes
// back; a lone surrogate cannot be written in UTF-8 at all and becomes U+FFFD.
void XmlOutput::escapedText(QStringView text) {
    // A piece at a time, so that the widest escaping of a piece fits in the block.
    constexpr qsizetype kPiece = kBlock / kWidest;
    for (qsizetype from = 0; from < text.size();) {
        qsizetype to = std::min(text.size(), from + kPiece);
        // A surrogate pair is never split between pieces.
        if (to < text.size() && text[to - 1].isHighSurrogate() && to - from > 1)
            --to;
        char* const begin = room(kWidest * (to - from));
        char* const out = escapedPiece(begin, text, from, to);
        m_used += out - begin;
        from = to;
    }
}

bool isWhiteSpaceOnly(QStringView text) {
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); });
}

QByteArray attributeText(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

// Element names follow the component's rule, which its reader matches rows by; names
// declared in the schema are written so that they decode back exactly.
QByteArray nameBytes(const QString& name) {
    return encodeXmlName(name).toUtf8();
}
QByteArray schemaNameBytes(const QString& name) {
    return encodeXmlNameExactly(name).toUtf8();
}

// The keys a file declared, in the data set's element, as the component writes them.
void writeKeys(XmlOutput& out, const DataSet& set) {
    for (const DataConstraint& key : set.constraints()) {
        const QByteArray element = key.kind == DataConstraint::Kind::KeyRef ? "xs:keyref"
                                   : key.kind == DataConstraint::Kind::Key  ? "xs:key"
                                                                            : "xs:unique";
        QByteArray start = '<' + element + " name=\"" + attributeText(key.name) + '"';
        if (key.kind == DataConstraint::Kind::KeyRef)
            start += " refer=\"" + attributeText(key.refer) + '"';
        for (const auto& [option, value] : key.options)
            start += " msdata:" + option.toUtf8() + "=\"" + attributeText(value) + '"';
        out.line(3, start + '>');
        out.line(4, "<xs:selector xpath=\".//" + schemaNameBytes(key.table) + "\" />");
        for (const QString& column : key.columns)
            out.line(4, "<xs:field xpath=\"" + schemaNameBytes(column) + "\" />");
        out.line(3, "</" + element + '>');
    }
}

void writeSchema(XmlOutput& out, const DataSet& set) {
    const QByteArray setName = schemaNameBytes(set.name());
    out.line(1, "<xs:schema id=\"" + setName +
                    "\" xmlns=\"\" xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" "
                    "xmlns:msdata=\"urn:schemas-microsoft-com:xml-msdata\">");
    const QByteArray locale = set.locale() ? "msdata:Locale=\"" + attributeText(*set.locale()) + '"'
                                           : QByteArray("msdata:UseCurrentLocale=\"true\"");
    out.line(2, "<xs:element name=\"" + setName + "\" msdata:IsDataSet=\"true\" " + locale + '>');
    out.line(3, "<xs:complexType>");
    if (set.tableCount() == 0) {
        out.line(4, "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\" />");
    } else {
        out.line(4, "<xs:choice minOccurs=\"0\" maxOccurs=\"unbounded\">");
        for (const DataTable& table : set.tables()) {
            out.line(5, "<xs:element name=\"" + schemaNameBytes(table.name()) + "\">");
            out.line(6, "<xs:complexType>");
            if (table.columnCount() > 0) {
                out.line(7, "<xs:sequence>");
                for (const QString& column : table.columnNames())
                    out.line(8, "<xs:element name=\"" + schemaNameBytes(column) +
                                    "\" type=\"xs:string\" minOccurs=\"0\" />");
                out.line(7, "</xs:sequence>");
            }
            out.line(6, "</xs:complexType>");
            out.line(5, "</xs:element>");
        }
        out.line(4, "</xs:choice>");
    }
    out.line(3, "</xs:complexType>");
    writeKeys(out, set);
    out.line(2, "</xs:element>");
    out.line(1, "</xs:schema>");
}

void writeRows(XmlOutput& out, const DataTable& table) {
    const QByteArray name = nameBytes(table.name());
    const QByteArray rowOpen = '<' + name + '>';
    const QByteArray rowClose = "</" + name + '>';
    const QByteArray rowEmpty = '<' + name + " />";
    QList<QByteArray> columns;
    columns.reserve(table.columnCount());
    for (const QString& column : table.columnNames())
        columns.append(nameBytes(column));
    const qsizetype columnCount = columns.size();
    for (const DataRow& row : table.rows()) {
        qsizetype c = row.nextSetCell(0);
        if (c < 0 || c >= columnCount) {
            out.line(1, rowEmpty);
            continue;
        }
        out.line(1, rowOpen);
        for (; c >= 0 && c < columnCount; c = row.nextSetCell(c + 1)) {
            // Tags are written in pieces, so that a table of many columns keeps only names.
            const QStringView text = row.view(c);
            out.line(2, "<");
            out.raw(columns[c]);
            if (text.isEmpty()) {
                out.raw(" />");
                continue;
            }
            // Text made only of white space would be dropped by the component's reader
            // without this mark.
            out.raw(isWhiteSpaceOnly(text) ? " xml:space=\"preserve\">" : ">");
            out.escapedText(text);
            out.raw("</");
            out.raw(columns[c]);
            out.raw(">");
        }
        out.line(1, rowClose);
    }
}

void writeDocument(const DataSet& set, XmlOutput& out) {
    const QByteArray setName = nameBytes(set.name());
    out.raw("<?xml version=\"1.0\" standalone=\"yes\"?>");
    out.line(0, '<' + setName + '>');
    writeSchema(out, set);
    for (const DataTable& table : set.tables())
        writeRows(out, table);
    out.line(0, "</" + setName + '>');
    out.finish();
}

} // namespace

QByteArray dataSetXmlBytes(const DataSet& set) {
    QByteArray all;
    XmlOutput out([&](QByteArrayView block) { all.append(block); });
    writeDocument(set, out);
    return all;
}

void writeDataSetXml(const DataSet& set, const QString& path, Backup backup) {
    SafeFile file(path, backup);
    writeDataSetXml(set, file);
}

void writeDataSetXml(const DataSet& set, SafeFile& file) {
    const auto fail = [&] {
        file.cancelWriting();
        throw FileFormatError(u"Cannot write \""_s + QDir::toNativeSeparators(file.path()) +
                              u"\": "_s + file.failureReason() + u'.');
    };
    if (!file.open(QIODevice::WriteOnly))
        fail();
    bool ok = true;
    XmlOutput out([&](QByteArrayView block) {
        ok = ok && file.write(block.constData(), block.size()) == block.size();
    });
    writeDocument(set, out);
    if (!ok || !file.commit())
        fail();
}

} // namespace catalog
