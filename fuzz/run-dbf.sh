#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the dBASE table fuzz target with clang and runs it: fuzz/run-dbf.sh [SECONDS]
# Needs clang and libclang-rt-14-dev. Findings land in fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")"
seconds=${1:-600}
CXX=clang++ cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build --target dbase_table_fuzz make_dbf_seeds
mkdir -p build/corpus-dbf artifacts
./build/make_dbf_seeds build/corpus-dbf
./build/dbase_table_fuzz build/corpus-dbf -max_len=4096 -max_total_time="$seconds" \
    -artifact_prefix=artifacts/dbf- -print_final_stats=1
