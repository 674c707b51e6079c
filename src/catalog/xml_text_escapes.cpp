// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/xml_text_escapes.h"

#include <QStringView>

#include <algorithm>
#include <bit>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace catalog::detail {

namespace {

const QByteArray kDoubleMarkerUtf8("\xF4\x8F\xBF\xBD\xF4\x8F\xBF\xBD", 8);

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

// The first of the bytes `stops` in `in` from `at` on, or the end of `in`. Most of a file is
// plain text and names that need no rewriting: it is passed sixteen bytes at a time.
#if defined(__SSE2__)
// Which of the sixteen bytes from `data` are one of `stops`, one bit each.
template <char... Stops> unsigned stopMask(const char* data) {
    const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data));
    __m128i found = _mm_setzero_si128();
    ((found = _mm_or_si128(found, _mm_cmpeq_epi8(chunk, _mm_set1_epi8(Stops)))), ...);
    return static_cast<unsigned>(_mm_movemask_epi8(found));
}
#endif

template <char... Stops> qsizetype firstOf(QByteArrayView in, qsizetype at) {
    const char* data = in.data();
    const qsizetype n = in.size();
#if defined(__SSE2__)
    for (; at + 16 <= n; at += 16) {
        if (const unsigned mask = stopMask<Stops...>(data + at); mask != 0)
            return at + std::countr_zero(mask);
    }
#endif
    while (at < n && ((data[at] != Stops) && ...))
        ++at;
    return at;
}

} // namespace

TextRewriter::Fed TextRewriter::feed(QByteArrayView in, bool last, QByteArray& out) {
    m_in = in;
    m_out = &out;
    m_flushed = 0;
    m_spliced = false;
    qsizetype at = 0;
    while (at < in.size()) {
        const qsizetype used = step(at, last);
        if (used < 0)
            break;
        at += used;
    }
    if (m_spliced)
        out.append(in.sliced(m_flushed, at - m_flushed));
    return {at, m_spliced};
}

qsizetype TextRewriter::step(qsizetype& at, bool last) {
    switch (m_state) {
    case State::Content:
        return content(at, last);
    case State::Tag:
        return tag(at);
    case State::Comment:
        return until(at, last, "-->");
    case State::Doctype:
    case State::Subset:
    case State::SubsetDeclaration:
        return doctype(at, last);
    case State::Instruction:
        return until(at, last, "?>");
    case State::Cdata:
        return cdata(at, last);
    }
    return -1;
}

qsizetype TextRewriter::content(qsizetype& at, bool last) {
    const qsizetype n = m_in.size();
    for (;;) {
        if (m_depth > 0)
            at = plainRun(at);
        // Outside the document element only markup matters.
        at = m_depth > 0 ? firstOf<'<', '\r', '&', '\xF4'>(m_in, at) : firstOf<'<'>(m_in, at);
        if (at == n)
            return 0;
        if (m_in[at] != '<')
            return special(at, last, false);
        const qsizetype end = plainTag(at);
        if (end < 0)
            return markup(at, last);
        at = end;
    }
}

// One byte plainRun must look at, at `p`, inside the tag from `tagStart` or in text (-1):
// where the run stops, or -1 to go on.
Q_ALWAYS_INLINE qsizetype TextRewriter::plainStep(qsizetype p, qsizetype& tagStart) {
    const char* data = m_in.data();
    const char c = data[p];
    if (tagStart < 0) {
        if (c == '<') {
            if (p + 1 == m_in.size() || data[p + 1] == '?' || data[p + 1] == '!')
                return p;
            tagStart = p;
            return -1;
        }
        // Quotes and '>' in text mean nothing.
        return c == '\r' || c == '&' || c == '\xF4' ? p : -1;
    }
    if (c == '"' || c == '\'')
        return tagStart;
    if (c != '>')
        return -1;
    const bool endTag = data[tagStart + 1] == '/';
    tagStart = -1;
    if (endTag)
        return --m_depth == 0 ? p + 1 : -1;
    if (data[p - 1] != '/')
        ++m_depth;
    return -1;
}

// Inside the document element, most of a file is text without a special character and plain
// tags (see plainTag) one after the other. They are passed here sixteen bytes at a time, each
// block looked at once for every byte that may matter, with the elements counted on the way.
// Where it stops, in text: before a special character, markup other than a plain tag, the
// end of the document element, or the last bytes of the block, which content() takes on.
qsizetype TextRewriter::plainRun(qsizetype at) {
#if defined(__SSE2__)
    const char* data = m_in.data();
    const qsizetype n = m_in.size();
    qsizetype tagStart = -1; // the '<' of the tag being passed, or -1 in text
    for (; at + 16 <= n; at += 16) {
        for (auto mask = stopMask<'<', '>', '"', '\'', '\r', '&', '\xF4'>(data + at); mask != 0;
             mask &= mask - 1) {
            if (const qsizetype stop = plainStep(at + std::countr_zero(mask), tagStart); stop >= 0)
                return stop;
        }
    }
    return tagStart >= 0 ? tagStart : at;
#else
    return at;
#endif
}

// Most markup is a start or end tag without quotes, whole in the block: it is passed here at
// once, without going through the states. Where it ends, or -1 for any other markup.
qsizetype TextRewriter::plainTag(qsizetype at) {
    const qsizetype n = m_in.size();
    if (n - at < 2 || m_in[at + 1] == '?' || m_in[at + 1] == '!')
        return -1;
    const qsizetype close = firstOf<'>', '"', '\''>(m_in, at + 1);
    if (close == n || m_in[close] != '>')
        return -1;
    if (m_in[at + 1] == '/')
        --m_depth;
    else if (m_in[close - 1] != '/')
        ++m_depth;
    return close + 1;
}

qsizetype TextRewriter::cdata(qsizetype& at, bool last) {
    const qsizetype n = m_in.size();
    at = firstOf<']', '\r', '\xF4'>(m_in, at);
    if (at == n)
        return 0;
    if (m_in[at] != ']')
        return special(at, last, true);
    if (n - at < 3 && !last)
        return -1;
    if (m_in.sliced(at).startsWith("]]>")) {
        m_state = State::Content;
        return 3;
    }
    return 1;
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
    const qsizetype n = m_in.size();
    while (at < n) {
        if (m_quote != 0) {
            const qsizetype close = m_in.indexOf(m_quote, at);
            at = close < 0 ? n : close + 1;
            m_quote = close < 0 ? m_quote : 0;
            continue;
        }
        at = firstOf<'"', '\'', '>'>(m_in, at);
        if (at == n)
            break;
        const char c = m_in[at++];
        if (c != '>') {
            m_quote = c;
            continue;
        }
        // The byte before the '>' may have come in the block before.
        if (m_endTag)
            --m_depth;
        else if ((at - 2 >= from ? m_in[at - 2] : m_previous) != '/')
            ++m_depth;
        m_state = State::Content;
        return at - from;
    }
    if (at > from)
        m_previous = m_in[at - 1];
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
        } else if (m_state == State::Subset) {
            if (c == '<')
                return subsetMarkup(at, from, last);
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

// A '<' at `at` inside the internal subset, reached from `from`: a comment, a processing
// instruction or a declaration begins.
qsizetype TextRewriter::subsetMarkup(qsizetype at, qsizetype from, bool last) {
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
    return at + 1 - from;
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

} // namespace catalog::detail
