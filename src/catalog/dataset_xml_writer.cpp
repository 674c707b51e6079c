#include "catalog/dataset_xml.h"
#include "catalog/xml_names.h"

#include <QIODevice>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// Bytes pile up here and go to the sink in large blocks, so that a 100 MB catalog is never
// held twice in memory.
class XmlOutput {
public:
    explicit XmlOutput(std::function<void(const QByteArray&)> sink) : m_sink(std::move(sink)) {
        m_buffer.reserve(kBlock + 4096);
    }

    void raw(const char* text) { m_buffer.append(text); }
    void raw(const QByteArray& bytes) { m_buffer.append(bytes); }
    void line(int indent, const QByteArray& text) {
        m_buffer.append("\n");
        m_buffer.append(indent * 2, ' ');
        m_buffer.append(text);
        flushIfFull();
    }
    void escapedText(QStringView text);
    void finish() {
        if (!m_buffer.isEmpty())
            m_sink(m_buffer);
        m_buffer.clear();
    }

private:
    static constexpr qsizetype kBlock = 1 << 20;

    void flushIfFull() {
        if (m_buffer.size() >= kBlock) {
            m_sink(m_buffer);
            m_buffer.clear();
        }
    }
    void reference(char32_t code);
    void utf8(char32_t code);

    std::function<void(const QByteArray&)> m_sink;
    QByteArray m_buffer;
};

void XmlOutput::reference(char32_t code) {
    m_buffer.append("&#x");
    m_buffer.append(QByteArray::number(code, 16).toUpper());
    m_buffer.append(';');
}

void XmlOutput::utf8(char32_t code) {
    if (code < 0x80) {
        m_buffer.append(static_cast<char>(code));
    } else if (code < 0x800) {
        m_buffer.append(static_cast<char>(0xC0 | (code >> 6)));
        m_buffer.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        m_buffer.append(static_cast<char>(0xE0 | (code >> 12)));
        m_buffer.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        m_buffer.append(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        m_buffer.append(static_cast<char>(0xF0 | (code >> 18)));
        m_buffer.append(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
        m_buffer.append(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
        m_buffer.append(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

// Escapes as the data-set component does: & < > as entities, control characters other than
// TAB and LF as character references. A CR is written as a reference too: a raw CR would
// come back as LF from any conforming parser, and the review box keeps CR LF line breaks.
// U+FFFE and U+FFFF, which XML cannot hold raw, go as references that our reader takes
// back; a lone surrogate cannot be written in UTF-8 at all and becomes U+FFFD.
void XmlOutput::escapedText(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0x80) {
            switch (c) {
            case '&':
                m_buffer.append("&amp;");
                break;
            case '<':
                m_buffer.append("&lt;");
                break;
            case '>':
                m_buffer.append("&gt;");
                break;
            default:
                m_buffer.append(static_cast<char>(c));
            }
        } else if (c < 0x20) {
            if (c == '\t' || c == '\n')
                m_buffer.append(static_cast<char>(c));
            else
                reference(c);
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() &&
                   text[i + 1].isLowSurrogate()) {
            utf8(QChar::surrogateToUcs4(c, text[i + 1].unicode()));
            ++i;
        } else if (QChar::isSurrogate(c)) {
            utf8(0xFFFD);
        } else if (c == 0xFFFE || c == 0xFFFF) {
            reference(c);
        } else {
            utf8(c);
        }
    }
    flushIfFull();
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
    out.line(2, "</xs:element>");
    out.line(1, "</xs:schema>");
}

void writeRows(XmlOutput& out, const DataTable& table) {
    const QByteArray name = nameBytes(table.name());
    struct ColumnTags {
        QByteArray open, openPreserve, close, empty;
    };
    QList<ColumnTags> tags;
    for (const QString& column : table.columnNames()) {
        const QByteArray n = nameBytes(column);
        tags.append(
            {'<' + n + '>', '<' + n + " xml:space=\"preserve\">", "</" + n + '>', '<' + n + " />"});
    }
    for (const DataRow& row : table.rows()) {
        bool any = false;
        for (qsizetype c = 0; c < tags.size() && !any; ++c)
            any = row.isSet(c);
        if (!any) {
            out.line(1, '<' + name + " />");
            continue;
        }
        out.line(1, '<' + name + '>');
        for (qsizetype c = 0; c < tags.size(); ++c) {
            if (!row.isSet(c))
                continue;
            const QStringView text = row.view(c);
            if (text.isEmpty()) {
                out.line(2, tags[c].empty);
                continue;
            }
            // Text made only of white space would be dropped by the component's reader
            // without this mark.
            out.line(2, isWhiteSpaceOnly(text) ? tags[c].openPreserve : tags[c].open);
            out.escapedText(text);
            out.raw(tags[c].close);
        }
        out.line(1, "</" + name + '>');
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
    XmlOutput out([&](const QByteArray& block) { all.append(block); });
    writeDocument(set, out);
    return all;
}

QString writeFailureReason(int error, const QString& otherwise) {
    if (error == ENOSPC || error == EDQUOT)
        return u"No space left on the device"_s;
    if (!otherwise.isEmpty() && otherwise != u"Unknown error")
        return otherwise;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : otherwise;
}

void writeDataSetXml(const DataSet& set, const QString& path) {
    QSaveFile file(path);
    // The file is replaced atomically wherever its folder lets a temporary file be made;
    // where only the file itself may be written, it is written in place.
    file.setDirectWriteFallback(true);
    int error = 0;
    auto fail = [&](const QString& reason) {
        file.cancelWriting();
        throw FileFormatError(u"Cannot write \""_s + path + u"\": "_s +
                              writeFailureReason(error, reason) + u'.');
    };
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
        error = errno;
        fail(file.errorString());
    }
    bool ok = true;
    XmlOutput out([&](const QByteArray& block) {
        // A short write is tried again for the rest, so that a full disk shows as such
        // rather than as a write that simply stopped.
        for (qsizetype at = 0; ok && at < block.size();) {
            errno = 0;
            const qint64 written = file.write(block.constData() + at, block.size() - at);
            if (written <= 0) {
                error = errno;
                ok = false;
                break;
            }
            at += written;
        }
    });
    writeDocument(set, out);
    if (!ok)
        fail(file.errorString());
    errno = 0;
    if (!file.commit()) {
        error = errno;
        fail(file.errorString());
    }
}

} // namespace catalog
