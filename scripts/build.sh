#!/usr/bin/env bash
# Configures and builds into build/: the targets named as arguments, or everything.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
if (($#)); then
    cmake --build build --parallel --target "$@"
else
    cmake --build build --parallel
fi
