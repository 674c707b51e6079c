// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/xml_input.h"

#include <algorithm>
#include <cstring>
#include <utility>

using namespace Qt::StringLiterals;

// The fuzz build makes blocks tiny, so that every path across a block's end is reached by
// small inputs.
#ifndef READER_BLOCK_BYTES
#define READER_BLOCK_BYTES (1 << 20)
#endif

namespace catalog::detail {

const qint64 XmlInput::kDefaultBlockBytes = READER_BLOCK_BYTES;

namespace {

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

} // namespace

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

// Learns the encoding from the first block and gives the parser that block as UTF-8;
// false if the encoding cannot be read.
bool XmlInput::start(bool last) {
    m_started = true;
    const QString encoding = detectEncoding(m_buffer);
    if (encoding == u"UTF-16LE"_s || encoding == u"UTF-16BE"_s) {
        m_utf16 = encoding.endsWith(u"LE"_s) ? Utf16::LittleEndian : Utf16::BigEndian;
    } else if (!encoding.isEmpty()) {
        m_decoder.emplace(encoding.toLatin1().constData());
        if (!m_decoder->isValid()) {
            m_failure =
                u"it is in the encoding \""_s + encoding + u"\", which this program cannot read"_s;
            m_done = true;
            return false;
        }
    }
    if (decoding())
        m_buffer = decode(m_buffer, last);
    // Whatever the declaration names, what the parser is given is UTF-8.
    declareUtf8(m_buffer);
    return true;
}

// Reads the next block into `m_buffer` behind the bytes the rewriter left over, which move to
// its front: the buffer is the same from block to block, so that no block costs an allocation
// or a copy. A block to decode is read on its own first.
void XmlInput::refill() {
    const qsizetype tail = m_buffer.size() - m_taken;
    if (m_taken > 0 && tail > 0)
        std::memmove(m_buffer.data(), m_buffer.constData() + m_taken, std::size_t(tail));
    m_buffer.resize(tail);
    m_taken = 0;
    QByteArray& target = m_started && decoding() ? m_raw : m_buffer;
    const qsizetype from = target.size();
    // No more than the source holds, so that a small file costs no large buffer.
    const qint64 want = std::clamp<qint64>(m_source->bytesAvailable(), 1, m_blockBytes);
    target.resize(from + want);
    const qint64 got = m_source->read(target.data() + from, want);
    if (got < 0 || (got == 0 && !m_source->atEnd())) {
        m_failure = m_source->errorString().isEmpty() ? u"the file could not be read"_s
                                                      : m_source->errorString();
        m_done = true;
        return;
    }
    target.resize(from + got);
    const bool last = got < m_blockBytes && m_source->atEnd();
    if (!m_started) {
        if (!start(last))
            return;
    } else if (decoding()) {
        m_buffer.append(decode(m_raw, last));
        m_raw.resize(0);
    }
    if (!m_failure.isEmpty()) {
        m_done = true;
        return;
    }
    const TextRewriter::Fed fed = m_rewriter.feed(m_buffer, last, m_rewritten);
    m_ready =
        fed.rewritten ? QByteArrayView(m_rewritten) : QByteArrayView(m_buffer).first(fed.used);
    m_taken = fed.used;
    m_done = last;
}

} // namespace catalog::detail
