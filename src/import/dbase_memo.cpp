// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_memo.h"

#include "import/dbase_table.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

// The dBASE IV block header is the four marker bytes plus a four-byte length; 0x1A ends or pads a
// text.
constexpr qsizetype kBlockHeader = 8;
constexpr char kEnd = 0x1A;

quint32 littleEndian(const QByteArray& bytes, qsizetype at, int size) {
    // Bytes are taken from the highest position down, each shifted in, so 00 02 at offset 20 read
    // as two bytes give 0x0200, which is 512.
    quint32 value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = value << 8 | static_cast<quint8>(bytes[at + i]);
    return value;
}

QByteArray withoutPadding(QByteArray text) {
    qsizetype length = text.size();
    // Only trailing NUL and 0x1A bytes are cut; any inside the text stay.
    while (length > 0 && (text[length - 1] == '\0' || text[length - 1] == kEnd))
        --length;
    text.truncate(length);
    return text;
}

} // namespace

MemoFile::MemoFile(QByteArray bytes, QString name, bool dBase3)
    : m_bytes(std::move(bytes)), m_name(std::move(name)) {
    // A file shorter than 22 bytes or a stored block size of zero leaves the block size at 512.
    if (!dBase3 && m_bytes.size() >= 22) {
        if (const quint32 size = littleEndian(m_bytes, 20, 2); size > 0)
            m_blockSize = size;
    }
}

QByteArray MemoFile::memo(quint32 block) const {
    // Computed in 64 bits so that a large block number times the block size cannot overflow; block
    // 3 of 512 bytes starts at 1536.
    const qint64 start = qint64(block) * m_blockSize;
    const auto fail = [&](const QString& what) {
        throw TableError(
            u"Cannot read the memo file %1: %2"_s.arg(QDir::toNativeSeparators(m_name), what));
    };
    // The message rounds the block count up: a 1100-byte file holds 3 blocks of 512.
    if (block == 0 || start >= m_bytes.size())
        fail(u"a memo field points to block %1, but the file holds only %2 blocks of %3 bytes."_s
                 .arg(block)
                 .arg((m_bytes.size() + m_blockSize - 1) / m_blockSize)
                 .arg(m_blockSize));
    const qsizetype at = qsizetype(start);
    // A block needs its marker and at least 8 remaining bytes to be read as dBASE IV; anything
    // else is read as dBASE III text, even inside a dBASE IV memo file.
    const bool dBase4Block = m_bytes.size() - at >= kBlockHeader &&
                             m_bytes.mid(at, 4) == QByteArrayView("\xFF\xFF\x08\x00", 4);
    if (dBase4Block) {
        const quint32 length = littleEndian(m_bytes, at + 4, 4);
        // The stored length counts the 8 header bytes, so a value below 8 or one that runs past
        // the file's end is refused; the text is the length minus 8 bytes after the header.
        if (length < kBlockHeader || qint64(length) > m_bytes.size() - at)
            fail(u"the memo at block %1 claims %2 bytes, beyond the end of the file."_s.arg(block)
                     .arg(length));
        return withoutPadding(m_bytes.mid(at + kBlockHeader, length - kBlockHeader));
    }
    // dBASE III: the text runs to its end marker (two 0x1A, or one before padding or the
    // end of the file).
    qsizetype end = at;
    while (end < m_bytes.size()) {
        end = m_bytes.indexOf(kEnd, end);
        if (end < 0) {
            end = m_bytes.size();
            break;
        }
        // The text stops at a 0x1A that is followed by another 0x1A, by a NUL, or by the end of
        // the file. A lone 0x1A followed by anything else is kept as text and the search resumes
        // after it; with no marker at all, the text runs to the end of the file.
        if (end + 1 >= m_bytes.size() || m_bytes[end + 1] == kEnd || m_bytes[end + 1] == '\0')
            break;
        ++end;
    }
    return withoutPadding(m_bytes.mid(at, end - at));
}

} // namespace dbase
