#!/usr/bin/env bash
# Builds the data-set XML fuzz target with clang and runs it: fuzz/run.sh [SECONDS]
# Needs clang and libclang-rt-14-dev. Findings land in fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-600}
CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dataset_xml_fuzz
mkdir -p corpus artifacts
cp -n ../tests/fixtures/dataset/*.xml corpus/ 2>/dev/null || true
QT_QPA_PLATFORM=offscreen ./build/dataset_xml_fuzz corpus -dict=xml.dict -max_len=8192 \
    -max_total_time="$seconds" -artifact_prefix=artifacts/ -print_final_stats=1
