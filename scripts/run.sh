#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the window and the tool (not the tests), and starts the
# program; arguments go to the program (a catalog file to open, --help, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh reelkeeper reelkeeper-tool
exec build/src/app/reelkeeper "$@"
