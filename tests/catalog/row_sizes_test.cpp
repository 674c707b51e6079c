// SPDX-License-Identifier: GPL-3.0-or-later
// Rows of every length read and write back unchanged. The row store, the reader and the writer
// each change how they hold text at a few sizes: the builder's slabs (16 KiB first, doubling),
// the largest block a slab takes (128 KiB), the size from which a row keeps its own buffer
// (65,536 characters), the writer's pieces (131,072 characters) and the reader's blocks
// (1 MiB of file). Each case is a row just below, at and just above one of those, read from a
// real file as the first row and after 100 short ones, in one cell and spread over many.

#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"
#include "test_support.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kColumns = 70;

// One table "T" of kColumns columns: `shortRows` rows of a few characters, then one row of
// `chars` characters of plain text, in column 0 alone or spread over every column.
DataSet withLongRow(qsizetype chars, int shortRows, bool spread) {
    DataSet set(u"Sizes"_s);
    DataTable& table = set.addTable(u"T"_s);
    for (qsizetype c = 0; c < kColumns; ++c)
        table.addColumn(u"C"_s + QString::number(c));
    for (int r = 0; r < shortRows; ++r) {
        DataRow row = table.newRow();
        row.setText(0, QString(u"row "_s + QString::number(r)));
        row.setText(1, u"ü"_s);
        table.appendRow(row);
    }
    QString text(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i)
        text[i] = QChar(u'a' + char16_t(i % 26));
    DataRow row = table.newRow();
    const qsizetype cells = spread ? kColumns : 1;
    for (qsizetype c = 0, from = 0; c < cells; ++c) {
        const qsizetype to = chars * (c + 1) / cells;
        row.setText(c, text.mid(from, to - from));
        from = to;
    }
    table.appendRow(row);
    // A short row after the long one lands in whatever slab the long one left.
    DataRow last = table.newRow();
    last.setText(kColumns - 1, u"after"_s);
    table.appendRow(last);
    return set;
}

} // namespace

TEST(RowSizes, RowsAroundEverySizeStepReadAndWriteBackUnchanged) {
    // In characters of the row's text (UTF-16 units in memory, bytes in the file).
    const qsizetype steps[] = {
        8 << 10,   // the first slab, 16 KiB
        16 << 10,  // the second slab
        32 << 10,  // the third slab
        64 << 10,  // the largest block a slab takes, 128 KiB; also where a row keeps its buffer
        128 << 10, // the writer's piece
        1 << 20,   // the reader's block
    };
    // A block holds its slots and a header before the text, so the exact edge lies a little
    // below each step: the offsets reach past that overhead on both sides.
    const qsizetype offsets[] = {-200, -72, -40, -24, -16, -8, -1, 0, 1, 8, 64};
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(u"sizes.dvd"_s);
    for (const qsizetype step : steps) {
        for (const qsizetype offset : offsets) {
            for (const int shortRows : {0, 100}) {
                for (const bool spread : {false, true}) {
                    const qsizetype chars = step + offset;
                    SCOPED_TRACE(std::to_string(chars) + " characters after " +
                                 std::to_string(shortRows) + " rows" +
                                 (spread ? ", spread" : ", one cell"));
                    const DataSet expected = withLongRow(chars, shortRows, spread);
                    const QByteArray bytes = dataSetXmlBytes(expected);
                    ASSERT_TRUE(test_support::writeFile(path, bytes));
                    const DataSet read = readDataSetXml(path);
                    EXPECT_TRUE(dumpDataSet(read) == dumpDataSet(expected));
                    EXPECT_TRUE(dataSetXmlBytes(read) == bytes);
                }
            }
        }
    }
}
