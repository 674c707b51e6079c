#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from debian/ and checks it with lintian; run as root, since it
# installs what building a package needs. The package lands in build/:
#   bash scripts/package.sh && apt-get install ./build/reelkeeper_*.deb
# The source is copied to build/deb/ first, because dpkg-buildpackage writes its results
# beside the source folder and would otherwise leave them outside the project.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh debhelper dpkg-dev lintian

version=$(dpkg-parsechangelog -S Version)
work=build/deb
source="$work/reelkeeper-$version"
rm -rf "$work"
mkdir -p "$source"
tar --exclude=./.git --exclude='./build*' --exclude=./obj-\* -cf - . | tar -xf - -C "$source"

export DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}}"
(cd "$source" && dpkg-buildpackage -us -uc -b)

rm -f build/reelkeeper_*.deb
cp "$work"/reelkeeper_"$version"_*.deb build/
ls -l build/reelkeeper_*.deb
lintian --fail-on error,warning --info "$work"/reelkeeper_"$version"_*.changes
