// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The memo file beside a dBASE table (dvd.dbt for dvd.dbf): memo fields store only the
// number of the block where their text begins.
//
// dBASE III files use blocks of 512 bytes and end a text with 0x1A 0x1A. dBASE IV files take
// their block size from the file's header (offset 20), and each text's first block begins
// with FF FF 08 00 and a four-byte length that counts those eight bytes. Trailing NUL and
// 0x1A bytes are padding, not text.

#include <QByteArray>
#include <QString>

namespace dbase {

class MemoFile {
public:
    // `name` names the file in messages; `dBase3` takes 512-byte blocks whatever the header
    // says (the table's version byte tells which program wrote it).
    MemoFile(QByteArray bytes, QString name, bool dBase3);

    // The bytes of the memo that begins at `block` (block 0 is the header). Throws
    // TableError naming the file when the block lies outside it or its length is damaged.
    QByteArray memo(quint32 block) const;
    const QString& name() const { return m_name; }

private:
    QByteArray m_bytes;
    QString m_name;
    qint64 m_blockSize = 512;
};

} // namespace dbase
