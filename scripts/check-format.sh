#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the places, when a C++ file of the tree is not as clang-format writes it with
# the repository's .clang-format. `clang-format -i FILE...` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
find src tests tools bench fuzz resources docs \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run --Werror
