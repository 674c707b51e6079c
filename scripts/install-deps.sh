#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building, running and testing Reelkeeper needs on Debian 12, and the further
# packages named as arguments. Installs nothing when everything is there; otherwise names what
# it installs and uses sudo when not run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config clang-format clang-tidy
    qt6-base-dev qt6-svg-dev libqt6svg6
    # the statistics window's charts; Qt Charts' CMake files need Qt OpenGL's, which its
    # package does not bring
    qt6-charts-dev libqt6opengl6-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libicu-dev libxml2-dev libzip-dev libical-dev
    libxml2-utils poppler-utils
    fonts-liberation fonts-dejavu-core
    desktop-file-utils appstream shared-mime-info groff-base python3 file time
    # a private X server and a window manager, for the test of the window's frame
    xvfb openbox
    # the shared web page, read back by a strict HTML parser and opened in a headless browser
    python3-html5lib chromium
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "install-deps: installing ${missing[*]}"
    as_root=()
    if ((EUID != 0)); then
        if ! command -v sudo >/dev/null; then
            echo "install-deps: these packages are missing and sudo is not installed;" \
                "install them as root: apt-get install ${missing[*]}" >&2
            exit 1
        fi
        as_root=(sudo)
    fi
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
