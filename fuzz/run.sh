#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the data-set XML fuzz target with clang and runs it: fuzz/run.sh [SECONDS]
# Needs clang and libclang-rt-14-dev. Findings land in fuzz/artifacts/.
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
QT_QPA_PLATFORM=offscreen ./build/dataset_xml_fuzz corpus -dict=xml.dict -max_len=65536 \
    -max_total_time="$seconds" -artifact_prefix=artifacts/ -print_final_stats=1
