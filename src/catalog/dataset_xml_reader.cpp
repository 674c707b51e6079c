#include "catalog/dataset_xml.h"
#include "catalog/regular_file.h"
#include "catalog/xml_names.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

#include <array>
#include <cstring>
#include <memory>
#include <optional>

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
//
// The rewriting runs on UTF-8 as the file streams in: a file in any other encoding is
// decoded first and handed to the parser as UTF-8, so that it reads the same whatever its
// encoding.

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

// The bytes at which text content may need rewriting, or markup begins.
constexpr auto kTextStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {'<', '\r', '&', '\xF4'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

class TextRewriter {
public:
    // Rewrites the start of `in` into `out` as far as it can be decided without the bytes
    // that follow, and returns how much it took; with `last`, it takes everything.
    qsizetype feed(QByteArrayView in, bool last, QByteArray& out);
    // Whether any marker went out, so that texts may need unescapeCell.
    bool marked() const { return m_marked; }

private:
    enum class State { Content, Tag, Comment, Cdata, Instruction };
    // The bytes of a special character in text at `at`; -1 when more input must be seen.
    qsizetype special(QByteArrayView in, qsizetype at, bool last, bool inCdata, QByteArray& out);
    qsizetype reference(QByteArrayView in, qsizetype at, bool last, QByteArray& out);
    void emitEscape(int code, bool inCdata, QByteArray& out);
    qsizetype markup(QByteArrayView in, qsizetype at, bool last, QByteArray& out);
    qsizetype tag(QByteArrayView in, qsizetype at, QByteArray& out);
    qsizetype until(QByteArrayView in, qsizetype at, bool last, QByteArrayView end,
                    QByteArray& out);

    State m_state = State::Content;
    int m_depth = 0; // elements open: outside the document element text is not rewritten
    bool m_endTag = false;
    bool m_declaration = false;
    char m_quote = 0;
    char m_previous = 0;
    bool m_marked = false;
};

qsizetype TextRewriter::feed(QByteArrayView in, bool last, QByteArray& out) {
    qsizetype at = 0;
    const qsizetype n = in.size();
    while (at < n) {
        qsizetype used = 0;
        switch (m_state) {
        case State::Content: {
            qsizetype run = at;
            if (m_depth > 0) {
                while (run < n && !kTextStops[static_cast<unsigned char>(in[run])])
                    ++run;
            } else {
                while (run < n && in[run] != '<')
                    ++run;
            }
            out.append(in.sliced(at, run - at));
            at = run;
            if (at == n)
                return n;
            used = in[at] == '<' ? markup(in, at, last, out) : special(in, at, last, false, out);
            break;
        }
        case State::Tag:
            used = tag(in, at, out);
            break;
        case State::Comment:
            used = until(in, at, last, "-->", out);
            break;
        case State::Instruction:
            used = until(in, at, last, "?>", out);
            break;
        case State::Cdata: {
            qsizetype run = at;
            while (run < n && in[run] != ']' && in[run] != '\r' && in[run] != '\xF4')
                ++run;
            out.append(in.sliced(at, run - at));
            at = run;
            if (at == n)
                return n;
            if (in[at] != ']') {
                used = special(in, at, last, true, out);
            } else if (n - at < 3 && !last) {
                used = -1;
            } else if (in.sliced(at).startsWith("]]>")) {
                out.append("]]>");
                m_state = State::Content;
                used = 3;
            } else {
                out.append(']');
                used = 1;
            }
            break;
        }
        }
        if (used < 0)
            return at;
        at += used;
    }
    return at;
}

qsizetype TextRewriter::markup(QByteArrayView in, qsizetype at, bool last, QByteArray& out) {
    const QByteArrayView rest = in.sliced(at);
    if (rest.size() < 9 && !last)
        return -1;
    for (const auto& [opening, state] : {std::pair<QByteArrayView, State>{"<!--", State::Comment},
                                         {"<![CDATA[", State::Cdata},
                                         {"<?", State::Instruction}}) {
        if (rest.startsWith(opening)) {
            out.append(opening);
            m_state = state;
            return opening.size();
        }
    }
    m_endTag = rest.startsWith("</");
    m_declaration = rest.startsWith("<!");
    m_quote = 0;
    m_previous = 0;
    m_state = State::Tag;
    out.append('<');
    return 1;
}

// Copies a tag through its closing '>', counting the elements it opens and closes.
qsizetype TextRewriter::tag(QByteArrayView in, qsizetype at, QByteArray& out) {
    const qsizetype from = at;
    while (at < in.size()) {
        const char c = in[at++];
        if (m_quote != 0) {
            if (c == m_quote)
                m_quote = 0;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (c == '>') {
            if (m_endTag)
                --m_depth;
            else if (!m_declaration && m_previous != '/')
                ++m_depth;
            m_state = State::Content;
            break;
        }
        m_previous = c;
    }
    out.append(in.sliced(from, at - from));
    return at - from;
}

// Copies through `end`, or as much as cannot be its start.
qsizetype TextRewriter::until(QByteArrayView in, qsizetype at, bool last, QByteArrayView end,
                              QByteArray& out) {
    const QByteArrayView rest = in.sliced(at);
    const qsizetype found = rest.indexOf(end);
    qsizetype take = rest.size();
    if (found >= 0) {
        take = found + end.size();
        m_state = State::Content;
    } else if (!last) {
        take = std::max<qsizetype>(0, rest.size() - (end.size() - 1));
        if (take == 0)
            return -1;
    }
    out.append(rest.first(take));
    return take;
}

void TextRewriter::emitEscape(int code, bool inCdata, QByteArray& out) {
    m_marked = true;
    if (inCdata)
        out.append("]]>");
    out.append(kMarkerUtf8);
    out.append(utf8Of(kPayload + static_cast<char32_t>(code)));
    if (inCdata)
        out.append("<![CDATA[");
}

qsizetype TextRewriter::special(QByteArrayView in, qsizetype at, bool last, bool inCdata,
                                QByteArray& out) {
    const QByteArrayView rest = in.sliced(at);
    switch (rest[0]) {
    case '\r':
        out.append(inCdata ? "]]>&#xD;<![CDATA[" : "&#xD;");
        return 1;
    case '\xF4':
        if (rest.size() < 4 && !last)
            return -1;
        if (rest.startsWith(kMarkerUtf8)) {
            m_marked = true;
            out.append(kMarkerUtf8 + kMarkerUtf8);
            return 4;
        }
        break;
    case '&':
        if (rest.size() < 2 && !last)
            return -1;
        if (rest.size() >= 2 && rest[1] == '#')
            return reference(in, at, last, out);
        break;
    default:
        break;
    }
    out.append(rest[0]);
    return 1;
}

qsizetype TextRewriter::reference(QByteArrayView in, qsizetype at, bool last, QByteArray& out) {
    constexpr qsizetype kLongest = 13; // "&#x" and more digits than any character needs
    const QByteArrayView window = in.sliced(at).first(std::min(in.size() - at, kLongest));
    const qsizetype semicolon = window.indexOf(';');
    if (semicolon < 0) {
        if (window.size() < kLongest && !last)
            return -1;
        out.append('&');
        return 1;
    }
    const QByteArrayView body = window.sliced(2, semicolon - 2);
    bool ok = false;
    const uint code =
        (body.startsWith('x') ? body.sliced(1).toUInt(&ok, 16) : body.toUInt(&ok, 10));
    const int refused = ok ? refusedReferenceCode(code) : -1;
    if (refused >= 0) {
        emitEscape(refused, false, out);
    } else if (ok && code == kMarker) {
        m_marked = true;
        out.append(kMarkerUtf8 + kMarkerUtf8);
    } else {
        out.append(window.first(semicolon + 1));
    }
    return semicolon + 1;
}

// Undoes the rewriting in a cell's text, in place; returns the text's new length.
qsizetype unescapeCell(QChar* text, qsizetype length) {
    const QChar high = QChar::highSurrogate(kMarker);
    const QChar low = QChar::lowSurrogate(kMarker);
    qsizetype to = 0;
    for (qsizetype i = 0; i < length; ++i) {
        // The marker and its payload are both beyond the BMP: two UTF-16 units each.
        if (i + 3 < length && text[i] == high && text[i + 1] == low) {
            const char32_t next = QChar::surrogateToUcs4(text[i + 2], text[i + 3]);
            if (next == kMarker || (next >= kPayload && next <= kPayload + 0x21)) {
                if (next == kMarker) {
                    text[to++] = high;
                    text[to++] = low;
                } else if (next < kPayload + 0x20) {
                    text[to++] = QChar(char16_t(next - kPayload));
                } else {
                    text[to++] = QChar(char16_t(next - kPayload - 0x20 + 0xFFFE));
                }
                i += 3;
                continue;
            }
        }
        text[to++] = text[i];
    }
    return to;
}

// ---- The input: the file as it streams in, decoded and rewritten ----------------------------

// The encoding a document's first bytes show: a byte-order mark, the pattern of its first '<'
// in a wide encoding, else the one its declaration names (none: UTF-8).
struct SourceEncoding {
    QString name; // "" for UTF-8, which needs no decoding
    bool fromDeclaration = false;
};

SourceEncoding detectEncoding(QByteArrayView start) {
    static const std::pair<QByteArrayView, const char*> kMarks[] = {
        {QByteArrayView("\xEF\xBB\xBF", 3), ""},
        {QByteArrayView("\xFF\xFE\0\0", 4), "UTF-32LE"},
        {QByteArrayView("\0\0\xFE\xFF", 4), "UTF-32BE"},
        {QByteArrayView("\xFF\xFE", 2), "UTF-16LE"},
        {QByteArrayView("\xFE\xFF", 2), "UTF-16BE"},
        {QByteArrayView("<\0\0\0", 4), "UTF-32LE"},
        {QByteArrayView("\0\0\0<", 4), "UTF-32BE"},
        {QByteArrayView("<\0", 2), "UTF-16LE"},
        {QByteArrayView("\0<", 2), "UTF-16BE"},
    };
    for (const auto& [mark, name] : kMarks) {
        if (start.startsWith(mark))
            return {QString::fromLatin1(name), false};
    }
    if (!start.startsWith("<?xml"))
        return {};
    const qsizetype close = start.indexOf("?>");
    const QByteArrayView declaration = close < 0 ? start : start.first(close);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '='))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return {};
    const qsizetype end = declaration.indexOf(declaration[i], i + 1);
    if (end < 0)
        return {};
    const QString name = QString::fromLatin1(declaration.sliced(i + 1, end - i - 1));
    // A wide encoding named by a document that is plainly not in one: its bytes decide.
    if (name.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
        name.startsWith(u"UTF-16", Qt::CaseInsensitive) ||
        name.startsWith(u"UTF-32", Qt::CaseInsensitive) ||
        name.compare(u"UCS-2", Qt::CaseInsensitive) == 0)
        return {};
    return {name, true};
}

// Makes the declaration at the start of decoded text name UTF-8, the encoding it now has.
void declareUtf8(QByteArray& text) {
    if (!text.startsWith("<?xml"))
        return;
    const qsizetype close = text.indexOf("?>");
    const qsizetype at = text.indexOf("encoding");
    if (close < 0 || at < 0 || at > close)
        return;
    qsizetype i = at + 8;
    while (i < close && (text[i] == ' ' || text[i] == '='))
        ++i;
    if (i >= close || (text[i] != '"' && text[i] != '\''))
        return;
    const qsizetype end = text.indexOf(text[i], i + 1);
    if (end > close || end < 0)
        return;
    text.replace(i + 1, end - i - 1, "UTF-8");
}

// What the parser reads: the source's bytes decoded to UTF-8 where needed and rewritten, a
// block at a time, so that the file is never held whole. A failure of the source is kept
// for the reader to report, since the parser sees only an early end.
class XmlInput : public QIODevice {
public:
    explicit XmlInput(std::unique_ptr<QIODevice> source) : m_source(std::move(source)) {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool marked() const { return m_rewriter.marked(); }
    // Why the input stopped early, or "".
    const QString& failure() const { return m_failure; }
    bool outOfMemory() const { return m_outOfMemory; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    static constexpr qint64 kBlock = 1 << 20;
    void refill();
    QByteArray decode(const QByteArray& block, bool last);

    std::unique_ptr<QIODevice> m_source;
    bool m_started = false;
    bool m_done = false;
    std::optional<QStringDecoder> m_decoder;
    QString m_held;       // a high surrogate that ended the last block, waiting for its pair
    QByteArray m_pending; // bytes not yet rewritten
    QByteArray m_out;
    qsizetype m_outAt = 0;
    TextRewriter m_rewriter;
    QString m_failure;
    bool m_outOfMemory = false;
};

qint64 XmlInput::readData(char* data, qint64 maxSize) {
    try {
        while (m_outAt == m_out.size() && !m_done)
            refill();
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        m_done = true;
        return -1;
    }
    if (m_outAt == m_out.size())
        return m_failure.isEmpty() ? 0 : -1;
    const qint64 take = std::min<qint64>(maxSize, m_out.size() - m_outAt);
    std::memcpy(data, m_out.constData() + m_outAt, std::size_t(take));
    m_outAt += take;
    return take;
}

// Decodes one block to UTF-8. A character split between two blocks is kept whole: the
// decoder keeps its partial bytes, and a high surrogate waits here for its low half.
QByteArray XmlInput::decode(const QByteArray& block, bool last) {
    QString text = m_held + QString(m_decoder->decode(block));
    m_held.clear();
    if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    return text.toUtf8();
}

void XmlInput::refill() {
    m_out.resize(0);
    m_outAt = 0;
    // No more than the source holds, so that a small file costs no large buffer.
    QByteArray block = m_source->read(std::clamp<qint64>(m_source->bytesAvailable(), 1, kBlock));
    if (block.isEmpty() && !m_source->atEnd()) {
        m_failure = m_source->errorString().isEmpty() ? u"the file could not be read"_s
                                                      : m_source->errorString();
        m_done = true;
        return;
    }
    const bool last = block.size() < kBlock && m_source->atEnd();
    if (!m_started) {
        m_started = true;
        const SourceEncoding encoding = detectEncoding(block);
        if (!encoding.name.isEmpty()) {
            m_decoder.emplace(encoding.name.toLatin1().constData());
            if (!m_decoder->isValid()) {
                m_failure = u"it is in the encoding \""_s + encoding.name +
                            u"\", which this program cannot read"_s;
                m_done = true;
                return;
            }
        }
        if (m_decoder) {
            QByteArray text = decode(block, last);
            declareUtf8(text);
            block = std::move(text);
        }
    } else if (m_decoder) {
        block = decode(block, last);
    }
    if (m_pending.isEmpty())
        m_pending = std::move(block);
    else
        m_pending.append(block);
    const qsizetype used = m_rewriter.feed(m_pending, last, m_out);
    m_pending.remove(0, used);
    m_done = last;
}

// ---- The inline schema ---------------------------------------------------------------------

// One element of the schema with only the attributes reading needs: a schema of 20,000
// columns must not cost a copy of every attribute of every declaration.
struct SchemaNode {
    bool inSchemaNamespace = false;
    QString name;
    QString nameAttribute;         // name=
    std::optional<QString> ref;    // ref=
    QString isDataSet;             // msdata:IsDataSet=
    std::optional<QString> locale; // msdata:Locale=
    std::vector<std::unique_ptr<SchemaNode>> children;

    bool isXs(QStringView local) const { return inSchemaNamespace && name == local; }
    const SchemaNode* child(QStringView local) const {
        for (const auto& c : children)
            if (c->isXs(local))
                return c.get();
        return nullptr;
    }
};

// Element names of one level (tables, or the columns of one table) as they stand in a file.
// Rows match only the spelling our encoding gives a name, as the component's reader does. The
// expected next name is tried first, since files hold columns in order and rows in runs; any
// other name is found through a hash, so that no order of cells costs more than another.
class NameIndex {
public:
    // `inSequence`: names come in list order (columns), else in runs of one name (tables).
    NameIndex(const QStringList& names, bool inSequence) : m_step(inSequence ? 1 : 0) {
        m_encoded.reserve(names.size());
        for (const QString& name : names) {
            m_encoded.append(encodeXmlName(name));
            if (!m_index.contains(m_encoded.last()))
                m_index.insert(m_encoded.last(), m_encoded.size() - 1);
        }
    }

    qsizetype find(QStringView elementName) {
        const qsizetype count = m_encoded.size();
        if (count == 0)
            return -1;
        qsizetype found = m_next;
        if (m_encoded[m_next] != elementName) {
            const auto it = m_index.constFind(elementName.toString());
            if (it == m_index.cend())
                return -1;
            found = *it;
        }
        m_next = (found + m_step) % count;
        return found;
    }
    void restart() { m_next = 0; }

private:
    QStringList m_encoded;
    QHash<QString, qsizetype> m_index;
    qsizetype m_step;
    qsizetype m_next = 0;
};

class Reader {
public:
    Reader(std::unique_ptr<QIODevice> source, const QString& sourceName)
        : m_source(sourceName), m_input(std::move(source)) {
        m_xml.setDevice(&m_input);
    }

    DataSet read(const DataSet* shape);

private:
    // Deeper than any schema the component writes (five levels) or anyone would write by hand.
    static constexpr int kMaxSchemaDepth = 256;

    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAtParser() const;
    bool nextStartElement();
    std::unique_ptr<SchemaNode> readSchemaNode(int depth);
    DataSet datasetFromSchema(const SchemaNode& schema) const;
    DataTable tableFromSchema(const SchemaNode& node, const DataSet& set) const;
    void appendCellText(bool rowPreserves);
    void readRow(DataTable& table, NameIndex& columns);

    QString m_source;
    XmlInput m_input;
    RowBuilder m_row; // the row being read, gathered in place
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
    if (m_input.outOfMemory())
        throw std::bad_alloc();
    if (!m_input.failure().isEmpty())
        throw FileFormatError(u"Cannot read \""_s + m_source + u"\": "_s + m_input.failure() +
                              u'.');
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

std::unique_ptr<SchemaNode> Reader::readSchemaNode(int depth) {
    if (depth > kMaxSchemaDepth)
        fail(u"its schema nests too deeply"_s);
    auto node = std::make_unique<SchemaNode>();
    node->inSchemaNamespace = m_xml.namespaceUri() == kSchemaNamespace;
    node->name = m_xml.name().toString();
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
        if (attribute.qualifiedName() == u"name")
            node->nameAttribute = attribute.value().toString();
        else if (attribute.qualifiedName() == u"ref")
            node->ref = attribute.value().toString();
        else if (attribute.namespaceUri() == kDataNamespace && attribute.name() == u"IsDataSet")
            node->isDataSet = attribute.value().toString();
        else if (attribute.namespaceUri() == kDataNamespace && attribute.name() == u"Locale")
            node->locale = attribute.value().toString();
    }
    while (nextStartElement())
        node->children.push_back(readSchemaNode(depth + 1));
    return node;
}

DataTable Reader::tableFromSchema(const SchemaNode& node, const DataSet& set) const {
    DataTable table(decodeXmlName(node.nameAttribute));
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
        if (!column->isXs(u"element") || column->nameAttribute.isEmpty())
            continue;
        const QString name = decodeXmlName(column->nameAttribute);
        if (table.hasColumn(name))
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
        globals.insert(child->nameAttribute, child.get());
        globalOrder.insert(child.get(), globalOrder.size());
        if (child->isDataSet.compare(u"true", Qt::CaseInsensitive) == 0)
            setElement = child.get();
    }
    if (setElement == nullptr)
        fail(u"its schema does not describe a data set"_s);

    DataSet set(decodeXmlName(setElement->nameAttribute));
    if (setElement->locale)
        set.setLocale(*setElement->locale);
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
        if (!entry->ref) {
            inside.push_back(entry.get());
            continue;
        }
        QString ref = *entry->ref;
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

// Appends the text of the current element to the row being read: its character data, without
// that of nested elements. White space alone counts only when the element asks for it.
void Reader::appendCellText(bool rowPreserves) {
    const QStringView space = m_xml.attributes().value(u"xml:space"_s);
    const bool preserve = space == u"preserve" || (space.isEmpty() && rowPreserves);
    bool onlySpace = true;
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::Characters:
            m_row.append(m_xml.text());
            onlySpace = onlySpace && m_xml.isWhitespace();
            break;
        case QXmlStreamReader::StartElement:
            m_xml.skipCurrentElement();
            break;
        case QXmlStreamReader::EndElement:
            if (onlySpace && !preserve)
                m_row.truncateCell(0);
            else if (m_input.marked())
                m_row.truncateCell(unescapeCell(m_row.cellData(), m_row.cellLength()));
            return;
        case QXmlStreamReader::EntityReference:
            fail(u"it refers to the undeclared entity \""_s + m_xml.name() + u'"');
        default:
            break;
        }
    }
    failAtParser();
}

// The cells go straight into the row's own storage: a catalog of 100,000 records makes one
// allocation per row and none per cell.
void Reader::readRow(DataTable& table, NameIndex& columns) {
    const bool preserves = m_xml.attributes().value(u"xml:space"_s) == u"preserve";
    m_row.start(table.columnCount());
    columns.restart();
    while (nextStartElement()) {
        const qsizetype column = columns.find(m_xml.name());
        // A cell given twice keeps its first value.
        if (column < 0 || m_row.isSet(column)) {
            m_xml.skipCurrentElement();
            continue;
        }
        m_row.beginCell(column);
        appendCellText(preserves);
        m_row.endCell();
    }
    table.appendRow(m_row.finish());
}

DataSet Reader::read(const DataSet* shape) {
    if (!nextStartElement())
        fail(u"it has no document element"_s);
    if (!nextStartElement() || m_xml.namespaceUri() != kSchemaNamespace ||
        m_xml.name() != u"schema")
        fail(u"it is not a data-set file: the inline schema is missing"_s);
    DataSet set = datasetFromSchema(*readSchemaNode(1)); // the tree goes before the rows come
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

// Running out of memory is told as what it means for the file: it is too big to open here.
template <typename Read> DataSet readGuarded(const QString& sourceName, Read read) {
    try {
        return read();
    } catch (const std::bad_alloc&) {
    } catch (const std::length_error&) {
    }
    throw FileFormatError(u"\""_s + sourceName +
                          u"\" is too large to open: there is not enough memory."_s);
}

DataSet parseBytes(const QByteArray& bytes, const QString& sourceName, const DataSet* shape) {
    if (bytes.isEmpty())
        throw FileFormatError(u"Cannot read \""_s + sourceName + u"\": the file is empty."_s);
    return readGuarded(sourceName, [&] {
        auto buffer = std::make_unique<QBuffer>();
        buffer->setData(bytes);
        buffer->open(QIODevice::ReadOnly);
        return Reader(std::move(buffer), sourceName).read(shape);
    });
}

DataSet readFile(const QString& path, const DataSet* shape) {
    auto file = std::make_unique<QFile>();
    if (const QString why = openRegularFile(*file, path); !why.isEmpty())
        throw FileFormatError(u"Cannot open \""_s + path + u"\": "_s + why + u'.');
    if (file->size() == 0)
        throw FileFormatError(u"Cannot read \""_s + path + u"\": the file is empty."_s);
    return readGuarded(path, [&] { return Reader(std::move(file), path).read(shape); });
}

} // namespace

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName) {
    return parseBytes(bytes, sourceName, nullptr);
}

DataSet parseDataSetXml(const QByteArray& bytes, const QString& sourceName, const DataSet& shape) {
    return parseBytes(bytes, sourceName, &shape);
}

DataSet readDataSetXml(const QString& path) {
    return readFile(path, nullptr);
}

DataSet readDataSetXml(const QString& path, const DataSet& shape) {
    return readFile(path, &shape);
}

} // namespace catalog
