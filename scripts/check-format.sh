#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails, naming the places, when a C++ file of the tree is not as clang-format writes it with
# the repository's .clang-format. `clang-format -i FILE...` puts a file right.
set -euo pipefail
cd "$(dirname "$0")/.."
# The files git knows, and new ones not yet added; never a build folder's generated files
# (fuzz/build lies inside the tree).
git ls-files -z --cached --others --exclude-standard -- \
    'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'tools/*.cpp' 'tools/*.h' 'bench/*.cpp' \
    'bench/*.h' 'fuzz/*.cpp' 'fuzz/*.h' 'resources/*.cpp' 'resources/*.h' 'docs/*.cpp' 'docs/*.h' |
    xargs -0 clang-format --dry-run --Werror
