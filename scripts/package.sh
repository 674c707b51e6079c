#!/usr/bin/env bash
# Builds the Debian package build/reelkeeper_VERSION_ARCH.deb of the window, the tool and
# their desktop files. Install it with: apt-get install ./build/reelkeeper_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh reelkeeper reelkeeper-tool
cd build
rm -f reelkeeper_*.deb
cpack -G DEB
ls -l reelkeeper_*.deb
