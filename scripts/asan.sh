#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan and runs the test
# suite there; any memory error or undefined behaviour fails its test. With --core, only the
# test programs that show no window are built and run (as CI does).
#   bash scripts/asan.sh [--core] [CTEST ARGUMENTS...]
set -euo pipefail
cd "$(dirname "$0")/.."
targets=()
filter=()
if [[ ${1:-} == --core ]]; then
    shift
    targets=(--target core_test_programs)
    filter=(-L core)
fi
# Leak checking stays off: the toolkit keeps process-wide caches until exit, which the leak
# checker would report from every test program (and from its listing of cases, which the
# build runs).
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
sanitize="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="$sanitize" -DCMAKE_EXE_LINKER_FLAGS="$sanitize" \
    -DCMAKE_SHARED_LINKER_FLAGS="$sanitize" -DREELKEEPER_BUILD_BENCH=OFF >/dev/null
cmake --build build-asan "${targets[@]}"
cd build-asan
if [[ ${#filter[@]} -gt 0 ]]; then
    bash ../scripts/check-test-list.sh . core
else
    bash ../scripts/check-test-list.sh . core window install
fi
ctest --output-on-failure --parallel 2 "${filter[@]}" "$@"
# The readers' refusals once more with the leak checker on: a refused file must leave nothing
# of the parser behind. These cases make no toolkit caches, so nothing else is reported.
ASAN_OPTIONS=${ASAN_OPTIONS/detect_leaks=0/detect_leaks=1} QT_QPA_PLATFORM=offscreen \
    LANG=en_US.UTF-8 LC_ALL=en_US.UTF-8 \
    tests/catalog/catalog_tests --gtest_brief=1 --gtest_filter='HostileFiles.*:DataSetXmlReading.*'
