#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes the user guide's pictures (docs/guide/*.png) from the current window, without a
# display: builds the picture maker into build/ and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build --parallel --target reelkeeper-screenshots
build/docs/reelkeeper-screenshots docs/guide
ls -l docs/guide/*.png
