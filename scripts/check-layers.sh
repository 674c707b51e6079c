#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a core file reaches into the window: everything with a widget lives under src/app/,
# and no file elsewhere under src/ or tools/ includes a header from there or from Qt Widgets.
set -euo pipefail
cd "$(dirname "$0")/.."
found=$(git ls-files 'src/*.cpp' 'src/*.h' 'tools/*.cpp' 'tools/*.h' | grep -v '^src/app/' |
    xargs grep -nE '^\s*#\s*include\s*[<"](app/|QtWidgets|Q(Widget|Application|MainWindow|Dialog|MessageBox|LineEdit|PushButton|Label|TableView|ComboBox)\b)' ||
    true)
if [[ -n $found ]]; then
    echo "check-layers: core files that include window headers (these belong under src/app/):" >&2
    echo "$found" >&2
    exit 1
fi
echo "check-layers: $(git ls-files 'src/*' 'tools/*' | grep -cvE '^src/app/|CMakeLists|\.(qrc|bash-completion)$') core files include no window header"
