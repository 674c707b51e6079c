// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reader's private parts: where a table's bytes come from and what its header says.

#include "import/dbase_table.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

namespace dbase {

// Refuses the table `source`, saying what is wrong with it.
[[noreturn]] void failTable(const QString& source, const QString& what);

// A table's bytes: the whole file given in memory, or the open file read through a window of
// a few hundred kilobytes, so that a long table is never held whole. The size is the file's
// when it was opened; a file cut short since then gives short reads.
class TableBytes {
public:
    explicit TableBytes(QByteArray bytes) : m_bytes(std::move(bytes)), m_size(m_bytes.size()) {}
    explicit TableBytes(std::unique_ptr<QFile> file)
        : m_file(std::move(file)), m_size(m_file->size()) {}

    qint64 size() const { return m_size; }

    // Copies up to `count` bytes from `offset` on into `to`; returns how many it copied.
    qint64 read(qint64 offset, char* to, qint64 count);
    QByteArray read(qint64 offset, qint64 count);

private:
    static constexpr qint64 kWindow = 256 * 1024;
    QByteArray m_bytes;
    std::unique_ptr<QFile> m_file;
    qint64 m_size = 0;
    QByteArray m_window;
    qint64 m_windowStart = 0;
};

// What the header says, checked against the file's size before anything else reads it.
struct Layout {
    quint8 version = 0;
    quint32 recordCount = 0;
    int headerLength = 0;
    int recordLength = 0;
    quint8 languageDriver = 0;
    QList<Field> fields;
    QList<QByteArray> names; // as stored, decoded once the code page is known
    QList<int> offsets;      // of each field within a record; the deleted flag is byte 0

    // Where record `record` (from 0) begins in the file.
    qint64 recordOffset(qint64 record) const { return headerLength + record * recordLength; }
    // dBASE III memo files take 512-byte blocks whatever their header says.
    bool hasDbase3Memos() const { return version == 0x83; }
};

// The header and field descriptors of `file`; throws TableError naming `source` when they are
// damaged or promise more rows than the file holds.
Layout readLayout(TableBytes& file, const QString& source);

} // namespace dbase
