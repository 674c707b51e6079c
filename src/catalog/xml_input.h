// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The bytes the data-set reader's parser reads: the file as it streams in, decoded to UTF-8
// and rewritten so that nothing is lost in parsing. Private to the data-set reader; it needs
// no parser, so it is tested on its own.

#include "catalog/xml_text_escapes.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QIODevice>
#include <QString>
#include <QStringDecoder>

#include <memory>
#include <optional>

namespace catalog::detail {

// What the parser reads: the source's bytes decoded to UTF-8 where needed and rewritten, a
// block at a time, so that the file is never held whole. A failure of the source is kept
// for the reader to report, since the parser sees only an early end.
class XmlInput {
public:
    // How much of the file is read and rewritten at a time.
    static const qint64 kDefaultBlockBytes;

    explicit XmlInput(std::unique_ptr<QIODevice> source, qint64 blockBytes = kDefaultBlockBytes)
        : m_source(std::move(source)), m_blockBytes(blockBytes) {}

    // Copies the next bytes for the parser to `data`: how many, 0 at the end, -1 on failure.
    qint64 read(char* data, qint64 maxSize);
    bool marked() const { return m_rewriter.marked(); }
    // Why the input stopped early, or "".
    const QString& failure() const { return m_failure; }
    bool outOfMemory() const { return m_outOfMemory; }
    // Whether all of the source has been read and handed on.
    bool exhausted() const { return m_done && m_ready.isEmpty(); }

private:
    void refill();
    bool start(bool last);
    bool decoding() const { return m_decoder || m_utf16 != Utf16::No; }
    QByteArray decode(QByteArrayView block, bool last);
    QString decodeUtf16(QByteArrayView block, bool last);
    void checkCharacters(QStringView text);

    std::unique_ptr<QIODevice> m_source;
    qint64 m_blockBytes;
    bool m_started = false;
    bool m_done = false;
    std::optional<QStringDecoder> m_decoder;
    enum class Utf16 { No, LittleEndian, BigEndian } m_utf16 = Utf16::No;
    QByteArray m_oddByte; // of a UTF-16 unit split between two blocks
    bool m_started16 = false;
    qint64 m_line = 1; // where the decoded text has come to, for messages
    qint64 m_column = 0;
    QString m_held;   // a high surrogate that ended the last block, waiting for its pair
    QByteArray m_raw; // a block as read, before it is decoded
    // The input as UTF-8: what the rewriter left of the last block, then the next block.
    QByteArray m_buffer;
    qsizetype m_taken = 0; // the bytes of `m_buffer` the rewriter has taken
    QByteArray m_rewritten;
    QByteArrayView m_ready; // what the parser has yet to take: in `m_buffer` or `m_rewritten`
    TextRewriter m_rewriter;
    QString m_failure;
    bool m_outOfMemory = false;
};

} // namespace catalog::detail
