#include "catalog/dataset_xml.h"
#include "catalog/xml_names.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <memory>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

const QString kSchemaNamespace = u"http://www.w3.org/2001/XMLSchema"_s;
const QString kDataNamespace = u"urn:schemas-microsoft-com:xml-msdata"_s;

// ---- Characters a strict parser would refuse or change -----------------------------------
//
// The data-set component writes control characters as references such as &#x1; and keeps a
// raw CR inside a value as it is; a conforming parser refuses the first and turns the second
// into LF. Before parsing, text content is rewritten so that nothing is lost: a raw CR
// becomes &#xD; (which parsers keep), and each refused character becomes the marker below
// followed by a code that names it. A marker already in the text is doubled. After parsing,
// unescapeCell turns the pairs back into the characters they stand for.

constexpr char32_t kMarker = 0x10FFFD;  // a private-use character
constexpr char32_t kPayload = 0x10FF00; // + the control character, or + 0x20/0x21 for FFFE/FFFF
const QByteArray kMarkerUtf8("\xF4\x8F\xBF\xBD");

QByteArray utf8Of(char32_t code) {
    return QStringView(QChar::fromUcs4(code)).toUtf8();
}

// The code a refused character reference stands for, or -1 if the parser takes it as is.
int refusedReferenceCode(char32_t code) {
    if (code < 0x20 && code != 0x9 && code != 0xA && code != 0xD)
        return static_cast<int>(code);
    if (code == 0xFFFE || code == 0xFFFF)
        return static_cast<int>(code - 0xFFFE + 0x20);
    return -1;
}

class TextRewriter {
public:
    explicit TextRewriter(const QByteArray& in) : m_in(in) { m_out.reserve(in.size() + 64); }

    QByteArray run() {
        while (m_at < m_in.size()) {
            if (m_in[m_at] == '<')
                markup();
            else if (m_depth > 0)
                textByte(false);
            else
                m_out.append(m_in[m_at++]);
        }
        return m_out;
    }

private:
    bool startsWith(const char* s) const {
        return QByteArrayView(m_in).sliced(m_at).startsWith(QByteArrayView(s));
    }
    void copyThrough(const char* end) {
        const qsizetype found = m_in.indexOf(end, m_at);
        const qsizetype stop = found < 0 ? m_in.size() : found + qsizetype(qstrlen(end));
        m_out.append(QByteArrayView(m_in).sliced(m_at, stop - m_at));
        m_at = stop;
    }
    void markup() {
        if (startsWith("<!--")) {
            copyThrough("-->");
        } else if (startsWith("<![CDATA[")) {
            m_out.append("<![CDATA[");
            m_at += 9;
            while (m_at < m_in.size() && !startsWith("]]>"))
                textByte(true);
            copyThrough("]]>");
        } else if (startsWith("<?")) {
            copyThrough("?>");
        } else {
            const bool endTag = startsWith("</");
            const bool declaration = startsWith("<!");
            char quote = 0;
            char previous = 0;
            while (m_at < m_in.size()) {
                const char c = m_in[m_at++];
                m_out.append(c);
                if (quote != 0) {
                    if (c == quote)
                        quote = 0;
                } else if (c == '"' || c == '\'') {
                    quote = c;
                } else if (c == '>') {
                    if (endTag)
                        --m_depth;
                    else if (!declaration && previous != '/')
                        ++m_depth;
                    break;
                }
                previous = c;
            }
        }
    }
    void emitEscape(int code, bool inCdata) {
        if (inCdata)
            m_out.append("]]>");
        m_out.append(kMarkerUtf8);
        m_out.append(utf8Of(kPayload + static_cast<char32_t>(code)));
        if (inCdata)
            m_out.append("<![CDATA[");
    }
    void textByte(bool inCdata) {
        const char c = m_in[m_at];
        if (c == '\r') {
            m_out.append(inCdata ? "]]>&#xD;<![CDATA[" : "&#xD;");
            ++m_at;
        } else if (c == '\xF4' && startsWith("\xF4\x8F\xBF\xBD")) {
            m_out.append(kMarkerUtf8 + kMarkerUtf8);
            m_at += 4;
        } else if (c == '&' && !inCdata && startsWith("&#")) {
            reference();
        } else {
            m_out.append(c);
            ++m_at;
        }
    }
    void reference() {
        const qsizetype semicolon = m_in.indexOf(';', m_at);
        if (semicolon < 0 || semicolon - m_at > 12) {
            m_out.append(m_in[m_at++]);
            return;
        }
        const QByteArrayView body = QByteArrayView(m_in).sliced(m_at + 2, semicolon - m_at - 2);
        bool ok = false;
        const uint code =
            (body.startsWith('x') ? body.sliced(1).toUInt(&ok, 16) : body.toUInt(&ok, 10));
        const int refused = ok ? refusedReferenceCode(code) : -1;
        if (refused >= 0)
            emitEscape(refused, false);
        else if (ok && code == kMarker)
            m_out.append(kMarkerUtf8 + kMarkerUtf8);
        else
            m_out.append(QByteArrayView(m_in).sliced(m_at, semicolon + 1 - m_at));
        m_at = semicolon + 1;
    }

    const QByteArray& m_in;
    QByteArray m_out;
    qsizetype m_at = 0;
    int m_depth = 0; // elements open at m_at: outside the document element text is not rewritten
};

bool needsRewriting(const QByteArray& bytes) {
    // A UTF-16 document is left to the parser as it is.
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF") ||
        (bytes.size() > 1 && (bytes[0] == '\0' || bytes[1] == '\0')))
        return false;
    return bytes.contains('\r') || bytes.contains("&#") || bytes.contains(kMarkerUtf8);
}

QString unescapeCell(QStringView text) {
    const auto marker = QChar::fromUcs4(kMarker);
    if (!text.contains(QStringView(marker)))
        return text.toString();
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        // The marker and its payload are both beyond the BMP: two UTF-16 units each.
        if (text.sliced(i).startsWith(QStringView(marker)) && i + 3 < text.size()) {
            const char32_t next = QChar::surrogateToUcs4(text[i + 2], text[i + 3]);
            if (next == kMarker || (next >= kPayload && next <= kPayload + 0x21)) {
                if (next == kMarker)
                    out += marker;
                else if (next < kPayload + 0x20)
                    out += QChar(char16_t(next - kPayload));
                else
                    out += QChar(char16_t(next - kPayload - 0x20 + 0xFFFE));
                i += 3;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// ---- The inline schema ---------------------------------------------------------------------

struct SchemaNode {
    QString namespaceUri;
    QString name;
    QXmlStreamAttributes attributes;
    std::vector<std::unique_ptr<SchemaNode>> children;

    bool isXs(QStringView local) const { return namespaceUri == kSchemaNamespace && name == local; }
    QString attribute(const QString& local) const { return attributes.value(local).toString(); }
    const SchemaNode* child(QStringView local) const {
        for (const auto& c : children)
            if (c->isXs(local))
                return c.get();
        return nullptr;
    }
};

// Element names of one level (tables, or the columns of one table) as they stand in a file.
// Rows match only the spelling our encoding gives a name, as the component's reader does; the
// expected next name is tried first, since files hold columns in order and rows in runs.
class NameIndex {
public:
    // `inSequence`: names come in list order (columns), else in runs of one name (tables).
    NameIndex(const QStringList& names, bool inSequence) : m_step(inSequence ? 1 : 0) {
        for (const QString& name : names)
            m_encoded.append(encodeXmlName(name));
    }

    qsizetype find(QStringView elementName) {
        const qsizetype count = m_encoded.size();
        for (qsizetype i = 0; i < count; ++i) {
            const qsizetype candidate = (m_next + i) % count;
            if (m_encoded[candidate] == elementName) {
                m_next = (candidate + m_step) % count;
                return candidate;
            }
        }
        return -1;
    }
    void restart() { m_next = 0; }

private:
    QStringList m_encoded;
    qsizetype m_step;
    qsizetype m_next = 0;
};

class Reader {
public:
    Reader(const QByteArray& bytes, const QString& sourceName)
        : m_source(sourceName), m_rewritten(needsRewriting(bytes)),
          m_bytes(m_rewritten ? TextRewriter(bytes).run() : bytes), m_device(&m_bytes) {
        // Through a device the parser decodes a block at a time; handed the bytes whole,
        // it would hold a decoded copy of the entire file.
        m_device.open(QIODevice::ReadOnly);
        m_xml.setDevice(&m_device);
    }

    DataSet read(const DataSet* shape);

private:
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAtParser() const;
    bool nextStartElement();
    std::unique_ptr<SchemaNode> readSchemaNode();
    DataSet datasetFromSchema(const SchemaNode& schema) const;
    DataTable tableFromSchema(const SchemaNode& node, const DataSet& set) const;
    void appendCellText(bool rowPreserves);
    void readRow(DataTable& table, NameIndex& columns);

    QString m_source;
    bool m_rewritten;
    QByteArray m_bytes;
    QBuffer m_device;
    QString m_rowChars;                // the texts of the row being read
    QList<DataRow::CellSlice> m_cells; // where each of its cells stands in m_rowChars
    QXmlStreamReader m_xml;
};

void Reader::fail(const QString& what) const {
    QString message = u"Cannot read \""_s + m_source + u"\": "_s + what;
    if (m_xml.lineNumber() > 0)
        message += u" (line "_s + QString::number(m_xml.lineNumber()) + u", column "_s +
                   QString::number(m_xml.columnNumber()) + u')';
    throw FileFormatError(message + u'.');
}

void Reader::failAtParser() const {
    QString what = m_xml.errorString();
    while (what.endsWith(u'.'))
        what.chop(1);
    if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError)
        what = u"the file ends too early; it is empty or cut short"_s;
    fail(u"it is not a well-formed XML document: "_s + what);
}

// Moves to the next start element within the current element; false at its end.
bool Reader::nextStartElement() {
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::DTD:
            // A bare document type is harmless; entities could expand without end.
            if (!m_xml.entityDeclarations().isEmpty())
                fail(u"its document type declares entities, which data-set files never use"_s);
            break;
        case QXmlStreamReader::EntityReference:
            fail(u"it refers to the undeclared entity \""_s + m_xml.name() + u'"');
        default:
            break;
        }
    }
    failAtParser();
}

std::unique_ptr<SchemaNode> Reader::readSchemaNode() {
    auto node = std::make_unique<SchemaNode>();
    node->namespaceUri = m_xml.namespaceUri().toString();
    node->name = m_xml.name().toString();
    node->attributes = m_xml.attributes();
    while (nextStartElement())
        node->children.push_back(readSchemaNode());
    return node;
}

DataTable Reader::tableFromSchema(const SchemaNode& node, const DataSet& set) const {
    DataTable table(decodeXmlName(node.attribute(u"name"_s)));
    if (table.name().isEmpty())
        fail(u"its schema declares a table without a name"_s);
    if (std::any_of(set.tables().cbegin(), set.tables().cend(),
                    [&](const DataTable& t) { return t.name() == table.name(); }))
        fail(u"its schema declares the table \""_s + table.name() + u"\" twice"_s);
    const SchemaNode* type = node.child(u"complexType");
    const SchemaNode* sequence = type ? type->child(u"sequence") : nullptr;
    if (sequence == nullptr)
        return table;
    for (const auto& column : sequence->children) {
        if (!column->isXs(u"element") || column->attribute(u"name"_s).isEmpty())
            continue;
        const QString name = decodeXmlName(column->attribute(u"name"_s));
        if (table.columnNames().contains(name))
            fail(u"its schema declares the column \""_s + name + u"\" twice in table \""_s +
                 table.name() + u'"');
        table.addColumn(name);
    }
    return table;
}

DataSet Reader::datasetFromSchema(const SchemaNode& schema) const {
    // The data set is the global element marked IsDataSet; its choice lists the tables,
    // inline or by reference to another global element.
    QHash<QString, const SchemaNode*> globals;
    QHash<const SchemaNode*, qsizetype> globalOrder;
    const SchemaNode* setElement = nullptr;
    for (const auto& child : schema.children) {
        if (!child->isXs(u"element"))
            continue;
        globals.insert(child->attribute(u"name"_s), child.get());
        globalOrder.insert(child.get(), globalOrder.size());
        const QStringView flag = child->attributes.value(kDataNamespace, u"IsDataSet"_s);
        if (flag.compare(u"true", Qt::CaseInsensitive) == 0)
            setElement = child.get();
    }
    if (setElement == nullptr)
        fail(u"its schema does not describe a data set"_s);

    DataSet set(decodeXmlName(setElement->attribute(u"name"_s)));
    if (setElement->attributes.hasAttribute(kDataNamespace, u"Locale"_s))
        set.setLocale(setElement->attributes.value(kDataNamespace, u"Locale"_s).toString());
    const SchemaNode* type = setElement->child(u"complexType");
    const SchemaNode* choice = type ? type->child(u"choice") : nullptr;
    if (choice == nullptr && type != nullptr)
        choice = type->child(u"sequence");
    if (choice == nullptr)
        return set;
    // Tables declared globally and referred to come first, in the order of declaration;
    // then those declared inside the data set.
    std::vector<const SchemaNode*> referred;
    std::vector<const SchemaNode*> inside;
    for (const auto& entry : choice->children) {
        if (!entry->isXs(u"element"))
            continue;
        if (!entry->attributes.hasAttribute(u"ref"_s)) {
            inside.push_back(entry.get());
            continue;
        }
        QString ref = entry->attribute(u"ref"_s);
        ref = ref.mid(ref.indexOf(u':') + 1);
        const SchemaNode* global = globals.value(ref);
        if (global == nullptr)
            fail(u"its schema refers to the undeclared table \""_s + ref + u'"');
        if (std::find(referred.cbegin(), referred.cend(), global) == referred.cend())
            referred.push_back(global);
    }
    std::sort(referred.begin(), referred.end(), [&](const SchemaNode* a, const SchemaNode* b) {
        return globalOrder.value(a) < globalOrder.value(b);
    });
    for (const std::vector<const SchemaNode*>* group : {&referred, &inside}) {
        for (const SchemaNode* tableNode : *group)
            set.addTable(tableFromSchema(*tableNode, set));
    }
    return set;
}

// Appends the text of the current element to the row's buffer: its character data, without
// that of nested elements. White space alone counts only when the element asks for it.
void Reader::appendCellText(bool rowPreserves) {
    const QStringView space = m_xml.attributes().value(u"xml:space"_s);
    const bool preserve = space == u"preserve" || (space.isEmpty() && rowPreserves);
    const qsizetype start = m_rowChars.size();
    bool onlySpace = true;
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            m_rowChars += m_xml.text();
            onlySpace = onlySpace && m_xml.isWhitespace();
            break;
        case QXmlStreamReader::StartElement:
            m_xml.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            if (onlySpace && !preserve) {
                m_rowChars.truncate(start);
            } else if (m_rewritten) {
                const QString text = unescapeCell(QStringView(m_rowChars).sliced(start));
                m_rowChars.truncate(start);
                m_rowChars += text;
            }
            return;
        case QXmlStreamReader::EntityReference:
            fail(u"it refers to the undeclared entity \""_s + m_xml.name() + u'"');
        default:
            break;
        }
    }
    failAtParser();
}

// The cells are gathered in one reused buffer and the row is made once, in exactly the space
// its texts need: a catalog of 100,000 records makes no allocation per cell.
void Reader::readRow(DataTable& table, NameIndex& columns) {
    const bool preserves = m_xml.attributes().value(u"xml:space"_s) == u"preserve";
    m_rowChars.resize(0);
    m_cells.fill(DataRow::CellSlice(), table.columnCount());
    columns.restart();
    while (nextStartElement()) {
        const qsizetype column = columns.find(m_xml.name());
        // A cell given twice keeps its first value.
        if (column < 0 || m_cells[column].set) {
            m_xml.skipCurrentElement();
            continue;
        }
        const qsizetype start = m_rowChars.size();
        appendCellText(preserves);
        m_cells[column] = {start, m_rowChars.size() - start, true};
    }
    table.appendRow(DataRow::fromSlices(m_rowChars, m_cells));
}

DataSet Reader::read(const DataSet* shape) {
    if (!nextStartElement())
        fail(u"it has no document element"_s);
    if (!nextStartElement() || m_xml.namespaceUri() != kSchemaNamespace ||
        m_xml.name() != u"schema")
        fail(u"it is not a data-set file: the inline schema is missing"_s);
    const std::unique_ptr<SchemaNode> schema = readSchemaNode();
    DataSet set = datasetFromSchema(*schema);
    if (shape != nullptr) {
        DataSet fromShape(shape->name());
        fromShape.setLocale(shape->locale());
        for (DataTable table : shape->tables()) {
            table.clearRows();
            fromShape.addTable(std::move(table));
        }
        set = std::move(fromShape);
    }

    QStringList tableNames;
    std::vector<NameIndex> columns;
    for (const DataTable& table : set.tables()) {
        tableNames.append(table.name());
        columns.emplace_back(table.columnNames(), true);
    }
    NameIndex tables(tableNames, false);
    while (nextStartElement()) {
        const qsizetype t = tables.find(m_xml.name());
        if (t < 0)
            m_xml.skipCurrentElement();
        else
            readRow(set.table(t), columns[std::size_t(t)]);
    }
    // Whatever follows the document element must still be well formed.
    while (!m_xml.atEnd())
        m_xml.readNext();
    if (m_xml.hasError())
        failAtParser();
    return set;
}

} // namespace

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName) {
    if (bytes.isEmpty())
        throw FileFormatError(u"Cannot read \""_s + sourceName + u"\": the file is empty."_s);
    return Reader(bytes, sourceName).read(nullptr);
}

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName, const DataSet& shape) {
    if (bytes.isEmpty())
        throw FileFormatError(u"Cannot read \""_s + sourceName + u"\": the file is empty."_s);
    return Reader(bytes, sourceName).read(&shape);
}

namespace {

QByteArray readAllOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileFormatError(u"Cannot open \""_s + path + u"\": "_s + file.errorString() + u'.');
    QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw FileFormatError(u"Cannot read \""_s + path + u"\": "_s + file.errorString() + u'.');
    return bytes;
}

} // namespace

DataSet readDataSetXml(const QString& path) {
    return parseDataSetXml(readAllOf(path), path);
}

DataSet readDataSetXml(const QString& path, const DataSet& shape) {
    return parseDataSetXml(readAllOf(path), path, shape);
}

} // namespace catalog
