#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puts the licence line at the top of every source file that lacks it (after a #! line),
# as // in C++ and # elsewhere; running it again changes nothing.
#   bash scripts/spdx-headers.sh          add the line where it is missing
#   bash scripts/spdx-headers.sh --check  list the files without it; exit 1 if there are any
set -euo pipefail
cd "$(dirname "$0")/.."
licence="SPDX-License-Identifier: GPL-3.0-or-later"

# The project's code, scripts and build files; data, pictures and texts are not sources.
sources() {
    find src tools tests bench fuzz resources docs scripts cmake .ci \
        -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.sh' -o -name '*.py' \
        -o -name '*.cmake' -o -name CMakeLists.txt -o -name '*.bash-completion' \
        -o -path .ci/run \) 2>/dev/null
    printf '%s\n' CMakeLists.txt debian/rules
}

comment() {
    case $1 in
    *.cpp | *.h) echo "// $licence" ;;
    *) echo "# $licence" ;;
    esac
}

# The line is the first, or the second after a #! line.
has_line() {
    local first second
    { IFS= read -r first || true; IFS= read -r second || true; } <"$1"
    [[ $first == *"$licence"* ]] || { [[ $first == '#!'* ]] && [[ $second == *"$licence"* ]]; }
}

missing=0
while IFS= read -r file; do
    [[ -f $file ]] || continue
    has_line "$file" && continue
    if [[ ${1:-} == --check ]]; then
        echo "$file"
        missing=1
        continue
    fi
    line=$(comment "$file")
    if [[ ! -s $file ]]; then
        echo "$line" >"$file"
    elif [[ $(head -c 2 "$file") == '#!' ]]; then
        sed -i "1a $line" "$file"
    else
        sed -i "1i $line" "$file"
    fi
done < <(sources | sort -u)
exit "$missing"
