#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/: the targets named as arguments, or everything. Warnings
# fail the build when REELKEEPER_WARNINGS_AS_ERRORS=ON is in the environment (as in CI).
# Runs CMAKE_BUILD_PARALLEL_LEVEL jobs, else one per processor: a bare --parallel would
# leave the count to ninja, which runs more jobs than a small machine has cores.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREELKEEPER_WARNINGS_AS_ERRORS="${REELKEEPER_WARNINGS_AS_ERRORS:-OFF}"
if (($#)); then
    cmake --build build -j "$jobs" --target "$@"
else
    cmake --build build -j "$jobs"
fi
