#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, checks the formatting, builds, checks the functions' complexity and
# runs every test. With REELKEEPER_SANITIZE=core in the environment (as in CI) the test
# programs that show no window run once more under the sanitizers (scripts/asan.sh --core).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/check-format.sh
bash scripts/check-layers.sh
bash scripts/build.sh
bash scripts/check-tidy.sh
bash scripts/check-test-list.sh build core window install
(cd build && ctest --output-on-failure --parallel 2)
if [[ ${REELKEEPER_SANITIZE:-} == core ]]; then
    bash scripts/asan.sh --core
fi
