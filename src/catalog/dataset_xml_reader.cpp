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

// How much of the file is read and rewritten at a time. The fuzz build makes it tiny, so that
// every path across a block's end is reached by small inputs.
#ifndef READER_BLOCK_BYTES
#define READER_BLOCK_BYTES (1 << 20)
#endif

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
// + 0x20/0x21 for FFFE/FFFF, + 0x22 for a space; these stand for character references. A raw
// CR has codes of its own, since in text it is white space, which a reference never is, and
// in a CDATA section it is content.
constexpr char32_t kPayload = 0x10FF00;
constexpr int kSpaceReference = 0x22;
constexpr int kRawCr = 0x23;
constexpr int kRawCrInCdata = 0x24;
constexpr int kLastPayload = kRawCrInCdata;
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
        return kSpaceReference;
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
    // A document type declaration is tracked by its own grammar: a quote in a comment or a
    // processing instruction inside it is no quote, so nothing after it changes meaning.
    enum class State {
        Content,
        Tag,
        Comment,
        Cdata,
        Instruction,
        Doctype,           // outside its internal subset
        Subset,            // its internal subset, between declarations
        SubsetDeclaration, // a declaration inside the subset, up to its '>'
    };
    // The bytes of a special character in text at `at`; -1 when more input must be seen.
    qsizetype special(qsizetype at, bool last, bool inCdata);
    qsizetype reference(qsizetype at, bool last);
    qsizetype markup(qsizetype at, bool last);
    qsizetype tag(qsizetype at);
    qsizetype doctype(qsizetype at, bool last);
    qsizetype until(qsizetype at, bool last, QByteArrayView end);
    // Puts `with` in place of the input's bytes from `from` to `to`.
    void splice(qsizetype from, qsizetype to, QByteArrayView with);
    void splice(qsizetype from, qsizetype to, int code, bool inCdata);

    State m_state = State::Content;
    State m_resume = State::Content; // where a comment or processing instruction returns to
    int m_depth = 0; // elements open: outside the document element text is not rewritten
    bool m_endTag = false;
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
        case State::Doctype:
        case State::Subset:
        case State::SubsetDeclaration:
            used = doctype(at, last);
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
    m_resume = State::Content;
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
        m_quote = 0;
        m_state = State::Doctype;
        return 2;
    }
    m_endTag = next == '/';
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
            else if (m_previous != '/')
                ++m_depth;
            m_state = State::Content;
            break;
        }
        m_previous = c;
    }
    return at - from;
}

// Passes a document type declaration: quoted literals, and in its internal subset the
// declarations, comments and processing instructions, each by its own end.
qsizetype TextRewriter::doctype(qsizetype at, bool last) {
    const qsizetype from = at;
    while (at < m_in.size()) {
        const char c = m_in[at];
        if (m_quote != 0) {
            if (c == m_quote)
                m_quote = 0;
        } else if (m_state == State::Subset && c == '<') {
            const QByteArrayView rest = m_in.sliced(at);
            if (rest.size() < 4 && !last)
                return at > from ? at - from : -1;
            m_resume = State::Subset;
            if (rest.startsWith("<!--")) {
                m_state = State::Comment;
                return at + 4 - from;
            }
            if (rest.startsWith("<?")) {
                m_state = State::Instruction;
                return at + 2 - from;
            }
            m_state = State::SubsetDeclaration;
        } else if (m_state == State::Subset) {
            if (c == ']')
                m_state = State::Doctype;
        } else if (c == '"' || c == '\'') {
            m_quote = c;
        } else if (m_state == State::Doctype && c == '[') {
            m_state = State::Subset;
        } else if (c == '>') {
            m_state = m_state == State::SubsetDeclaration ? State::Subset : State::Content;
            return at + 1 - from;
        }
        ++at;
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
        m_state = m_resume;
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
        splice(at, at + 1, inCdata ? kRawCrInCdata : kRawCr, inCdata);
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
                } else if (next < kPayload + kSpaceReference) {
                    text[to++] = QChar(char16_t(next - kPayload - 0x20 + 0xFFFE));
                } else if (next == kPayload + kSpaceReference) {
                    text[to++] = u' ';
                } else {
                    text[to++] = u'\r';
                }
                i += 3;
                continue;
            }
        }
        text[to++] = text[i];
    }
    return to;
}

// What a text node is made of: white space alone (a raw CR among it), white space with
// references to white-space characters among it, or anything else.
enum class TextKind { Space, SpaceByReference, Content };

TextKind textKind(const QChar* text, qsizetype length) {
    const QChar high = QChar::highSurrogate(kMarker);
    const QChar low = QChar::lowSurrogate(kMarker);
    TextKind kind = TextKind::Space;
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t c = text[i].unicode();
        if (c == u' ' || c == u'\t' || c == u'\n')
            continue;
        if (i + 3 < length && text[i] == high && text[i + 1] == low) {
            const char32_t next = QChar::surrogateToUcs4(text[i + 2], text[i + 3]);
            i += 3;
            if (next == kPayload + kRawCr)
                continue;
            if (next == kPayload + kSpaceReference || next == kPayload + u'\t' ||
                next == kPayload + u'\n' || next == kPayload + u'\r') {
                kind = TextKind::SpaceByReference;
                continue;
            }
        }
        return TextKind::Content;
    }
    return kind;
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
    static constexpr qint64 kBlock = READER_BLOCK_BYTES;
    void refill();
    QByteArray decode(QByteArrayView block, bool last);
    QString decodeUtf16(QByteArrayView block, bool last);
    void checkCharacters(QStringView text);

    std::unique_ptr<QIODevice> m_source;
    bool m_started = false;
    bool m_done = false;
    std::optional<QStringDecoder> m_decoder;
    enum class Utf16 { No, LittleEndian, BigEndian } m_utf16 = Utf16::No;
    QByteArray m_oddByte; // of a UTF-16 unit split between two blocks
    bool m_started16 = false;
    qint64 m_line = 1; // where the decoded text has come to, for messages
    qint64 m_column = 0;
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

// Every request is filled to the last byte until the file ends: libxml2 2.9.14 misreads a run
// of four-byte characters that a short read splits at certain offsets.
qint64 XmlInput::read(char* data, qint64 maxSize) {
    qint64 filled = 0;
    try {
        while (filled < maxSize) {
            while (m_ready.isEmpty() && !m_done)
                refill();
            if (m_ready.isEmpty())
                break;
            const qint64 take = std::min<qint64>(maxSize - filled, m_ready.size());
            std::memcpy(data + filled, m_ready.constData(), std::size_t(take));
            m_ready = m_ready.sliced(take);
            filled += take;
        }
    } catch (const std::bad_alloc&) {
        m_outOfMemory = true;
        m_done = true;
        m_ready = {};
        return -1;
    }
    // A failure after some bytes is told on the next request, which gets none.
    if (filled == 0 && !m_failure.isEmpty())
        return -1;
    return filled;
}

// Decodes one block to UTF-8. A character split between two blocks is kept whole: the
// decoder keeps its partial bytes, and a high surrogate waits here for its low half.
QByteArray XmlInput::decode(QByteArrayView block, bool last) {
    QString text = m_held + (m_utf16 != Utf16::No ? decodeUtf16(block, last)
                                                  : QString(m_decoder->decode(block)));
    m_held.clear();
    if (!last && !text.isEmpty() && text.back().isHighSurrogate()) {
        m_held = text.back();
        text.chop(1);
    }
    checkCharacters(text);
    if (m_failure.isEmpty() && m_decoder && m_decoder->hasError())
        m_failure = u"it holds bytes that are not text in its encoding, "_s +
                    QString::fromLatin1(m_decoder->name());
    return text.toUtf8();
}

// UTF-16 is decoded here rather than by the platform's decoder, which would quietly make a
// lone surrogate U+FFFD where the component refuses the file.
QString XmlInput::decodeUtf16(QByteArrayView block, bool last) {
    const QByteArray bytes = m_oddByte + block;
    const qsizetype units = bytes.size() / 2;
    m_oddByte = bytes.sliced(2 * units);
    if (last && !m_oddByte.isEmpty())
        m_failure = u"it ends in the middle of a UTF-16 character"_s;
    QString text(units, Qt::Uninitialized);
    auto* out = reinterpret_cast<char16_t*>(text.data());
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.constData());
    const bool big = m_utf16 == Utf16::BigEndian;
    for (qsizetype i = 0; i < units; ++i, in += 2)
        out[i] = big ? char16_t(in[0] << 8 | in[1]) : char16_t(in[1] << 8 | in[0]);
    if (!m_started16 && !text.isEmpty()) {
        m_started16 = true;
        if (text.front() == QChar(QChar::ByteOrderMark))
            text.remove(0, 1);
    }
    return text;
}

// Counts lines as the text passes, so that a character the file may not hold is told with
// its place.
void XmlInput::checkCharacters(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'\n') {
            ++m_line;
            m_column = 0;
            continue;
        }
        ++m_column;
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
        } else if (c.isSurrogate()) {
            if (m_failure.isEmpty())
                m_failure = u"it holds U+"_s + QString::number(c.unicode(), 16).toUpper() +
                            u", a lone surrogate, which is not a character (line "_s +
                            QString::number(m_line) + u", column "_s + QString::number(m_column) +
                            u')';
            return;
        }
    }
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
        if (encoding == u"UTF-16LE"_s || encoding == u"UTF-16BE"_s) {
            m_utf16 = encoding.endsWith(u"LE"_s) ? Utf16::LittleEndian : Utf16::BigEndian;
        } else if (!encoding.isEmpty()) {
            m_decoder.emplace(encoding.toLatin1().constData());
            if (!m_decoder->isValid()) {
                m_failure = u"it is in the encoding \""_s + encoding +
                            u"\", which this program cannot read"_s;
                m_done = true;
                return;
            }
        }
        if (m_decoder || m_utf16 != Utf16::No)
            m_block = decode(m_block, last);
        // Whatever the declaration names, what the parser is given is UTF-8.
        declareUtf8(m_block);
        input = m_block;
    } else if (m_decoder || m_utf16 != Utf16::No) {
        m_joined = m_pending + decode(m_block, last);
        input = m_joined;
    } else if (!m_pending.isEmpty()) {
        m_joined = m_pending + m_block;
        input = m_joined;
    }
    if (!m_failure.isEmpty()) {
        m_done = true;
        return;
    }
    const TextRewriter::Fed fed = m_rewriter.feed(input, last, m_rewritten);
    m_ready = fed.rewritten ? QByteArrayView(m_rewritten) : input.first(fed.used);
    m_pending = input.sliced(fed.used).toByteArray();
    m_done = last;
}

// ---- The inline schema ---------------------------------------------------------------------

// The attributes of a schema's elements that reading knows. Any other attribute in no
// namespace or in the component's namespace may change what the schema means, so the schema is
// understood whole or refused: a table or column is never dropped for want of understanding.
enum SchemaAttribute : quint16 {
    NameAttribute = 1 << 0,
    RefAttribute = 1 << 1,
    TypeAttribute = 1 << 2,
    MinOccursAttribute = 1 << 3,
    MaxOccursAttribute = 1 << 4,
    IdAttribute = 1 << 5,
    SchemaDefaultsAttribute = 1 << 6, // elementFormDefault, version and the like
    IsDataSetAttribute = 1 << 7,
    LocaleAttribute = 1 << 8,    // msdata:Locale, msdata:UseCurrentLocale
    SetOptionAttribute = 1 << 9, // msdata:MainDataTable, CaseSensitive, EnforceConstraints
};

// One element of the schema with only the attributes reading needs: a schema of 20,000
// columns must not cost a copy of every attribute of every declaration.
struct SchemaNode {
    bool inSchemaNamespace = false;
    QString name;
    QString nameAttribute;         // name=
    std::optional<QString> ref;    // ref=
    QString isDataSet;             // msdata:IsDataSet=
    std::optional<QString> locale; // msdata:Locale=
    quint16 attributes = 0;        // the SchemaAttributes given
    QString unknownAttribute;      // the first attribute reading does not know, as written
    bool stringType = false;       // type= names the schema's string type
    bool maxOccursOne = true;      // maxOccurs= is absent or 1
    int line = 0;
    int column = 0;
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
    // The value of xml:space, if the element gives one.
    std::optional<QByteArrayView> space() const {
        for (int i = 0; i < count; ++i) {
            if (sameText(localName(i), "space") && sameText(prefix(i), "xml"))
                return value(i);
        }
        return std::nullopt;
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
    QString message; // libxml2's own words, on one line
    QString first;   // the names or values the message is about, where there are any
    QString second;
    int number = 0;
    int line = 0;
    int column = 0;
    bool atEnd = false;            // the input ended while the document was still open
    std::optional<QString> entity; // the undeclared entity referred to
};

// What the parser found wrong, in words a user can act on; libxml2's own text only where
// there are none of ours.
QString parserReason(const ParserError& error) {
    static const std::pair<int, const char16_t*> kReasons[] = {
        {XML_ERR_DOCUMENT_EMPTY, u"it holds no element"},
        {XML_ERR_DOCUMENT_END, u"something follows the end of its document element"},
        {XML_ERR_INVALID_CHARREF, u"a character reference is malformed"},
        {XML_ERR_CHARREF_AT_EOF, u"a character reference is malformed"},
        {XML_ERR_ENTITYREF_NO_NAME,
         u"an '&' in text starts no reference closed by ';' (write it as &amp;)"},
        {XML_ERR_ENTITYREF_SEMICOL_MISSING,
         u"an '&' in text starts no reference closed by ';' (write it as &amp;)"},
        {XML_ERR_INVALID_ENCODING,
         u"it holds bytes that are not UTF-8 text, and names no other encoding"},
        {XML_ERR_UNKNOWN_ENCODING, u"it names an encoding this program cannot read"},
        {XML_ERR_UNSUPPORTED_ENCODING, u"it names an encoding this program cannot read"},
        {XML_ERR_LT_IN_ATTRIBUTE, u"an attribute's value holds a '<'"},
        {XML_ERR_ATTRIBUTE_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_ATTRIBUTE_WITHOUT_VALUE, u"a value is not in quotes"},
        {XML_ERR_STRING_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_LITERAL_NOT_STARTED, u"a value is not in quotes"},
        {XML_ERR_ATTRIBUTE_NOT_FINISHED, u"a quoted value is not closed"},
        {XML_ERR_STRING_NOT_CLOSED, u"a quoted value is not closed"},
        {XML_ERR_LITERAL_NOT_FINISHED, u"a quoted value is not closed"},
        {XML_ERR_EQUAL_REQUIRED, u"an attribute's name is not followed by '='"},
        {XML_ERR_SPACE_REQUIRED,
         u"white space is missing between two parts of a tag or declaration"},
        {XML_ERR_COMMENT_NOT_FINISHED, u"a comment is not closed"},
        {XML_ERR_HYPHEN_IN_COMMENT, u"a comment holds \"--\""},
        {XML_ERR_PI_NOT_STARTED, u"a processing instruction is not closed"},
        {XML_ERR_PI_NOT_FINISHED, u"a processing instruction is not closed"},
        {XML_ERR_XMLDECL_NOT_STARTED, u"the XML declaration is malformed"},
        {XML_ERR_XMLDECL_NOT_FINISHED, u"the XML declaration is malformed"},
        {XML_ERR_RESERVED_XML_NAME, u"an XML declaration stands after the start of the file"},
        {XML_ERR_DOCTYPE_NOT_FINISHED, u"the document type declaration is not closed"},
        {XML_ERR_CDATA_NOT_FINISHED, u"a CDATA section is not closed"},
        {XML_ERR_NAME_REQUIRED, u"a '<' is not followed by a name (write a '<' in text as &lt;)"},
        {XML_ERR_GT_REQUIRED, u"a tag is not closed by '>'"},
        {XML_ERR_TAG_NOT_FINISHED, u"a tag is not closed by '>'"},
        {XML_ERR_LTSLASH_REQUIRED, u"an element is not closed"},
        {XML_ERR_NOT_WELL_BALANCED, u"an element is not closed"},
        {XML_NS_ERR_UNDEFINED_NAMESPACE, u"a name uses a namespace prefix that is not declared"},
        {XML_NS_ERR_QNAME, u"a name holds a misplaced ':'"},
        {XML_NS_ERR_COLON, u"a name holds a misplaced ':'"},
    };
    switch (error.code) {
    case XML_ERR_INVALID_CHAR:
        // A character reference to what is no character: the parser names its number.
        if (error.message.startsWith(u"xmlParseCharRef"_s) && error.number > 0) {
            const QString code =
                QString::number(error.number, 16).toUpper().rightJustified(4, u'0');
            if (error.number >= 0xD800 && error.number <= 0xDFFF)
                return u"it refers to U+"_s + code +
                       u", a lone surrogate, which is not a character"_s;
            return u"it refers to U+"_s + code + u", which is not a character XML allows"_s;
        }
        if (error.message.startsWith(u"Input is not proper UTF-8"_s))
            return u"it holds bytes that are not UTF-8 text, and names no other encoding"_s;
        return u"it holds a character that XML does not allow"_s;
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return u"an element gives the attribute \""_s + error.first + u"\" twice"_s;
    case XML_ERR_TAG_NAME_MISMATCH:
        return u"the end tag </"_s + error.second + u"> does not close <"_s + error.first +
               u"> of line "_s + QString::number(error.number);
    default:
        break;
    }
    for (const auto& [code, words] : kReasons) {
        if (code == error.code)
            return QString::fromUtf16(words);
    }
    QString message = error.message;
    while (message.endsWith(u'.'))
        message.chop(1);
    return message;
}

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

    static void onComment(void* context, const xmlChar* text);
    static void onInstruction(void* context, const xmlChar* target, const xmlChar* data);

    void startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    void endElement();
    void schemaRead();
    // The rows part, as the component reads it (see the section on rows).
    void startRowsElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes);
    void endRowsElement();
    bool preserves(Attributes attributes, bool inherited) const;
    void skip(ParserName name);
    void checkSkipped(ParserName name);
    void requireNoNamespace(ParserName name, const xmlChar* namespaceUri) const;
    QString tableName(qsizetype table) const;
    QString columnName(qsizetype column) const;
    RowBuilder& row() { return *m_builders[m_rows.size() - 1]; }
    void startRow(qsizetype table);
    void startCell(qsizetype column);
    void endCell();
    void finishCellText();
    void cellText(const char* text, qsizetype length, bool cdata);
    void endTextNode();
    void breakText();
    [[noreturn]] void fail(const QString& what) const;
    [[noreturn]] void failAt(const QString& what, int line, int column) const;
    [[noreturn]] void failAtParser() const;
    std::unique_ptr<SchemaNode> schemaNode(ParserName name, const xmlChar* namespaceUri,
                                           const Attributes& attributes) const;
    void schemaText(const char* text, qsizetype length, bool cdata) const;
    void checkSchemaNode(const SchemaNode& node, quint16 attributes,
                         std::initializer_list<QStringView> children) const;
    [[noreturn]] void failAtNode(const SchemaNode& node, const QString& what) const;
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
    QString m_schemaPrefix; // the prefix the schema's own elements bear, for its type names
    std::vector<SchemaNode*> m_schemaPath; // the schema's open elements
    DataSet m_set;
    std::optional<NameIndex> m_tables;
    std::vector<NameIndex> m_columns;
    QString m_skipped;            // the element being skipped, for messages
    std::vector<bool> m_preserve; // xml:space of each element open in the rows part

    struct OpenRow {
        qsizetype table;
        int depth;
    };
    std::vector<OpenRow> m_rows;                         // a row may hold a row of another table
    std::vector<std::unique_ptr<RowBuilder>> m_builders; // one per open row, kept for the next
    // A cell gathers straight into its row's builder, which gathers one cell at a time: a cell
    // holding another stops gathering while the inner one is read.
    enum class CellState {
        Waiting,   // empty so far, and not begun in the builder
        Gathering, // begun in the builder
        Done,      // its text is final and handed to the builder
    };
    struct OpenCell {
        qsizetype column;
        int depth;
        CellState state;
    };
    std::vector<OpenCell> m_cells; // of the innermost row
    // A cell's text is its first run of text that is not empty: consecutive text and CDATA
    // nodes, white space alone being no node unless kept by xml:space.
    enum class Run { None, Taken, Passed };
    Run m_run = Run::None;
    qsizetype m_nodeStart = -1; // where the text node being taken began in its cell, or -1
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

// Attributes that a document type's declarations add by default are left out: the component
// applies none.
void Reader::onStart(void* context, const xmlChar* localName, const xmlChar* prefix,
                     const xmlChar* namespaceUri, int, const xmlChar**, int attributeCount,
                     int defaultedCount, const xmlChar** attributes) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Document && reader.m_depth > 0)
            reader.m_schemaPrefix = textOf(prefix);
        reader.startElement(localName, namespaceUri, {attributeCount - defaultedCount, attributes});
    });
}

void Reader::onEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.endElement(); });
}

void Reader::onText(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Schema)
            reader.schemaText(reinterpret_cast<const char*>(text), length, false);
        reader.cellText(reinterpret_cast<const char*>(text), length, false);
    });
}

void Reader::onCdata(void* context, const xmlChar* text, int length) {
    guarded(context, [&](Reader& reader) {
        if (reader.m_stage == Stage::Schema)
            reader.schemaText(reinterpret_cast<const char*>(text), length, true);
        reader.cellText(reinterpret_cast<const char*>(text), length, true);
    });
}

void Reader::onComment(void* context, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.breakText(); });
}

void Reader::onInstruction(void* context, const xmlChar*, const xmlChar*) {
    guarded(context, [](Reader& reader) { reader.breakText(); });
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
    found.message = QString::fromUtf8(error->message).simplified();
    found.first = QString::fromUtf8(error->str1);
    found.second = QString::fromUtf8(error->str2);
    found.number = error->int1;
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
    const QString why = m_error->atEnd ? u"the file ends too early; it is empty or cut short"_s
                                       : parserReason(*m_error);
    throw FileFormatError(u"Cannot read \""_s + m_source +
                          u"\": it is not a well-formed XML document (line "_s +
                          QString::number(m_error->line) + u", column "_s +
                          QString::number(m_error->column) + u"): "_s + why + u'.');
}

// Whether `text` is a name without a colon, as XML Schema wants the names it declares.
bool isNonColonName(QStringView text) {
    if (text.isEmpty() || !(text[0].isLetter() || text[0] == u'_'))
        return false;
    return std::all_of(text.begin() + 1, text.end(), [](QChar c) {
        return c.isLetterOrNumber() || c.isMark() || c == u'_' || c == u'-' || c == u'.' ||
               c.unicode() == 0xB7;
    });
}

bool isOccurs(QStringView text, bool maximum) {
    const QStringView value = text.trimmed();
    if (maximum && value == u"unbounded")
        return true;
    return !value.isEmpty() &&
           std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool isBoolean(QStringView text) {
    return text.compare(u"true", Qt::CaseInsensitive) == 0 ||
           text.compare(u"false", Qt::CaseInsensitive) == 0;
}

// One element of the schema, with the attributes reading needs; values that cannot mean
// anything refuse the file at once, with their place.
std::unique_ptr<SchemaNode> Reader::schemaNode(ParserName name, const xmlChar* namespaceUri,
                                               const Attributes& attributes) const {
    auto node = std::make_unique<SchemaNode>();
    node->inSchemaNamespace = sameText(namespaceUri, kSchemaNamespaceUtf8);
    node->name = textOf(name);
    node->line = xmlSAX2GetLineNumber(m_parser);
    node->column = xmlSAX2GetColumnNumber(m_parser);
    auto refuse = [&](const QString& attribute, const QString& value, const QString& why) {
        failAt(u"its schema gives <xs:"_s + node->name + u"> the "_s + attribute + u" \""_s +
                   value + u"\", "_s + why,
               node->line, node->column);
    };
    for (int i = 0; i < attributes.count; ++i) {
        const ParserName local = attributes.localName(i);
        const QString value = QString::fromUtf8(attributes.value(i));
        const xmlChar* space = attributes.namespaceUri(i);
        quint16 known = 0;
        if (space == nullptr) {
            const QByteArrayView key(reinterpret_cast<const char*>(local));
            if (key == "name") {
                known = NameAttribute;
                node->nameAttribute = value;
                if (!isNonColonName(value))
                    refuse(u"name"_s, value, u"which is not a name XML allows"_s);
            } else if (key == "ref") {
                known = RefAttribute;
                node->ref = value;
                const QStringView refLocal = QStringView(value).mid(value.indexOf(u':') + 1);
                if (!isNonColonName(refLocal) ||
                    (value.contains(u':') && !isNonColonName(value.left(value.indexOf(u':')))))
                    refuse(u"ref"_s, value, u"which is not a name XML allows"_s);
            } else if (key == "type") {
                known = TypeAttribute;
                node->stringType =
                    value ==
                    (m_schemaPrefix.isEmpty() ? u"string"_s : m_schemaPrefix + u":string"_s);
            } else if (key == "minOccurs" || key == "maxOccurs") {
                const bool maximum = key == "maxOccurs";
                known = maximum ? MaxOccursAttribute : MinOccursAttribute;
                if (!isOccurs(value, maximum))
                    refuse(textOf(local), value, u"which is not a count"_s);
                if (maximum)
                    node->maxOccursOne = value.trimmed() == u"1";
            } else if (key == "id") {
                known = IdAttribute;
                if (!isNonColonName(value))
                    refuse(u"id"_s, value, u"which is not a name XML allows"_s);
            } else if (key == "targetNamespace") {
                if (!value.isEmpty())
                    refuse(u"targetNamespace"_s, value,
                           u"and this program reads data sets in no namespace only"_s);
                known = SchemaDefaultsAttribute;
            } else if (key == "elementFormDefault" || key == "attributeFormDefault" ||
                       key == "version" || key == "blockDefault" || key == "finalDefault") {
                known = SchemaDefaultsAttribute;
            }
        } else if (sameText(space, kDataNamespaceUtf8)) {
            const QByteArrayView key(reinterpret_cast<const char*>(local));
            if (key == "IsDataSet") {
                known = IsDataSetAttribute;
                node->isDataSet = value;
            } else if (key == "Locale") {
                known = LocaleAttribute;
                node->locale = value;
            } else if (key == "UseCurrentLocale" || key == "CaseSensitive" ||
                       key == "EnforceConstraints") {
                known = key == "UseCurrentLocale" ? LocaleAttribute : SetOptionAttribute;
            } else if (key == "MainDataTable") {
                known = SetOptionAttribute;
            }
            if (known == IsDataSetAttribute ||
                (known != 0 && key != "Locale" && key != "MainDataTable")) {
                if (!isBoolean(value))
                    refuse(u"msdata:"_s + textOf(local), value,
                           u"which is neither true nor false"_s);
            }
        } else {
            continue; // other namespaces annotate; they change nothing
        }
        if (known == 0 && node->unknownAttribute.isEmpty())
            node->unknownAttribute = (space == nullptr ? QString() : u"msdata:"_s) + textOf(local);
        node->attributes |= known;
    }
    return node;
}

void Reader::startElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes) {
    if (m_skipping > 0) {
        ++m_skipping;
        checkSkipped(name);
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
        } else {
            m_preserve.push_back(preserves(attributes, false));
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
        startRowsElement(name, namespaceUri, attributes);
        return;
    }
    ++m_depth;
}

void Reader::endElement() {
    if (m_skipping > 0) {
        --m_skipping;
        return;
    }
    switch (m_stage) {
    case Stage::Document:
        fail(u"it is not a data-set file: the inline schema is missing"_s);
    case Stage::Schema:
        --m_depth;
        m_schemaPath.pop_back();
        if (m_schemaPath.empty())
            schemaRead();
        break;
    case Stage::Rows:
        endRowsElement();
        break;
    }
}

// ---- Rows: what the component reads of them -------------------------------------------------
//
// Under the document element, an element named like a table is a row; inside a row, an element
// named like one of its table's columns is a cell, wherever it stands, and the first given of
// a column counts. An element of no meaning inside a cell is passed through: its text is the
// cell's. A cell's text is its first run of text that is not empty; a comment, a processing
// instruction or an element ends a run. Where the component's reading is not certain, or
// would need the file read twice, the file is refused rather than read otherwise.

void Reader::startRowsElement(ParserName name, const xmlChar* namespaceUri, Attributes attributes) {
    endTextNode();
    m_run = Run::None;
    const bool preserve = preserves(attributes, m_preserve.back());
    if (m_rows.empty()) {
        if (sameText(namespaceUri, kSchemaNamespaceUtf8) && sameText(name, "schema"))
            fail(u"it holds a second inline schema"_s);
        const qsizetype table = m_depth == 1 ? m_tables->find(name) : -1;
        if (table < 0)
            return skip(name);
        requireNoNamespace(name, namespaceUri);
        ++m_depth;
        m_preserve.push_back(preserve);
        startRow(table);
        return;
    }
    const qsizetype column = m_columns[std::size_t(m_rows.back().table)].find(name);
    const qsizetype table = column < 0 ? m_tables->find(name) : -1;
    if (column >= 0) {
        requireNoNamespace(name, namespaceUri);
        for (const OpenCell& cell : m_cells) {
            if (cell.column == column)
                fail(u"the cell \""_s + columnName(column) + u"\" holds a cell of its own name"_s);
        }
        if (row().isSet(column)) {
            if (!m_cells.empty())
                fail(u"the cell \""_s + columnName(m_cells.back().column) +
                     u"\" holds a second cell \""_s + columnName(column) + u"\" of its row"_s);
            return skip(name); // a cell given twice keeps its first value
        }
    } else if (table >= 0) {
        requireNoNamespace(name, namespaceUri);
        if (!m_cells.empty())
            fail(u"the cell \""_s + columnName(m_cells.back().column) + u"\" holds a row of \""_s +
                 tableName(table) + u'"');
        for (const OpenRow& open : m_rows) {
            if (open.table == table)
                fail(u"a row of \""_s + tableName(table) + u"\" holds a row of the same table"_s);
        }
    } else if (m_cells.empty()) {
        return skip(name);
    }
    ++m_depth;
    m_preserve.push_back(preserve);
    if (column >= 0)
        startCell(column);
    else if (table >= 0)
        startRow(table);
}

void Reader::endRowsElement() {
    endTextNode();
    m_run = Run::None;
    if (!m_cells.empty() && m_cells.back().depth == m_depth) {
        endCell();
    } else if (!m_rows.empty() && m_rows.back().depth == m_depth) {
        m_set.table(m_rows.back().table).appendRow(row().finish());
        m_rows.pop_back();
    }
    --m_depth;
    m_preserve.pop_back();
}

// Whether white space alone is text inside an element: its xml:space, else its parent's.
bool Reader::preserves(Attributes attributes, bool inherited) const {
    const std::optional<QByteArrayView> space = attributes.space();
    if (!space)
        return inherited;
    if (*space == "preserve")
        return true;
    if (*space == "default")
        return false;
    fail(u"xml:space is \""_s + QString::fromUtf8(*space) +
         u"\", where only \"preserve\" or \"default\" means something"_s);
}

// Passes over an element of no meaning with all it holds. Should it hold what the component
// may take for rows or cells, the file is refused: whether it looks inside is not certain.
void Reader::skip(ParserName name) {
    m_skipping = 1;
    m_skipped = textOf(name);
}

void Reader::checkSkipped(ParserName name) {
    if (m_stage != Stage::Rows)
        return;
    const qsizetype table = m_tables->find(name);
    const qsizetype column =
        m_rows.empty() ? -1 : m_columns[std::size_t(m_rows.back().table)].find(name);
    if (table >= 0 || column >= 0)
        fail(u"the element \""_s + m_skipped +
             u"\", which means nothing here, holds an element \""_s + textOf(name) +
             u"\" named like a "_s + (column >= 0 ? u"cell"_s : u"row"_s));
}

void Reader::requireNoNamespace(ParserName name, const xmlChar* namespaceUri) const {
    if (namespaceUri != nullptr && *namespaceUri != 0)
        fail(u"the element \""_s + textOf(name) + u"\" is in the namespace \""_s +
             textOf(namespaceUri) + u"\", which the schema does not give its rows"_s);
}

QString Reader::tableName(qsizetype table) const {
    return m_set.table(table).name();
}

QString Reader::columnName(qsizetype column) const {
    return m_set.table(m_rows.back().table).columnNames().at(column);
}

void Reader::startRow(qsizetype table) {
    if (m_builders.size() <= m_rows.size())
        m_builders.push_back(std::make_unique<RowBuilder>());
    m_rows.push_back({table, m_depth});
    row().start(m_set.table(table).columnCount());
    m_columns[std::size_t(table)].restart();
}

void Reader::startCell(qsizetype column) {
    if (!m_cells.empty()) {
        // The cell around stops gathering: its text is final unless it has none yet.
        OpenCell& outer = m_cells.back();
        if (outer.state == CellState::Gathering && row().cellLength() > 0) {
            finishCellText();
            row().endCell();
            outer.state = CellState::Done;
        } else if (outer.state == CellState::Gathering) {
            outer.state = CellState::Waiting;
        }
    }
    m_cells.push_back({column, m_depth, CellState::Waiting});
}

void Reader::endCell() {
    const OpenCell cell = m_cells.back();
    m_cells.pop_back();
    switch (cell.state) {
    case CellState::Waiting:
        row().beginCell(cell.column);
        row().endCell();
        break;
    case CellState::Gathering:
        finishCellText();
        row().endCell();
        break;
    case CellState::Done:
        break;
    }
}

void Reader::finishCellText() {
    if (m_input.marked())
        row().truncateCell(unescapeCell(row().cellData(), row().cellLength()));
}

void Reader::cellText(const char* text, qsizetype length, bool cdata) {
    if (m_skipping > 0 || m_cells.empty() || m_cells.back().state == CellState::Done)
        return;
    if (!cdata && m_nodeStart >= 0) {
        row().appendUtf8(text, length);
        return;
    }
    if (cdata)
        endTextNode();
    OpenCell& cell = m_cells.back();
    const bool empty = cell.state == CellState::Waiting || row().cellLength() == 0;
    if (m_run == Run::Passed || (m_run == Run::None && !empty)) {
        if (cdata)
            m_run = Run::Passed;
        return;
    }
    if (cell.state == CellState::Waiting) {
        row().beginCell(cell.column);
        cell.state = CellState::Gathering;
    }
    if (cdata)
        m_run = Run::Taken;
    else
        m_nodeStart = row().cellLength();
    row().appendUtf8(text, length);
}

// A text node has ended: white space alone is no node, unless xml:space keeps it.
void Reader::endTextNode() {
    if (m_nodeStart < 0)
        return;
    const qsizetype start = std::exchange(m_nodeStart, -1);
    if (m_preserve.back()) {
        m_run = Run::Taken;
        return;
    }
    RowBuilder& builder = row();
    switch (textKind(builder.cellData() + start, builder.cellLength() - start)) {
    case TextKind::Content:
        m_run = Run::Taken;
        break;
    case TextKind::Space:
        builder.truncateCell(start);
        break;
    case TextKind::SpaceByReference:
        fail(u"the cell \""_s + columnName(m_cells.back().column) +
             u"\" holds only white space, some of it written as character references such as "
             "&#x20;: write it as it is, or mark the cell xml:space=\"preserve\""_s);
    }
}

void Reader::breakText() {
    if (m_stage != Stage::Rows || m_skipping > 0)
        return;
    endTextNode();
    m_run = Run::None;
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

void Reader::failAtNode(const SchemaNode& node, const QString& what) const {
    failAt(u"its schema "_s + what, node.line, node.column);
}

// What a schema attribute is called, for a message.
QString schemaAttributeName(quint16 attribute) {
    static const std::pair<quint16, const char16_t*> kNames[] = {
        {NameAttribute, u"name"},
        {RefAttribute, u"ref"},
        {TypeAttribute, u"type"},
        {MinOccursAttribute, u"minOccurs"},
        {MaxOccursAttribute, u"maxOccurs"},
        {IdAttribute, u"id"},
        {SchemaDefaultsAttribute, u"a schema default"},
        {IsDataSetAttribute, u"msdata:IsDataSet"},
        {LocaleAttribute, u"msdata:Locale"},
        {SetOptionAttribute, u"a data-set option"},
    };
    for (const auto& [bit, name] : kNames) {
        if ((attribute & bit) != 0)
            return QString::fromUtf16(name);
    }
    return {};
}

// Refuses a schema element with an attribute or a child that reading does not expect where it
// stands. Annotations may stand anywhere and say anything, except where they would carry
// relations or constraints.
void Reader::checkSchemaNode(const SchemaNode& node, quint16 attributes,
                             std::initializer_list<QStringView> children) const {
    const QString element = u"<xs:"_s + node.name + u'>';
    if (!node.unknownAttribute.isEmpty())
        failAtNode(node, u"gives "_s + element + u" the attribute \""_s + node.unknownAttribute +
                             u"\", which this program cannot read"_s);
    if (const quint16 unexpected = node.attributes & ~attributes; unexpected != 0)
        failAtNode(node, u"gives "_s + element + u" the attribute "_s +
                             schemaAttributeName(unexpected) +
                             u", which this program cannot read there"_s);
    for (const auto& child : node.children) {
        if (!child->inSchemaNamespace)
            failAtNode(*child, u"holds <"_s + child->name + u">, which is no part of XML Schema"_s);
        if (child->name == u"annotation") {
            for (const auto& part : child->children) {
                if (!part->isXs(u"documentation"))
                    failAtNode(*part, u"holds <xs:"_s + part->name +
                                          u"> in an annotation, "
                                          "which this program cannot read"_s);
            }
            continue;
        }
        if (std::find(children.begin(), children.end(), QStringView(child->name)) == children.end())
            failAtNode(*child, u"holds <xs:"_s + child->name + u"> inside "_s + element +
                                   u", which this program cannot read"_s);
        const auto same = std::count_if(node.children.begin(), node.children.end(),
                                        [&](const auto& c) { return c->isXs(child->name); });
        if (same > 1 && child->name != u"element")
            failAtNode(*child,
                       u"gives "_s + element + u" more than one <xs:"_s + child->name + u'>');
    }
}

// A schema holds no text but white space, outside its documentation.
void Reader::schemaText(const char* text, qsizetype length, bool cdata) const {
    for (const SchemaNode* open : m_schemaPath) {
        if (open->isXs(u"annotation"))
            return;
    }
    bool space = !cdata;
    if (space && QByteArrayView(text, length).contains('\xF4')) {
        // White space carried past the parser by the pre-pass stays white space.
        const QString decoded = QString::fromUtf8(text, length);
        for (const char32_t c : QStringView(decoded).toUcs4()) {
            const bool carried = c == kMarker || c == kPayload + kRawCr ||
                                 c == kPayload + kSpaceReference || c == kPayload + u'\t' ||
                                 c == kPayload + u'\n' || c == kPayload + u'\r';
            space = space && (c == u' ' || c == u'\t' || c == u'\n' || carried);
        }
    } else if (space) {
        space = std::all_of(text, text + length,
                            [](char c) { return c == ' ' || c == '\t' || c == '\n'; });
    }
    if (!space)
        fail(u"its schema holds text inside <xs:"_s + m_schemaPath.back()->name +
             u">, where only declarations may stand"_s);
}

DataTable Reader::tableFromSchema(const SchemaNode& node, QSet<QString>& tableNames) const {
    checkSchemaNode(node,
                    NameAttribute | MinOccursAttribute | MaxOccursAttribute | IdAttribute |
                        LocaleAttribute | SetOptionAttribute,
                    {u"complexType"});
    DataTable table(decodeXmlName(node.nameAttribute));
    if (table.name().isEmpty())
        failAtNode(node, u"declares a table without a name"_s);
    if (tableNames.contains(table.name()))
        failAtNode(node, u"declares the table \""_s + table.name() + u"\" twice"_s);
    tableNames.insert(table.name());
    const SchemaNode* type = node.child(u"complexType");
    if (type == nullptr)
        failAtNode(node, u"declares the table \""_s + table.name() + u"\" without its columns"_s);
    checkSchemaNode(*type, IdAttribute, {u"sequence"});
    const SchemaNode* sequence = type->child(u"sequence");
    if (sequence == nullptr)
        return table;
    checkSchemaNode(*sequence, IdAttribute | MinOccursAttribute | MaxOccursAttribute, {u"element"});
    for (const auto& column : sequence->children) {
        if (!column->isXs(u"element"))
            continue;
        checkSchemaNode(*column,
                        NameAttribute | TypeAttribute | MinOccursAttribute | MaxOccursAttribute |
                            IdAttribute,
                        {});
        if (column->nameAttribute.isEmpty())
            failAtNode(*column,
                       u"declares a column of table \""_s + table.name() + u"\" without a name"_s);
        const QString name = decodeXmlName(column->nameAttribute);
        if (!column->stringType)
            failAtNode(*column,
                       u"gives the column \""_s + name + u"\" a type other than text, or none"_s);
        if (!column->maxOccursOne)
            failAtNode(*column, u"lets the column \""_s + name + u"\" repeat in a row"_s);
        if (table.hasColumn(name))
            failAtNode(*column, u"declares the column \""_s + name + u"\" twice in table \""_s +
                                    table.name() + u'"');
        table.addColumn(name);
    }
    return table;
}

DataSet Reader::datasetFromSchema(const SchemaNode& schema) const {
    checkSchemaNode(schema, IdAttribute | SchemaDefaultsAttribute, {u"element"});
    // The data set is the global element marked IsDataSet; its choice lists the tables,
    // inline or by reference to another global element.
    QHash<QString, const SchemaNode*> globals;
    QHash<const SchemaNode*, qsizetype> globalOrder;
    const SchemaNode* setElement = nullptr;
    for (const auto& child : schema.children) {
        if (!child->isXs(u"element"))
            continue;
        if (child->nameAttribute.isEmpty())
            failAtNode(*child, u"declares an element without a name"_s);
        if (globals.contains(child->nameAttribute))
            failAtNode(*child, u"declares the element \""_s + child->nameAttribute + u"\" twice"_s);
        globals.insert(child->nameAttribute, child.get());
        globalOrder.insert(child.get(), globalOrder.size());
        if (child->isDataSet.compare(u"true", Qt::CaseInsensitive) == 0) {
            if (setElement != nullptr)
                failAtNode(*child, u"declares two data sets"_s);
            setElement = child.get();
        }
    }
    if (setElement == nullptr)
        fail(u"its schema does not describe a data set"_s);

    checkSchemaNode(*setElement,
                    NameAttribute | IdAttribute | IsDataSetAttribute | LocaleAttribute |
                        SetOptionAttribute,
                    {u"complexType"});
    DataSet set(decodeXmlName(setElement->nameAttribute));
    if (setElement->locale)
        set.setLocale(*setElement->locale);
    const SchemaNode* type = setElement->child(u"complexType");
    if (type != nullptr)
        checkSchemaNode(*type, IdAttribute, {u"choice", u"sequence"});
    const SchemaNode* choice = type ? type->child(u"choice") : nullptr;
    if (choice == nullptr && type != nullptr)
        choice = type->child(u"sequence");
    if (type != nullptr && type->child(u"choice") != nullptr && type->child(u"sequence") != nullptr)
        failAtNode(*type, u"gives the data set both a choice and a sequence of tables"_s);
    // Every other global element must be a table of the set: one standing apart would be read
    // as a table of its own by the component, or not, in ways not certain.
    QSet<const SchemaNode*> referredOnce;
    if (choice == nullptr) {
        for (const auto& child : schema.children) {
            if (child->isXs(u"element") && child.get() != setElement)
                failAtNode(*child, u"declares the element \""_s + child->nameAttribute +
                                       u"\" outside its data set"_s);
        }
        return set;
    }
    checkSchemaNode(*choice, IdAttribute | MinOccursAttribute | MaxOccursAttribute, {u"element"});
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
        checkSchemaNode(*entry, RefAttribute | MinOccursAttribute | MaxOccursAttribute, {});
        QString ref = *entry->ref;
        ref = ref.mid(ref.indexOf(u':') + 1);
        const SchemaNode* global = globals.value(ref);
        if (global == nullptr || global == setElement)
            failAtNode(*entry, u"refers to the undeclared table \""_s + ref + u'"');
        if (!referredOnce.contains(global)) {
            referredOnce.insert(global);
            referred.push_back(global);
        }
    }
    for (const auto& child : schema.children) {
        if (child->isXs(u"element") && child.get() != setElement &&
            !referredOnce.contains(child.get()))
            failAtNode(*child, u"declares the element \""_s + child->nameAttribute +
                                   u"\" outside its data set"_s);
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
    handler.comment = onComment;
    handler.processingInstruction = onInstruction;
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

DataSet readDataSetXml(std::unique_ptr<QIODevice> device, const QString& sourceName) {
    return readGuarded(sourceName,
                       [&] { return Reader(std::move(device), sourceName, nullptr).read(); });
}

DataSet readDataSetXml(const QString& path) {
    return readFile(path, nullptr);
}

DataSet readDataSetXml(const QString& path, const DataSet& shape) {
    return readFile(path, &shape);
}

} // namespace catalog
