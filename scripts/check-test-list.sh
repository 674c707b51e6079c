#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when ctest would silently run fewer cases than the build declares: a test program of
# one of the LABELS that was not built (ctest lists it as NAME_NOT_BUILT, without its label, so
# a run by label drops it), or a test without any label.
#   bash scripts/check-test-list.sh BUILD-FOLDER LABEL...
set -euo pipefail
build=$1
shift
cd "$build"
listed=$(ctest -N)
failed=0
for label in "$@"; do
    while read -r program; do
        [[ -n $program ]] || continue
        if grep -q "${program}_NOT_BUILT" <<<"$listed"; then
            echo "check-test-list: $program ($label) was not built, so none of its cases run" >&2
            failed=1
        fi
    done <"${label}_test_programs.txt"
done
# A program not built is listed without its label; the loop above judges those.
unlabelled=$(ctest -N -LE '^(core|window|install)$' | sed -n 's/^ *Test *#[0-9]*: //p' |
    grep -v '_NOT_BUILT$' || true)
if [[ -n $unlabelled ]]; then
    echo "check-test-list: tests without a label (core, window or install):" >&2
    echo "$unlabelled" >&2
    failed=1
fi
exit "$failed"
