#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy (the checks in .clang-tidy) over every source file under src/ as the build in
# build/ compiles it, and fails on any finding that scripts/tidy-baseline.txt does not excuse.
# The baseline names functions still waiting to be split ("file function complexity"); one of
# them fails again once it grows more complex. Delete its line once it is split.
#   bash scripts/check-tidy.sh [BUILD FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
root=$(pwd)
# Without clang-tidy nothing would be checked, and the check would still pass.
if ! command -v clang-tidy >/dev/null; then
    echo "check-tidy: clang-tidy is not installed (bash scripts/install-deps.sh installs it)" >&2
    exit 1
fi
mapfile -d '' files < <(find src -name '*.cpp' -print0)
if ((${#files[@]} == 0)); then
    echo "check-tidy: no source files found under src/" >&2
    exit 1
fi
output=$(printf '%s\0' "${files[@]}" |
    xargs -0 -n 4 -P "$(nproc)" clang-tidy -p "$build" --quiet 2>/dev/null || true)
# A file clang cannot compile would go unchecked without a word.
if grep -q ': error:' <<<"$output"; then
    grep ': error:' <<<"$output" >&2
    echo "check-tidy: clang-tidy could not read the files above" >&2
    exit 1
fi
pattern="s|^$root/\([^:]*\):[0-9]*:[0-9]*: warning: function '\([^']*\)' has cognitive complexity of \([0-9]*\).*|\1 \2 \3|p"
failed=0
while read -r file function complexity; do
    [[ -n $file ]] || continue
    allowed=$(awk -v f="$file" -v g="$function" '$1 == f && $2 == g { print $3 }' \
        scripts/tidy-baseline.txt)
    if [[ -z $allowed || $complexity -gt $allowed ]]; then
        echo "$file: $function has a cognitive complexity of $complexity" \
            "(at most 25${allowed:+, or $allowed as the baseline says})" >&2
        failed=1
    fi
done < <(sed -n "$pattern" <<<"$output" | sort -u)
if ((failed)); then
    echo "check-tidy: split the functions above" >&2
    exit 1
fi
echo "check-tidy: ${#files[@]} files checked"
