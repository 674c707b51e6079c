// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_header.h"

#include <QDir>

#include <algorithm>
#include <cstring>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

// Each table opens with a 32-byte fixed header followed by 32-byte field descriptors, so the
// descriptors start at offset 32; a 0x0D byte where a descriptor would begin ends the list.
constexpr qsizetype kHeaderSize = 32;
constexpr qsizetype kDescriptorSize = 32;
constexpr char kHeaderEnd = 0x0D;

// The cast through quint8 keeps bytes above 0x7F from turning negative, so 0x83 gives 131 rather
// than -125; callers keep `at` inside `bytes`.
quint32 byteAt(const QByteArray& bytes, qsizetype at) {
    return static_cast<quint8>(bytes[at]);
}
// Little-endian: the bytes 0x10 0x02 at `at` give 0x0210, which is 528.
quint32 le16(const QByteArray& bytes, qsizetype at) {
    return byteAt(bytes, at) | byteAt(bytes, at + 1) << 8;
}
// Built from two le16 reads, the low half first.
quint32 le32(const QByteArray& bytes, qsizetype at) {
    return le16(bytes, at) | le16(bytes, at + 2) << 16;
}

// The 32 bytes that open every table, whose version byte must say dBASE III or IV.
Layout readFixedHeader(TableBytes& file, const QString& source) {
    // The size is taken before anything is read, so a short file is refused with its actual
    // length.
    const qint64 size = file.size();
    if (size < kHeaderSize)
        failTable(source, u"the file is too short for a dBASE header (%1 bytes)."_s.arg(size));
    const QByteArray bytes = file.read(0, kHeaderSize);
    if (bytes.size() < kHeaderSize)
        failTable(source, u"its header cannot be read."_s);
    const quint32 version = byteAt(bytes, 0);
    // Only the low three bits are compared, so 0x03 and 0x83 (a table with memos) both pass; a low
    // value of 4 is named dBASE 7 in the message.
    if ((version & 0x07) != 3) {
        const QString kind = (version & 0x07) == 4 ? u"a dBASE 7 table"_s : u"not a dBASE table"_s;
        failTable(
            source,
            u"it is %1 (version byte 0x%2); only dBASE III and IV tables can be read."_s.arg(kind)
                .arg(version, 2, 16, QChar(u'0')));
    }
    Layout layout;
    layout.version = quint8(version);
    // The record count is at offset 4, the header length at 8, the record length at 10 and the
    // language driver at 29.
    layout.recordCount = le32(bytes, 4);
    layout.headerLength = static_cast<int>(le16(bytes, 8));
    layout.recordLength = static_cast<int>(le16(bytes, 10));
    layout.languageDriver = static_cast<quint8>(byteAt(bytes, 29));
    // Keeping the header length within the file means a failure to read the whole header later
    // cannot come from a header that overstates its length; the rows are checked in readLayout.
    if (layout.headerLength > size)
        failTable(source, u"its header claims %1 bytes, but the file holds only %2."_s
                              .arg(layout.headerLength)
                              .arg(size));
    return layout;
}

// Field descriptors run up to the terminator or to the end of the header.
void readFields(const QByteArray& header, Layout& layout, const QString& source) {
    // Byte 0 of each record is the deleted flag, so the first field starts at 1 and each later one
    // at the sum of the earlier widths plus 1: widths 10 and 8 give offsets 1 and 11, leaving
    // offset at 19.
    int offset = 1;
    // Only whole descriptors are read, and the 0x0D terminator is looked for only where a
    // descriptor would begin.
    for (qsizetype at = kHeaderSize; at + kDescriptorSize <= layout.headerLength;
         at += kDescriptorSize) {
        if (header[at] == kHeaderEnd)
            break;
        Field field;
        // A name takes 11 bytes and ends at its first NUL; with no NUL, all 11 are kept.
        QByteArray name = header.mid(at, 11);
        if (const qsizetype end = name.indexOf('\0'); end >= 0)
            name.truncate(end);
        field.name = QString::fromLatin1(name);
        field.type = header[at + 11];
        field.width = static_cast<int>(byteAt(header, at + 16));
        field.decimals = static_cast<int>(byteAt(header, at + 17));
        if (field.width == 0)
            failTable(
                source,
                u"field %1 (%2) has no width."_s.arg(layout.fields.size() + 1).arg(field.name));
        layout.offsets.append(offset);
        offset += field.width;
        layout.fields.append(field);
        // The raw bytes are kept because the code page is chosen only after the layout has been
        // read.
        layout.names.append(name);
    }
    if (layout.fields.isEmpty())
        failTable(source, u"its header describes no fields."_s);
    // A record may be longer than its fields need, but not shorter: widths 10 and 8 need 19 bytes,
    // so a record length of 18 fails.
    if (offset > layout.recordLength)
        failTable(
            source,
            u"its fields take %1 bytes, but its records are only %2 bytes long."_s.arg(offset).arg(
                layout.recordLength));
}

} // namespace

void failTable(const QString& source, const QString& what) {
    // The path is shown with the platform's separators, and the function returns only by throwing.
    throw TableError(u"Cannot read the table %1: %2"_s.arg(QDir::toNativeSeparators(source), what));
}

qint64 TableBytes::read(qint64 offset, char* to, qint64 count) {
    // The count is clamped to what lies between `offset` and the size at open time; an offset at
    // or past the end copies nothing.
    count = std::max<qint64>(0, std::min(count, m_size - offset));
    if (!m_file) {
        std::memcpy(to, m_bytes.constData() + offset, size_t(count));
        return count;
    }
    // The window is refilled only when the requested range is not wholly inside it. Because the
    // refill starts at `offset` and holds at least kWindow bytes, a table with 100-byte records
    // serves about 2600 records per file read.
    if (offset < m_windowStart || offset + count > m_windowStart + m_window.size()) {
        m_window.resize(std::max(count, kWindow));
        m_windowStart = offset;
        // A failed seek counts as -1 and a short read shrinks the window, so a file cut short
        // since it was opened leaves less in the window than was asked for.
        const qint64 got =
            m_file->seek(offset) ? m_file->read(m_window.data(), m_window.size()) : -1;
        m_window.resize(std::max<qint64>(0, got));
    }
    // The count is clamped again to what the window holds; readRecord turns the resulting short
    // count into an error.
    count = std::max<qint64>(0, std::min(count, m_windowStart + m_window.size() - offset));
    std::memcpy(to, m_window.constData() + (offset - m_windowStart), size_t(count));
    return count;
}

QByteArray TableBytes::read(qint64 offset, qint64 count) {
    // The buffer is truncated to what was actually copied, so callers detect a short read by
    // checking its size.
    QByteArray bytes(count, Qt::Uninitialized);
    bytes.truncate(read(offset, bytes.data(), count));
    return bytes;
}

Layout readLayout(TableBytes& file, const QString& source) {
    Layout layout = readFixedHeader(file, source);
    const QByteArray header = file.read(0, layout.headerLength);
    if (header.size() < layout.headerLength)
        failTable(source, u"its header cannot be read."_s);
    readFields(header, layout, source);
    const qint64 size = file.size();
    // recordOffset(recordCount) is where the last record ends. With a 97-byte header and 10
    // records of 19 bytes that is 287, so a 250-byte file fails, reporting (250-97)/19 = 8 rows.
    // readFields keeps recordLength at 2 or more, so the division is safe.
    if (layout.recordOffset(layout.recordCount) > size)
        failTable(source,
                  u"its header promises %1 rows of %2 bytes, but the file ends after %3 of them."_s
                      .arg(layout.recordCount)
                      .arg(layout.recordLength)
                      .arg((size - layout.headerLength) / layout.recordLength));
    return layout;
}

} // namespace dbase
