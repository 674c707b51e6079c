#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the data-set XML fuzz target with clang and runs it: fuzz/run.sh [SECONDS]
# Needs clang and libclang-rt-14-dev. Findings land in fuzz/artifacts/. The reader is built
# with blocks of 61 bytes (FUZZ_READER_BLOCK_BYTES), so small inputs cross many blocks.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-600}
CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dataset_xml_fuzz
mkdir -p corpus artifacts
cp -n ../tests/fixtures/dataset/*.xml corpus/ 2>/dev/null || true
# A seed nested past the schema reader's depth limit; max_len leaves room for such nesting.
if [ ! -e corpus/deep-schema.xml ]; then
    {
        sed -n '1,/<xs:schema/p' ../tests/fixtures/dataset/empty_table.xml
        for _ in $(seq 300); do printf '<xs:group>'; done
        for _ in $(seq 300); do printf '</xs:group>'; done
        sed -n '/<\/xs:schema>/,$p' ../tests/fixtures/dataset/empty_table.xml
    } >corpus/deep-schema.xml
fi
# The same file in UTF-16, for the decoding that comes before the pre-pass.
[ -e corpus/utf16.xml ] || iconv -f UTF-8 -t UTF-16 ../tests/fixtures/dataset/tricky_values.xml \
    >corpus/utf16.xml
# Runs of four-byte characters, in UTF-8 and in UTF-16 both ways, with CRLF and references
# among them: with the fuzz build's tiny blocks, every split of a character, of a surrogate
# pair and of an escape is reached.
if [ ! -e corpus/four-byte-utf8.xml ]; then
    runs=$(printf '\xF0\x9F\x98\x80\xF0\x90\x8D\x88%.0s' $(seq 24))
    sed "0,/<V>/s//<V>$runs\r\n\&#x1;$runs/" ../tests/fixtures/dataset/tricky_values.xml \
        >corpus/four-byte-utf8.xml
    { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE corpus/four-byte-utf8.xml; } \
        >corpus/four-byte-utf16le.xml
    { printf '\xFE\xFF'; iconv -f UTF-8 -t UTF-16BE corpus/four-byte-utf8.xml; } \
        >corpus/four-byte-utf16be.xml
fi
# Long rows: one cell past the first slab, and 100 short rows then one past the largest block a
# slab takes (65,536 characters), so that every way a row's block is placed is reached. The
# maximum length leaves room for the second.
if [ ! -e corpus/long-cells.xml ]; then
    long=$(head -c 20000 /dev/zero | tr '\0' 'a')
    sed "0,/<V>/s//<V>$long/" ../tests/fixtures/dataset/tricky_values.xml >corpus/long-cells.xml
    {
        sed -n '1,/<\/xs:schema>/p' ../tests/fixtures/dataset/tricky_values.xml
        for i in $(seq 100); do printf '  <T>\n    <V>%s</V>\n  </T>\n' "$i"; done
        printf '  <T>\n    <V>%s</V>\n  </T>\n' "$(head -c 70000 /dev/zero | tr '\0' 'b')"
        sed -n '/<\/xs:schema>/,$p' ../tests/fixtures/dataset/tricky_values.xml | tail -n +2
    } >corpus/after-short-rows.xml
fi
QT_QPA_PLATFORM=offscreen ./build/dataset_xml_fuzz corpus -dict=xml.dict -max_len=200000 \
    -max_total_time="$seconds" -artifact_prefix=artifacts/ -print_final_stats=1
