// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_xml.h"
#include "catalog/regular_file.h"
#include "catalog/xml_names.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

constexpr const char* kSchemaNamespaceUtf8 = "http://www.w3.org/2001/XMLSchema";
constexpr const char* kDataNamespaceUtf8 = "urn:schemas-microsoft-com:xml-msdata";

// ---- Characters a strict parser would refuse or change -----------------------------------
//
// The data-set component writes control characters as references such as &#x1; and keeps a
// raw CR inside a value as it is; a conforming parser refuses the first and turns the second
// into LF. A value that is only white space reads as empty, unless it asks to keep its space,
// but a character reference is content, never white space to drop: "&#x20;" is a space kept.
// Before parsing, text content is rewritten so that nothing is lost: a raw CR, each refused
// character and each reference to a white-space character becomes the marker below followed
// by a code that names it. A marker already in the text is doubled. After parsing,
// unescapeCell turns the pairs back into the characters they stand for.
//
// The rewriting runs on UTF-8 as the file streams in: a file in any other encoding is
// decoded first and handed to the parser as UTF-8, so that it reads the same whatever its
// encoding.

constexpr char32_t kMarker = 0x10FFFD; // a private-use character
// The payload: the marker's partner, kPayload + the control character (white space included),
// + 0x20/0x21 for FFFE/FFFF, + 0x22 for a space.
constexpr char32_t kPayload = 0x10FF00;
constexpr int kLastPayload = 0x22;
const QByteArray kMarkerUtf8("\xF4\x8F\xBF\xBD");
const QByteArray kDoubleMarkerUtf8 = kMarkerUtf8 + kMarkerUtf8;

QByteArray utf8Of(char32_t code) {
    return QStringView(QChar::fromUcs4(code)).toUtf8();
}

// The payload code of a character reference that must be carried past the parser, or -1 if
// the parser takes it as it is.
int markedReferenceCode(char32_t code) {
    if (code < 0x20)
        return static_cast<int>(code);
    if (code == 0xFFFE || code == 0xFFFF)
        return static_cast<int>(code - 0xFFFE + 0x20);
    if (code == 0x20)
        return kLastPayload;
    return -1;
}

// The bytes at which text content may need rewriting, or markup begins.
constexpr auto kTextStops = [] {
    std::array<bool, 256> stops{};
    for (const char c : {'<', '\r', '&', '\xF4'})
        stops[static_cast<unsigned char>(c)] = true;
    return stops;
}();

// Rewrites text content as it streams in. Almost all of a file passes unchanged, so the
// rewriter only notes where it must splice something in, and a block without any splice is
// handed on as it is, without a copy.
class TextRewriter {
public:
    // How much of `in` feed() took, and whether that part reads differently once rewritten.
    struct Fed {
        qsizetype used = 0;
        bool rewritten = false;
    };
    // Rewrites the start of `in` as far as it can be decided without the bytes that follow;
    // with `last`, it takes everything. If the part taken is rewritten, `out` holds it.
    Fed feed(QByteArrayView in, bool last, QByteArray& out);
    // Whether any marker went out, so that texts may need unescapeCell.
    bool marked() const { return m_marked; }

private:
    enum class State { Content, Tag, Comment, Cdata, Instruction };
    // The bytes of a special character in text at `at`; -1 when more input must be seen.
    qsizetype special(qsizetype at, bool last, bool inCdata);
    qsizetype reference(qsizetype at, bool last);
    qsizetype markup(qsizetype at, bool last);
    qsizetype tag(qsizetype at);
    qsizetype until(qsizetype at, bool last, QByteArrayView end);
    // Puts `with` in place of the input's bytes from `from` to `to`.
    void splice(qsizetype from, qsizetype to, QByteArrayView with);
    void splice(qsizetype from, qsizetype to, int code, bool inCdata);

    State m_state = State::Content;
    int m_depth = 0; // elements open: outside the document element text is not rewritten
    bool m_endTag = false;
    bool m_declaration = false;
    char m_quote = 0;
    char m_previous = 0;
    bool m_marked = false;
    // The block being fed, and how far its bytes have gone to `m_out` (only once spliced).
    QByteArrayView m_in;
    QByteArray* m_out = nullptr;
    qsizetype m_flushed = 0;
    bool m_spliced = false;
};

TextRewriter::Fed TextRewriter::feed(QByteArrayView in, bool last, QByteArray& out) {
    m_in = in;
    m_out = &out;
    m_flushed = 0;
    m_spliced = false;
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
            at = run;
            if (at == n)
                break;
            used = in[at] == '<' ? markup(at, last) : special(at, last, false);
            break;
        }
        case State::Tag:
            used = tag(at);
            break;
        case State::Comment:
            used = until(at, last, "-->");
            break;
        case State::Instruction:
            used = until(at, last, "?>");
            break;
        case State::Cdata: {
            qsizetype run = at;
            while (run < n && in[run] != ']' && in[run] != '\r' && in[run] != '\xF4')
                ++run;
            at = run;
            if (at == n)
                break;
            if (in[at] != ']') {
                used = special(at, last, true);
            } else if (n - at < 3 && !last) {
                used = -1;
            } else if (in.sliced(at).startsWith("]]>")) {
                m_state = State::Content;
                used = 3;
            } else {
                used = 1;
            }
            break;
        }
        }
        if (used < 0)
            break;
        at += used;
    }
    if (m_spliced)
        out.append(in.sliced(m_flushed, at - m_flushed));
    return {at, m_spliced};
}

void TextRewriter::splice(qsizetype from, qsizetype to, QByteArrayView with) {
    if (!m_spliced) {
        m_out->resize(0);
        m_out->reserve(m_in.size() + m_in.size() / 8);
        m_spliced = true;
    }
    m_out->append(m_in.sliced(m_flushed, from - m_flushed));
    m_out->append(with);
    m_flushed = to;
}

// Puts the marker and the payload naming `code` in place of the bytes; inside a CDATA section
// the section is closed around them, since a reference is needed to carry them.
void TextRewriter::splice(qsizetype from, qsizetype to, int code, bool inCdata) {
    m_marked = true;
    QByteArray escape;
    if (inCdata)
        escape.append("]]>");
    escape.append(kMarkerUtf8);
    escape.append(utf8Of(kPayload + static_cast<char32_t>(code)));
    if (inCdata)
        escape.append("<![CDATA[");
    splice(from, to, escape);
}

qsizetype TextRewriter::markup(qsizetype at, bool last) {
    const QByteArrayView rest = m_in.sliced(at);
    if (rest.size() < 9 && !last)
        return -1;
    // Most markup is a plain start or end tag: one byte after the '<' tells.
    const char next = rest.size() > 1 ? rest[1] : '\0';
    if (next == '?') {
        m_state = State::Instruction;
        return 2;
    }
    if (next == '!') {
        for (const auto& [opening, state] :
             {std::pair<QByteArrayView, State>{"<!--", State::Comment},
              {"<![CDATA[", State::Cdata}}) {
            if (rest.startsWith(opening)) {
                m_state = state;
                return opening.size();
            }
        }
    }
    m_endTag = next == '/';
    m_declaration = next == '!';
    m_quote = 0;
    m_previous = 0;
    m_state = State::Tag;
    return 1;
}

// Passes a tag through its closing '>', counting the elements it opens and closes.
qsizetype TextRewriter::tag(qsizetype at) {
    const qsizetype from = at;
    while (at < m_in.size()) {
        const char c = m_in[at++];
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
    return at - from;
}

// Passes through `end`, or as much as cannot be its start.
qsizetype TextRewriter::until(qsizetype at, bool last, QByteArrayView end) {
    const QByteArrayView rest = m_in.sliced(at);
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
    return take;
}

qsizetype TextRewriter::special(qsizetype at, bool last, bool inCdata) {
    const QByteArrayView rest = m_in.sliced(at);
    switch (rest[0]) {
    case '\r':
        splice(at, at + 1, '\r', inCdata);
        return 1;
    case '\xF4':
        if (rest.size() < 4 && !last)
            return -1;
        if (rest.startsWith(kMarkerUtf8)) {
            m_marked = true;
            splice(at, at + 4, kDoubleMarkerUtf8);
            return 4;
        }
        break;
    case '&':
        if (rest.size() < 2 && !last)
            return -1;
        if (rest.size() >= 2 && rest[1] == '#')
            return reference(at, last);
        break;
    default:
        break;
    }
    return 1;
}

qsizetype TextRewriter::reference(qsizetype at, bool last) {
    constexpr qsizetype kLongest = 13; // "&#x" and more digits than any character needs
    const QByteArrayView window = m_in.sliced(at).first(std::min(m_in.size() - at, kLongest));
    const qsizetype semicolon = window.indexOf(';');
    if (semicolon < 0) {
        if (window.size() < kLongest && !last)
            return -1;
        return 1;
    }
    const QByteArrayView body = window.sliced(2, semicolon - 2);
    bool ok = false;
    const uint code =
        (body.startsWith('x') ? body.sliced(1).toUInt(&ok, 16) : body.toUInt(&ok, 10));
    const int marked = ok ? markedReferenceCode(code) : -1;
    if (marked >= 0) {
        splice(at, at + semicolon + 1, marked, false);
    } else if (ok && code == kMarker) {
        m_marked = true;
        splice(at, at + semicolon + 1, kDoubleMarkerUtf8);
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
            if (next == kMarker || (next >= kPayload && next <= kPayload + kLastPayload)) {
                if (next == kMarker) {
                    text[to++] = high;
                    text[to++] = low;
                } else if (next < kPayload + 0x20) {
                    text[to++] = QChar(char16_t(next - kPayload));
                } else if (next < kPayload + kLastPayload) {
                    text[to++] = QChar(char16_t(next - kPayload - 0x20 + 0xFFFE));
                } else {
                    text[to++] = u' ';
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

// Where the encoding's name stands in the XML declaration at the start of `text`: its offset
// and length, or nothing without a declaration naming one.
std::optional<std::pair<qsizetype, qsizetype>> declaredEncoding(QByteArrayView text) {
    if (!text.startsWith("<?xml"))
        return std::nullopt;
    const qsizetype close = text.indexOf("?>");
    const QByteArrayView declaration = close < 0 ? text : text.first(close);
    const qsizetype at = declaration.indexOf("encoding");
    if (at < 0)
        return std::nullopt;
    qsizetype i = at + 8;
    while (i < declaration.size() && (declaration[i] == ' ' || declaration[i] == '='))
        ++i;
    if (i >= declaration.size() || (declaration[i] != '"' && declaration[i] != '\''))
        return std::nullopt;
    const qsizetype end = declaration.indexOf(declaration[i], i + 1);
    if (end < 0)
        return std::nullopt;
    return std::pair(i + 1, end - i - 1);
}

// The encoding a document's first bytes show: a byte-order mark, the pattern of its first '<'
// in a wide encoding, else the one its declaration names; "" for UTF-8, which needs no
// decoding.
QString detectEncoding(QByteArrayView start) {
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
            return QString::fromLatin1(name);
    }
    const auto declared = declaredEncoding(start);
    if (!declared)
        return {};
    const QString name = QString::fromLatin1(start.sliced(declared->first, declared->second));
    // A wide encoding named by a document that is plainly not in one: its bytes decide.
    if (name.compare(u"UTF-8", Qt::CaseInsensitive) == 0 ||
        name.startsWith(u"UTF-16", Qt::CaseInsensitive) ||
        name.startsWith(u"UTF-32", Qt::CaseInsensitive) ||
        name.compare(u"UCS-2", Qt::CaseInsensitive) == 0)
        return {};
    return name;
}

// Makes the declaration at the start of the text name UTF-8, the encoding the parser is given.
void declareUtf8(QByteArray& text) {
    if (const auto declared = declaredEncoding(text))
        text.replace(declared->first, declared->second, "UTF-8");
}

// What the parser reads: the source's bytes decoded to UTF-8 where needed and rewritten, a
// block at a time, so that the file is never held whole. A failure of the source is kept
// for the reader to report, since the parser sees only an early end.
class XmlInput {
public:
    explicit XmlInput(std::unique_ptr<QIODevice> source) : m_source(std::move(source)) {}

    // Copies the next bytes for the parser to `data`: how many, 0 at the end, -1 on failure.
    qint64 read(char* data, qint64 maxSize);
    bool marked() const { return m_rewriter.marked(); }
    // Why the input stopped early, or "".
    const QString& failure() const { return m_failure; }
    bool outOfMemory() const { return m_outOfMemory; }
    // Whether all of the source has been read and handed on.
    bool exhausted() const { return m_done && m_ready.isEmpty(); }

private:
    static constexpr qint64 kBlock = 1 << 20;
    void refill();
    QByteArray decode(QByteArrayView block, bool last);

    std::unique_ptr<QIODevice> m_source;
    bool m_started = false;
    bool m_done = false;
    std::optional<QStringDecoder> m_decoder;
    QString m_held;       // a high surrogate that ended the last block, waiting for its pair
    QByteArray m_block;   // the last block read, kept for the next
    QByteArray m_joined;  // the block decoded, or joined to what the last one left over
    QByteArray m_pending; // bytes not yet rewritten
    QByteArray m_rewritten;
    QByteArrayView m_ready; // what the parser has yet to take: in one of the three above
    TextRewriter m_rewriter;
    QString m_failure;
    bool m_outOfMemory = false;
};

qint64 XmlInput::read(char* data, qint64 maxSize) {
    try {
        while (m_ready.isEmpty() && !m_done)
            refill();
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        m_done = true;
        m_ready = {};
        return -1;
    }
    if (m_ready.isEmpty())
        return m_failure.isEmpty() ? 0 : -1;
    const qint64 take = std::min<qint64>(maxSize, m_ready.size());
    std::memcpy(data, m_ready.constData(), std::size_t(take));
    m_ready = m_ready.sliced(take);
    return take;
}

// Decodes one block to UTF-8. A character split between two blocks is kept whole: the
// decoder keeps its partial bytes, and a high surrogate waits here for its low half.
QByteArray XmlInput::decode(QByteArrayView block, bool last) {
    QString text = m_held + QString(m_decoder->decode(block));
    m_held.clear();
    if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    return text.toUtf8();
}

void XmlInput::refill() {
    // No more than the source holds, so that a small file costs no large buffer.
    const qint64 want = std::clamp<qint64>(m_source->bytesAvailable(), 1, kBlock);
    m_block.resize(want);
    const qint64 got = m_source->read(m_block.data(), want);
    if (got < 0 || (got == 0 && !m_source->atEnd())) {
        m_failure = m_source->errorString().isEmpty() ? u"the file could not be read"_s
                                                      : m_source->errorString();
        m_done = true;
        return;
    }
    m_block.resize(got);
    const bool last = got < kBlock && m_source->atEnd();
    QByteArrayView input = m_block;
    if (!m_started) {
        m_started = true;
        const QString encoding = detectEncoding(m_block);
        if (!encoding.isEmpty()) {
            m_decoder.emplace(encoding.toLatin1().constData());
            if (!m_decoder->isValid()) {
                m_failure = u"it is in the encoding \""_s + encoding +
                            u"\", which this program cannot read"_s;
                m_done = true;
                return;
            }
        }
        if (m_decoder)
            m_block = decode(m_block, last);
        // Whatever the declaration names, what the parser is given is UTF-8.
        declareUtf8(m_block);
        input = m_block;
    } else if (m_decoder) {
        m_joined = m_pending + decode(m_block, last);
        input = m_joined;
    } else if (!m_pending.isEmpty()) {
        m_joined = m_pending + m_block;
        input = m_joined;
    }
    const TextRewriter::Fed fed = m_rewriter.feed(input, last, m_rewritten);
    m_ready = fed.rewritten ? QByteArrayView(m_rewritten) : input.first(fed.used);
    m_pending = input.sliced(fed.used).toByteArray();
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

// ---- The document as the parser tells it ---------------------------------------------------

// A name as the parser hands it over: held once in the parser's dictionary, so that two equal
// names are the same pointer and a name is matched without reading its characters.
using ParserName = const xmlChar*;

bool sameText(const xmlChar* text, const char* expected) {
    return text != nullptr && std::strcmp(reinterpret_cast<const char*>(text), expected) == 0;
}

QString textOf(const xmlChar* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The attributes the parser gives an element: five pointers each (local name, prefix,
// namespace, value, end of value).
struct Attributes {
    int count = 0;
    const xmlChar** at = nullptr;

    ParserName localName(int i) const { return at[5 * i]; }
    const xmlChar* prefix(int i) const { return at[5 * i + 1]; }
    const xmlChar* namespaceUri(int i) const { return at[5 * i + 2]; }
    QByteArrayView value(int i) const {
        const auto* begin = reinterpret_cast<const char*>(at[5 * i + 3]);
        return {begin, reinterpret_cast<const char*>(at[5 * i + 4]) - begin};
    }
    // The value of xml:space, or "" without one.
    QByteArrayView space() const {
        for (int i = 0; i < count; ++i) {
            if (sameText(localName(i), "space") && sameText(prefix(i), "xml"))
                return value(i);
        }
        return {};
    }
};

// Element names of one level (tables, or the columns of one table) as they stand in a file.
// Rows match only the spelling our encoding gives a name, as the component's reader does. The
// expected next name is tried first, since files hold columns in order and rows in runs; any
// other name is found through a hash, so that no order of cells costs more than another.
class NameIndex {
public:
    // `inSequence`: names come in list order (columns), else in runs of one name (tables).
    NameIndex(xmlDictPtr dictionary, const QStringList& names, bool inSequence)
        : m_dictionary(dictionary), m_step(inSequence ? 1 : 0) {
        m_names.reserve(std::size_t(names.size()));
        for (const QString& name : names) {
            const QByteArray encoded = encodeXmlName(name).toUtf8();
            const ParserName interned =
                xmlDictLookup(dictionary, reinterpret_cast<const xmlChar*>(encoded.constData()),
                              static_cast<int>(encoded.size()));
            if (interned == nullptr)
                throw std::bad_alloc();
            m_names.push_back(interned);
            if (!m_index.contains(interned))
                m_index.insert(interned, qsizetype(m_names.size()) - 1);
        }
    }

    qsizetype find(ParserName name) {
        const auto count = qsizetype(m_names.size());
        if (count == 0)
            return -1;
        qsizetype found = m_next;
        if (m_names[std::size_t(m_next)] != name) {
            auto it = m_index.constFind(name);
            if (it == m_index.cend()) {
                // A name the dictionary does not hold as this pointer: its held twin, if any.
                const ParserName held = xmlDictExists(m_dictionary, name, -1);
                if (held == nullptr || held == name)
                    return -1;
                it = m_index.constFind(held);
                if (it == m_index.cend())
                    return -1;
            }
            found = *it;
        }
        m_next = (found + m_step) % count;
        return found;
    }
    void restart() { m_next = 0; }

private:
    xmlDictPtr m_dictionary;
    std::vector<ParserName> m_names;
    QHash<ParserName, qsizetype> m_index;
    qsizetype m_step;
    qsizetype m_next = 0;
};

// What the parser found wrong first.
struct ParserError {
    int code = 0;
    QString message;
    int line = 0;
    int column = 0;
    bool atEnd = false;            // the input ended while the document was still open
    std::optional<QString> entity; // the undeclared entity referred to
};

// Reads a data set from the parser's events as the file streams through it: the inline
// schema is gathered into a tree, and each row then goes straight into its table.
class Reader {
public:
    Reader(std::unique_ptr<QIODevice> source, const QString& sourceName, const DataSet* shape)
        : m_source(sourceName), m_shape(shape), m_input(std::move(source)) {}
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() {
        if (m_parser != nullptr)
            xmlFreeParserCtxt(m_parser);
    }

    DataSet read();

private:
    // Deeper than any schema the component writes (five levels) or anyone would write by hand.
    static constexpr std::size_t kMaxSchemaDepth = 256;
    enum class Stage { Document, Schema, Rows };

    // The parser's calls. Nothing may be thrown through the parser: what a handler throws is
    // kept, the parser is stopped, and read() throws it once the parser has returned.
    template <typename Handle> static void guarded(void* context, Handle handle);
    static int readInput(void* context, char* buffer, int size);
    static void onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                        const xmlChar* namespaceUri, int namespaceCount, const xmlChar** namespaces,
                        int attributeCount, int defaultedCount, const xmlChar** attributes);
    static void onEnd(void* context, const xmlChar* localName, const xmlChar* prefix,
                      const xmlChar* namespaceUri);
    static void onText(void* context, const xmlChar* text, int length);
    static void onCdata(void* context, const xmlChar* text, int length);
    static void onReference(void* context, const xmlChar* name);
    static void onEntityDeclaration(void* context, const xmlChar* name, int type,
                                    const xmlChar* publicId, const xmlChar* systemId,
                                    xmlChar* content);
    static void onError(void* context, xmlErrorPtr error);

    void startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    void endElement();
    void cellText(const char* text, qsizetype length, bool cdata);
    void schemaRead();
    void endCell();
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(const QString& what, int line, int column) const;
    [[noreturn]] void failAtParser() const;
    DataSet datasetFromSchema(const SchemaNode& schema) const;
    DataTable tableFromSchema(const SchemaNode& node, QSet<QString>& tableNames) const;

    QString m_source;
    const DataSet* m_shape;
    XmlInput m_input;
    xmlParserCtxtPtr m_parser = nullptr;
    std::exception_ptr m_thrown;
    std::optional<ParserError> m_error;

    Stage m_stage = Stage::Document;
    int m_depth = 0;       // elements open and not skipped
    qint64 m_skipping = 0; // elements open inside one being skipped, itself included
    std::unique_ptr<SchemaNode> m_schema;
    std::vector<SchemaNode*> m_schemaPath; // the schema's open elements
    DataSet m_set;
    std::optional<NameIndex> m_tables;
    std::vector<NameIndex> m_columns;
    qsizetype m_table = -1; // of the row being read
    bool m_rowPreserves = false;
    bool m_inCell = false;
    bool m_cellPreserves = false;
    bool m_onlySpace = true;
    RowBuilder m_row; // the row being read, gathered in place
};

template <typename Handle> void Reader::guarded(void* context, Handle handle) {
    auto* reader = static_cast<Reader*>(context);
    if (reader->m_thrown)
        return;
    try {
        handle(*reader);
    } catch (...) {
        reader->m_thrown = std::current_exception();
        xmlStopParser(reader->m_parser);
    }
}

int Reader::readInput(void* context, char* buffer, int size) {
    return static_cast<int>(static_cast<Reader*>(context)->m_input.read(buffer, size));
}

void Reader::onStart(void* context, const xmlChar* localName, const xmlChar*,
                     const xmlChar* namespaceUri, int, const xmlChar**, int attributeCount, int,
                     const xmlChar** attributes) {
    guarded(context, [&](Reader& reader) {
        reader.startElement(localName, namespaceUri, {attributeCount, attributes});
    });
}

void Reader::onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.endElement(); });
}

void Reader::onText(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        reader.cellText(reinterpret_cast<const char*>(text), length, false);
    });
}

void Reader::onCdata(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        reader.cellText(reinterpret_cast<const char*>(text), length, true);
    });
}

void Reader::onReference(void* context, const xmlChar* name) {
    guarded(context, [&](Reader& reader) {
        reader.fail(u"it refers to the undeclared entity \""_s + textOf(name) + u'"');
    });
}

void Reader::onEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*,
                                 xmlChar*) {
    // A bare document type is harmless; entities could expand without end.
    guarded(context, [](Reader& reader) {
        reader.fail(u"its document type declares entities, which data-set files never use"_s);
    });
}

// Whether the parser stopped because the document ended while it was still open: the error
// stands at the very end (a keyword or name cut short is not consumed yet), and it is not one
// that the last bytes themselves make.
bool endedTooEarly(const xmlParserCtxt& parser, const xmlError& error) {
    constexpr std::ptrdiff_t kSlack = 16;
    const xmlParserInputPtr input = parser.input;
    if (input == nullptr || input->end - input->cur > kSlack)
        return false;
    switch (error.code) {
    case XML_ERR_TAG_NAME_MISMATCH:
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_ERR_DOCUMENT_END:
    case XML_ERR_INVALID_CHAR:
    case XML_ERR_UNDECLARED_ENTITY:
        return false;
    default:
        return true;
    }
}

void Reader::onError(void* context, xmlErrorPtr error) {
    auto* reader = static_cast<Reader*>(context);
    if (error == nullptr || error->level == XML_ERR_WARNING || reader->m_error || reader->m_thrown)
        return;
    // Any text names a namespace, as far as reading is concerned.
    if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE)
        return;
    ParserError found;
    found.code = error->code;
    found.message = QString::fromUtf8(error->message).trimmed();
    found.line = error->line;
    found.column = error->int2;
    found.atEnd = reader->m_input.exhausted() && endedTooEarly(*reader->m_parser, *error);
    if (error->code == XML_ERR_UNDECLARED_ENTITY || error->code == XML_WAR_UNDECLARED_ENTITY)
        found.entity = QString::fromUtf8(error->str1);
    reader->m_error = std::move(found);
    xmlStopParser(reader->m_parser);
}

void Reader::fail(const QString& what) const {
    failAt(what, m_parser != nullptr ? xmlSAX2GetLineNumber(m_parser) : 0,
           m_parser != nullptr ? xmlSAX2GetColumnNumber(m_parser) : 0);
}

void Reader::failAt(const QString& what, int line, int column) const {
    QString message = u"Cannot read \""_s + m_source + u"\": "_s + what;
    if (line > 0)
        message +=
            u" (line "_s + QString::number(line) + u", column "_s + QString::number(column) + u')';
    throw FileFormatError(message + u'.');
}

void Reader::failAtParser() const {
    if (m_input.outOfMemory())
        throw std::bad_alloc();
    if (!m_input.failure().isEmpty())
        throw FileFormatError(u"Cannot read \""_s + m_source + u"\": "_s + m_input.failure() +
                              u'.');
    if (!m_error)
        fail(u"it is not a well-formed XML document"_s);
    if (m_error->code == XML_ERR_NO_MEMORY)
        throw std::bad_alloc();
    if (m_error->entity)
        failAt(u"it refers to the undeclared entity \""_s + *m_error->entity + u'"', m_error->line,
               m_error->column);
    QString what = m_error->message;
    while (what.endsWith(u'.'))
        what.chop(1);
    if (m_error->atEnd)
        what = u"the file ends too early; it is empty or cut short"_s;
    failAt(u"it is not a well-formed XML document: "_s + what, m_error->line, m_error->column);
}

// One element of the schema, with the attributes reading needs.
std::unique_ptr<SchemaNode> schemaNode(ParserName name, const xmlChar* namespaceUri,
                                       const Attributes& attributes) {
    auto node = std::make_unique<SchemaNode>();
    node->inSchemaNamespace = sameText(namespaceUri, kSchemaNamespaceUtf8);
    node->name = textOf(name);
    for (int i = 0; i < attributes.count; ++i) {
        const ParserName local = attributes.localName(i);
        const QString value = QString::fromUtf8(attributes.value(i));
        if (attributes.prefix(i) == nullptr && sameText(local, "name"))
            node->nameAttribute = value;
        else if (attributes.prefix(i) == nullptr && sameText(local, "ref"))
            node->ref = value;
        else if (sameText(attributes.namespaceUri(i), kDataNamespaceUtf8) &&
                 sameText(local, "IsDataSet"))
            node->isDataSet = value;
        else if (sameText(attributes.namespaceUri(i), kDataNamespaceUtf8) &&
                 sameText(local, "Locale"))
            node->locale = value;
    }
    return node;
}

void Reader::startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes) {
    if (m_skipping > 0) {
        ++m_skipping;
        return;
    }
    switch (m_stage) {
    case Stage::Document:
        if (m_depth > 0) {
            // The document element's first child must be the schema.
            if (!sameText(namespaceUri, kSchemaNamespaceUtf8) || !sameText(name, "schema"))
                fail(u"it is not a data-set file: the inline schema is missing"_s);
            m_schema = schemaNode(name, namespaceUri, attributes);
            m_schemaPath.push_back(m_schema.get());
            m_stage = Stage::Schema;
        }
        break;
    case Stage::Schema: {
        if (m_schemaPath.size() >= kMaxSchemaDepth)
            fail(u"its schema nests too deeply"_s);
        SchemaNode* parent = m_schemaPath.back();
        parent->children.push_back(schemaNode(name, namespaceUri, attributes));
        m_schemaPath.push_back(parent->children.back().get());
        break;
    }
    case Stage::Rows:
        if (m_depth == 1) {
            m_table = m_tables->find(name);
            if (m_table < 0) {
                m_skipping = 1;
                return;
            }
            m_rowPreserves = attributes.space() == "preserve";
            m_row.start(m_set.table(m_table).columnCount());
            m_columns[std::size_t(m_table)].restart();
        } else if (m_depth == 2) {
            const qsizetype column = m_columns[std::size_t(m_table)].find(name);
            // A cell given twice keeps its first value.
            if (column < 0 || m_row.isSet(column)) {
                m_skipping = 1;
                return;
            }
            // White space alone counts only when the cell or its row asks for it.
            const QByteArrayView space = attributes.space();
            m_cellPreserves = space == "preserve" || (space.isEmpty() && m_rowPreserves);
            m_onlySpace = true;
            m_inCell = true;
            m_row.beginCell(column);
        } else {
            // A cell's text is its own character data, without that of nested elements.
            m_skipping = 1;
            return;
        }
        break;
    }
    ++m_depth;
}

void Reader::endElement() {
    if (m_skipping > 0) {
        --m_skipping;
        return;
    }
    --m_depth;
    switch (m_stage) {
    case Stage::Document:
        fail(u"it is not a data-set file: the inline schema is missing"_s);
    case Stage::Schema:
        m_schemaPath.pop_back();
        if (m_schemaPath.empty())
            schemaRead();
        break;
    case Stage::Rows:
        if (m_depth == 2)
            endCell();
        else if (m_depth == 1)
            m_set.table(m_table).appendRow(m_row.finish());
        break;
    }
}

// XML's white space: what alone makes an element's text empty unless it asks to keep it.
bool onlySpace(const char* text, qsizetype length) {
    for (qsizetype i = 0; i < length; ++i) {
        const char c = text[i];
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            return false;
    }
    return true;
}

// A CDATA section is text as written, never white space to drop.
void Reader::cellText(const char* text, qsizetype length, bool cdata) {
    if (!m_inCell || m_skipping > 0)
        return;
    m_row.appendUtf8(text, length);
    m_onlySpace = m_onlySpace && !cdata && onlySpace(text, length);
}

void Reader::endCell() {
    m_inCell = false;
    if (m_onlySpace && !m_cellPreserves)
        m_row.truncateCell(0);
    else if (m_input.marked())
        m_row.truncateCell(unescapeCell(m_row.cellData(), m_row.cellLength()));
    m_row.endCell();
}

void Reader::schemaRead() {
    DataSet set = datasetFromSchema(*m_schema); // read even when a shape is given, to check it
    m_schema.reset();
    if (m_shape != nullptr) {
        DataSet fromShape(m_shape->name());
        fromShape.setLocale(m_shape->locale());
        for (DataTable table : m_shape->tables()) {
            table.clearRows();
            fromShape.addTable(std::move(table));
        }
        set = std::move(fromShape);
    }
    m_set = std::move(set);
    QStringList tableNames;
    for (const DataTable& table : m_set.tables()) {
        tableNames.append(table.name());
        m_columns.emplace_back(m_parser->dict, table.columnNames(), true);
    }
    m_tables.emplace(m_parser->dict, tableNames, false);
    m_stage = Stage::Rows;
}

DataTable Reader::tableFromSchema(const SchemaNode& node, QSet<QString>& tableNames) const {
    DataTable table(decodeXmlName(node.nameAttribute));
    if (table.name().isEmpty())
        fail(u"its schema declares a table without a name"_s);
    if (tableNames.contains(table.name()))
        fail(u"its schema declares the table \""_s + table.name() + u"\" twice"_s);
    tableNames.insert(table.name());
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
    QSet<const SchemaNode*> referredOnce;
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
        if (!referredOnce.contains(global)) {
            referredOnce.insert(global);
            referred.push_back(global);
        }
    }
    std::sort(referred.begin(), referred.end(), [&](const SchemaNode* a, const SchemaNode* b) {
        return globalOrder.value(a) < globalOrder.value(b);
    });
    QSet<QString> tableNames;
    for (const std::vector<const SchemaNode*>* group : {&referred, &inside}) {
        for (const SchemaNode* tableNode : *group)
            set.addTable(tableFromSchema(*tableNode, tableNames));
    }
    return set;
}

DataSet Reader::read() {
    xmlSAXHandler handler;
    std::memset(&handler, 0, sizeof handler);
    handler.initialized = XML_SAX2_MAGIC;
    handler.startElementNs = onStart;
    handler.endElementNs = onEnd;
    handler.characters = onText;
    handler.ignorableWhitespace = onText;
    handler.cdataBlock = onCdata;
    handler.reference = onReference;
    handler.entityDecl = onEntityDeclaration;
    handler.serror = onError;
    m_parser =
        xmlCreateIOParserCtxt(&handler, this, readInput, nullptr, this, XML_CHAR_ENCODING_NONE);
    if (m_parser == nullptr)
        throw std::bad_alloc();
    // No limit on the size of a text or a name, since entities are refused; nothing is ever
    // fetched from the network.
    xmlCtxtUseOptions(m_parser, XML_PARSE_HUGE | XML_PARSE_NONET);
    xmlParseDocument(m_parser);
    if (m_thrown)
        std::rethrow_exception(m_thrown);
    if (m_error || m_parser->wellFormed == 0 || !m_input.failure().isEmpty() ||
        m_input.outOfMemory())
        failAtParser();
    return std::move(m_set);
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
        return Reader(std::move(buffer), sourceName, shape).read();
    });
}

DataSet readFile(const QString& path, const DataSet* shape) {
    auto file = std::make_unique<QFile>();
    if (const QString why = openRegularFile(*file, path); !why.isEmpty())
        throw FileFormatError(u"Cannot open \""_s + path + u"\": "_s + why + u'.');
    if (file->size() == 0)
        throw FileFormatError(u"Cannot read \""_s + path + u"\": the file is empty."_s);
    return readGuarded(path, [&] { return Reader(std::move(file), path, shape).read(); });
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
