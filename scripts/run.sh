#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
if [[ -x build/src/app/reelkeeper ]]; then
    exec build/src/app/reelkeeper "$@"
fi
exec build/tools/reelkeeper-tool --help
