#!/usr/bin/env bash
# Configures and builds into build/: the targets named as arguments, or everything. Warnings
# fail the build when REELKEEPER_WARNINGS_AS_ERRORS=ON is in the environment (as in CI).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DREELKEEPER_WARNINGS_AS_ERRORS="${REELKEEPER_WARNINGS_AS_ERRORS:-OFF}"
if (($#)); then
    cmake --build build --parallel --target "$@"
else
    cmake --build build --parallel
fi
