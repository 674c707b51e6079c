// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Writes small dBASE III/IV tables in memory, for tests and benchmarks that need a table of
// exactly their own shape: chosen version and language-driver bytes, deleted rows, raw
// cell bytes in any code page.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>

namespace testdbf {

struct FieldLayout {
    QByteArray name;
    char type = 'C';
    int width = 10;
    int decimals = 0;
};

struct RowCells {
    QList<QByteArray> cells; // raw bytes; missing cells are blank
    bool deleted = false;
};

struct TableLayout {
    QList<FieldLayout> fields;
    QList<RowCells> rows;
    quint8 version = 0x03;
    quint8 languageDriver = 0x00;
};

inline void putLe(QByteArray& bytes, qsizetype at, quint32 value, int size) {
    for (int i = 0; i < size; ++i)
        bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Numbers are right-aligned as dBASE stores them, everything else left-aligned.
inline QByteArray padded(const QByteArray& cell, const FieldLayout& field) {
    const QByteArray text = cell.left(field.width);
    const QByteArray fill(field.width - text.size(), ' ');
    return field.type == 'N' || field.type == 'F' ? fill + text : text + fill;
}

inline QByteArray dbaseTable(const TableLayout& layout) {
    int recordLength = 1;
    for (const FieldLayout& field : layout.fields)
        recordLength += field.width;
    const int headerLength = 32 + 32 * int(layout.fields.size()) + 1;
    QByteArray bytes(headerLength, '\0');
    bytes[0] = static_cast<char>(layout.version);
    bytes[1] = 99; // last update 1999-12-31
    bytes[2] = 12;
    bytes[3] = 31;
    putLe(bytes, 4, quint32(layout.rows.size()), 4);
    putLe(bytes, 8, quint32(headerLength), 2);
    putLe(bytes, 10, quint32(recordLength), 2);
    bytes[29] = static_cast<char>(layout.languageDriver);
    for (qsizetype i = 0; i < layout.fields.size(); ++i) {
        const FieldLayout& field = layout.fields[i];
        const qsizetype at = 32 + 32 * i;
        bytes.replace(at, field.name.left(10).size(), field.name.left(10));
        bytes[at + 11] = field.type;
        bytes[at + 16] = static_cast<char>(field.width);
        bytes[at + 17] = static_cast<char>(field.decimals);
    }
    bytes[headerLength - 1] = 0x0D;
    bytes.reserve(headerLength + recordLength * layout.rows.size() + 1);
    for (const RowCells& row : layout.rows) {
        bytes.append(row.deleted ? '*' : ' ');
        for (qsizetype i = 0; i < layout.fields.size(); ++i)
            bytes.append(
                padded(i < row.cells.size() ? row.cells[i] : QByteArray(), layout.fields[i]));
    }
    bytes.append('\x1A');
    return bytes;
}

// The fields of the earlier version's dvd table: ID, title, genre, star, notes, director,
// rating, year, length, store, purchase date, and one more that the import does not read.
inline QList<FieldLayout> version1Fields() {
    return {{"ID", 'N', 6},     {"TITLE", 'C', 40},    {"GENRE", 'C', 20},    {"STAR", 'C', 30},
            {"NOTES", 'C', 20}, {"DIRECTOR", 'C', 30}, {"RATING", 'C', 5},    {"YEAR", 'N', 4},
            {"LENGTH", 'N', 4}, {"STORE", 'C', 20},    {"PURCHASED", 'D', 8}, {"OWNED", 'L', 1}};
}

// A memo file holding `memos` one after the other from block 1, in the dBASE III layout
// (512-byte blocks, each text ended by 0x1A 0x1A) or the dBASE IV one (the block size at
// offset 20, each text behind FF FF 08 00 and a length that counts those eight bytes).
// `blocks` receives each memo's first block, as the table's memo field gives it.
struct MemoLayout {
    QList<QByteArray> memos;
    bool dBase4 = false;
    int blockSize = 512;
};

inline QByteArray memoFile(const MemoLayout& layout, QList<QByteArray>* blocks = nullptr) {
    const int blockSize = layout.dBase4 ? layout.blockSize : 512;
    QByteArray bytes(blockSize, '\0');
    if (layout.dBase4)
        putLe(bytes, 20, quint32(blockSize), 2);
    for (const QByteArray& memo : layout.memos) {
        if (blocks)
            blocks->append(QByteArray::number(bytes.size() / blockSize).rightJustified(10, ' '));
        if (layout.dBase4) {
            QByteArray head(8, '\0');
            head[0] = head[1] = char(0xFF);
            head[2] = 0x08;
            putLe(head, 4, quint32(memo.size() + 8), 4);
            bytes.append(head + memo);
        } else {
            bytes.append(memo + "\x1A\x1A");
        }
        bytes.append(QByteArray((blockSize - bytes.size() % blockSize) % blockSize, '\0'));
    }
    putLe(bytes, 0, quint32(bytes.size() / blockSize), 4); // the next free block
    return bytes;
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace testdbf
