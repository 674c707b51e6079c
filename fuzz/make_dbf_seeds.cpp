// SPDX-License-Identifier: GPL-3.0-or-later
// Writes small dBASE tables as the starting corpus of dbase_table_fuzz:
// make_dbf_seeds FOLDER
//
// Good tables of every field type and of single- and double-byte code pages, tables whose
// field descriptors are damaged in the ways a reader must survive, and tables with memo
// files of both layouts, whole and damaged (the memo after the marker "<<memo>>").

#include "dbase_writer.h"

#include <QDir>

#include <functional>

using namespace testdbf;
using namespace Qt::StringLiterals;

namespace {

// The bytes are taken by value, so each edit damages its own copy and good stays whole for the
// next seed.
QByteArray edited(QByteArray bytes, const std::function<void(QByteArray&)>& edit) {
    edit(bytes);
    return bytes;
}

} // namespace

int main(int argc, char** argv) {
    // A wrong argument count ends with 2 and prints no usage line.
    if (argc != 2)
        return 2;
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    // The second row gives only two values and the third a non-ASCII title and an all-zero date;
    // the last two numbers are passed as they stand.
    TableLayout v1{version1Fields(),
                   {{{"1", "Heat", "Crime", "Al Pacino", "", "Michael Mann", "R", "1995", "170",
                      "Video World", "20040315", "T"}},
                    {{"2", "Ran"}, true},
                    {{"3", "\xC1\xF0\xE0\xF2", "", "", "", "", "", "", "", "", "00000000", "?"}}},
                   0x8B,
                   0xC9};
    // One field for each of the types C, N, F, D, L and M; the single row gives values for the
    // first five fields only.
    TableLayout types{{{"C", 'C', 5},
                       {"N", 'N', 6, 2},
                       {"F", 'F', 8, 3},
                       {"D", 'D', 8},
                       {"L", 'L', 1},
                       {"M", 'M', 10}},
                      {{{"ab", "1.25", "-0.5", "19991231", "F"}}},
                      0x03,
                      0x65};
    TableLayout japanese{{{"T", 'C', 7}}, {{{"\x93\xFA\x96\x7B\x95\x5C\x93"}}}, 0x03, 0x7B};
    // The table every damaged-descriptor seed starts from.
    const QByteArray good = dbaseTable(types);

    QList<QByteArray> blocks3, blocks4;
    // memoFile also fills the list it is given with one entry per memo; these become the NOTE
    // values of the rows, and row c of memos3 gets no memo.
    const QByteArray memo3 = memoFile({{"First memo", QByteArray(700, 'm')}}, &blocks3);
    const QByteArray memo4 =
        memoFile({{"First memo", "\xC1\xF0\xE0\xF2", QByteArray(700, 'm')}, true, 64}, &blocks4);
    TableLayout memos3{{{"NAME", 'C', 4}, {"NOTE", 'M', 10}},
                       {{{"a", blocks3[0]}}, {{"b", blocks3[1]}}, {{"c"}}},
                       0x83,
                       0x00};
    TableLayout memos4{{{"NAME", 'C', 4}, {"NOTE", 'M', 10}},
                       {{{"a", blocks4[0]}}, {{"b", blocks4[1]}}, {{"c", blocks4[2]}}},
                       0x8B,
                       0xC9};
    // The marker ends the table part; the fuzzer takes the bytes after it as the memo file, so the
    // memo bytes are appended after it below.
    const QByteArray table3 = dbaseTable(memos3) + "<<memo>>";
    const QByteArray table4 = dbaseTable(memos4) + "<<memo>>";

    // The offsets follow the dBASE header: it is 32 bytes, then one 32-byte descriptor per field
    // holding the name in bytes 0 to 10, the type at 11 and the width at 16. With good's six
    // fields the terminator sits at 32 + 6 × 32 = 224 = 32 × 7. Byte 8 is the low byte of the
    // header length, byte 10 that of the record length, and byte 6 lies in the record count.
    const QList<std::pair<QString, QByteArray>> seeds = {
        {u"version1"_s, dbaseTable(v1)},
        {u"types"_s, good},
        {u"empty"_s, dbaseTable({{{"A", 'C', 1}}, {}})},
        {u"japanese"_s, dbaseTable(japanese)},
        // Damaged field descriptors.
        {u"zero-width"_s, edited(good, [](QByteArray& b) { b[32 + 16] = 0; })},
        {u"wide-field"_s, edited(good, [](QByteArray& b) { b[32 + 16] = char(0xFF); })},
        {u"unnamed"_s, edited(good, [](QByteArray& b) { b.replace(32, 11, QByteArray(11, 'X')); })},
        {u"odd-type"_s, edited(good, [](QByteArray& b) { b[32 + 11] = '@'; })},
        {u"no-terminator"_s, edited(good, [](QByteArray& b) { b[32 * 7] = 'Z'; })},
        {u"header-too-long"_s, edited(good, [](QByteArray& b) { b[8] = char(b[8] + 32); })},
        {u"header-too-short"_s, edited(good, [](QByteArray& b) { b[8] = 40; })},
        {u"record-too-short"_s, edited(good, [](QByteArray& b) { b[10] = 3; })},
        {u"many-rows"_s, edited(good, [](QByteArray& b) { b[6] = 0x70; })},
        // Memo files, whole and damaged.
        {u"memo3"_s, table3 + memo3},
        {u"memo4"_s, table4 + memo4},
        {u"memo3-cut"_s, table3 + memo3.left(600)},
        {u"memo4-cut"_s, table4 + memo4.left(100)},
        {u"memo4-length"_s, table4 + edited(memo4, [](QByteArray& b) { b[64 + 7] = 0x7F; })},
        {u"memo4-block-size"_s, table4 + edited(memo4, [](QByteArray& b) { b[20] = 1; })},
        {u"memo-missing"_s, dbaseTable(memos4)},
    };
    // Each seed is written as NAME.dbf; the first file that cannot be written ends the run with 1,
    // and files already written stay.
    for (const auto& [name, bytes] : seeds) {
        if (!writeFile(dir.filePath(name + u".dbf"_s), bytes))
            return 1;
    }
    return 0;
}
