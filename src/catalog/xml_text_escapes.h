// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Characters a strict parser would refuse or change, carried past it.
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
// encoding. Private to the data-set reader.

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>

namespace catalog::detail {

inline constexpr char32_t kMarker = 0x10FFFD; // a private-use character
// The payload: the marker's partner, kPayload + the control character (white space included),
// + 0x20/0x21 for FFFE/FFFF, + 0x22 for a space; these stand for character references. A raw
// CR has codes of its own, since in text it is white space, which a reference never is, and
// in a CDATA section it is content.
inline constexpr char32_t kPayload = 0x10FF00;
inline constexpr int kSpaceReference = 0x22;
inline constexpr int kRawCr = 0x23;
inline constexpr int kRawCrInCdata = 0x24;
inline constexpr int kLastPayload = kRawCrInCdata;
inline constexpr QByteArrayView kMarkerUtf8("\xF4\x8F\xBF\xBD", 4);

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
    // Each takes the bytes from `at` in its state: how many, or -1 when more input must be
    // seen. Plain text skipped on the way moves `at` itself.
    qsizetype step(qsizetype& at, bool last);
    qsizetype content(qsizetype& at, bool last);
    qsizetype cdata(qsizetype& at, bool last);
    qsizetype plainRun(qsizetype at);
    qsizetype plainStep(qsizetype p, qsizetype& tagStart);
    qsizetype plainTag(qsizetype at);
    // The bytes of a special character in text at `at`; -1 when more input must be seen.
    qsizetype special(qsizetype at, bool last, bool inCdata);
    qsizetype reference(qsizetype at, bool last);
    qsizetype markup(qsizetype at, bool last);
    qsizetype tag(qsizetype at);
    qsizetype doctype(qsizetype at, bool last);
    qsizetype subsetMarkup(qsizetype at, qsizetype from, bool last);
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

// Undoes the rewriting in a cell's text, in place; returns the text's new length.
qsizetype unescapeCell(QChar* text, qsizetype length);

// What a text node is made of: white space alone (a raw CR among it), white space with
// references to white-space characters among it, or anything else.
enum class TextKind { Space, SpaceByReference, Content };
TextKind textKind(const QChar* text, qsizetype length);

// Whether `code`, after the marker, stands for white space: a raw CR or a reference to a
// white-space character.
inline bool isCarriedSpace(char32_t code) {
    return code == kPayload + kRawCr || code == kPayload + kSpaceReference ||
           code == kPayload + u'\t' || code == kPayload + u'\n' || code == kPayload + u'\r';
}

} // namespace catalog::detail
