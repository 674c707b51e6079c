#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Prints the catalog figures side by side, measured in one run: opening against xmllint's
# streaming parse of the same file (whole processes), opening's CPU time against a bare SAX
# pass that drives libxml2 as the reader does with empty handlers (its floor), peak memory
# against the file's size in the core and in the window, saving against opening, growth from
# 10k to 100k records (open, save, import), the deep copy per table and the parsers; with
# --million also the 1M-record figures.
#   bench/compare.sh [BUILD_DIR] [--million]
set -euo pipefail
build=${1:-build}
million=${2:-}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in 1000 10000 100000; do "$build/bench/make-catalog" "$n" "$dir/catalog-$n.dvd"; done
sync # the files just written are read from the page cache, not while they are flushed

# Median wall time in milliseconds of five runs of a command, run in turns with the others.
median_ms() {
    local times=()
    for _ in 1 2 3 4 5; do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($(((end - start) / 1000000)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 3p
}
# Median CPU time (user + system) in seconds of five runs of a whole process.
median_cpu() {
    for _ in 1 2 3 4 5; do
        /usr/bin/time -f "%U %S" "$@" 2>&1 >/dev/null | tail -1
    done | awk '{ print $1 + $2 }' | sort -n | sed -n 3p
}
# Peak resident memory of a whole process, in KiB.
peak_kib() {
    python3 -c 'import resource, subprocess, sys
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, check=True)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' "$@"
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
file_kib() { echo $(($(stat -c %s "$1") / 1024)); }

big="$dir/catalog-100000.dvd"
stream100k=$(median_ms xmllint --stream --noout "$big")
open100k=$(median_ms "$build/bench/open-catalog" "$big")
floor100k=$(median_cpu "$build/bench/sax-floor" "$big")
opencpu100k=$(median_cpu "$build/bench/open-catalog" "$big")
core_peak=$(peak_kib "$build/bench/open-catalog" "$big")
window_peak=""
if [ -x "$build/bench/app/app_window_bench" ]; then
    window_peak=$(QT_QPA_PLATFORM=offscreen peak_kib "$build/bench/app/app_window_bench" --open "$big")
fi

REELKEEPER_BENCH_DIR=$dir "$build/bench/catalog_bench" --benchmark_repetitions=5 \
    --benchmark_filter='BM_(Open|Save)Catalog/(10000|100000)$|BM_DeepCopy' \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$dir/bench.csv"
figure() { # name -> median real time in ms (ns for the copy)
    grep "^\"$1_median\"" "$dir/bench.csv" | cut -d, -f3
}
open10k=$(figure BM_OpenCatalog/10000)
inopen100k=$(figure BM_OpenCatalog/100000)
save10k=$(figure BM_SaveCatalog/10000)
save100k=$(figure BM_SaveCatalog/100000)
copy=$(figure BM_DeepCopy/100000)

echo "100k records, $(file_kib "$big") KiB"
echo "xmllint --stream --noout 100k:   ${stream100k} ms (whole process, median of 5)"
echo "open-catalog 100k:              ${open100k} ms (whole process, median of 5)"
echo "open 100k / xmllint --stream:   $(ratio "$open100k" "$stream100k")   (target <= 1.5)"
echo "open / bare SAX pass, CPU 100k: $(ratio "$opencpu100k" "$floor100k")   (target <= 1.5; ${opencpu100k} s / ${floor100k} s, median of 5)"
echo "peak memory / file, core:       $(ratio "$core_peak" "$(file_kib "$big")")   (target <= 1.3)"
if [ -n "$window_peak" ]; then
    echo "peak memory / file, window:     $(ratio "$window_peak" "$(file_kib "$big")")   (target <= 1.5)"
fi
echo "in-process open 10k / 100k:     ${open10k} / ${inopen100k} ms"
echo "in-process save 10k / 100k:     ${save10k} / ${save100k} ms"
echo "save 100k / open 100k:          $(ratio "$save100k" "$inopen100k")"
echo "open 100k / open 10k:           $(ratio "$inopen100k" "$open10k")   (target <= 12)"
echo "save 100k / save 10k:           $(ratio "$save100k" "$save10k")   (target <= 12)"
echo "deep copy of 100k catalog:      ${copy} ns for 5 tables (target < 1000 per table)"
"$build/bench/import_bench" --benchmark_filter='BM_ImportVersion1/' --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$dir/import.csv"
import_cpu() { grep "^\"BM_ImportVersion1/$1_median\"" "$dir/import.csv" | cut -d, -f4; }
import10k=$(import_cpu 10000)
import100k=$(import_cpu 100000)
echo "import 10k / 100k (CPU):        ${import10k} / ${import100k} ms"
echo "import 100k / import 10k:       $(ratio "$import100k" "$import10k")   (target <= 11)"
REELKEEPER_BENCH_DIR=$dir "$build/bench/peer_import_bench" --benchmark_repetitions=5 \
    --benchmark_filter='/100000$' --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null >"$dir/peer.csv"
peer_cpu() { grep "^\"$1/100000_median\"" "$dir/peer.csv" | cut -d, -f4; }
peeropen=$(peer_cpu BM_OpenCatalogFile)
peerimport=$(peer_cpu BM_ImportPeerCsv)
echo "CSV import 100k / open 100k:    $(ratio "$peerimport" "$peeropen")   (target <= 2; ${peerimport} / ${peeropen} ms CPU)"
if [ -x "$build/bench/xml-reader-compare" ]; then
    "$build/bench/xml-reader-compare" "$big" | tail -4 | sed 's/^/parsers, 100k: /'
fi

if [ "$million" = "--million" ]; then
    m="$dir/catalog-1000000.dvd"
    "$build/bench/make-catalog" 1000000 "$m"
    sync
    floor1m=$(median_cpu "$build/bench/sax-floor" "$m")
    opencpu1m=$(median_cpu "$build/bench/open-catalog" "$m")
    # One whole process: its wall time and peak memory, and inside it the open and the save.
    python3 -c 'import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=open(sys.argv[-1] + ".txt", "w"), check=True)
print("wall %d" % ((time.monotonic() - start) * 1000))
print("peak %d" % resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)' \
        "$build/bench/open-catalog" "$m" --save "$dir/saved.dvd" >"$dir/million-process.txt"
    cp "$dir/saved.dvd.txt" "$dir/million.txt"
    cmp -s "$m" "$dir/saved.dvd" || echo "warning: the 1M catalog saved differs from the file read"
    open1m=$(sed -n 's/^wall //p' "$dir/million-process.txt")
    peak1m=$(sed -n 's/^peak //p' "$dir/million-process.txt")
    open_s=$(sed -n 's/^open \(.*\) s$/\1/p' "$dir/million.txt")
    save_s=$(sed -n 's/^save \(.*\) s$/\1/p' "$dir/million.txt")
    echo "1M records, $(file_kib "$m") KiB"
    echo "open + save 1M, one process:    ${open1m} ms wall"
    echo "open / bare SAX pass, CPU 1M:   $(ratio "$opencpu1m" "$floor1m")   (target <= 1.5; ${opencpu1m} s / ${floor1m} s, median of 5)"
    echo "peak memory / file, 1M:         $(ratio "$peak1m" "$(file_kib "$m")")   (target <= 1.5; open and save)"
    REELKEEPER_BENCH_DIR=$dir "$build/bench/catalog_bench" \
        --benchmark_filter='BM_(WriteAfterSnapshot|ColumnScan|ColumnScanFirst)/1000000' --benchmark_repetitions=3 \
        --benchmark_report_aggregates_only=true 2>/dev/null | grep median | sed 's/^/1M: /'

    echo "in-process open / save 1M:      ${open_s} / ${save_s} s   (open target <= 10 s)"
    echo "save 1M / open 1M:              $(ratio "$save_s" "$open_s")   (target <= 0.5)"
fi

# What the user waits for at 1M, whole processes and benchmarks on the same file: the
# window's open until the grid is painted and idle, the first record stored after an open,
# and the designer's report of all 22 fields with the peak memory of a process that builds
# it against one that only opens the catalog.
if [ "$million" = "--million" ]; then
    m="$dir/catalog-1000000.dvd"
    # The median of the values of one line ("name value") in the outputs of five runs.
    median_of() { sed -n "s/^$1 //p" "${@:2}" | sort -n | sed -n 3p; }
    bench_median() { # CSV of a benchmark run, name -> "wall ms / CPU ms" of its median
        grep "^\"$1/.*_median\"" "$2" | awk -F, '{ printf "%.1f / %.1f", $3, $4 }'
    }
    if [ -x "$build/bench/app/app_window_bench" ]; then
        for run in 1 2 3 4 5; do
            QT_QPA_PLATFORM=offscreen "$build/bench/app/app_window_bench" --open "$m" \
                2>/dev/null >"$dir/window-$run.txt"
        done
        echo "window open 1M until idle:      $(median_of open_until_idle_ms "$dir"/window-?.txt) ms wall," \
            "$(median_of open_until_idle_cpu_ms "$dir"/window-?.txt) ms CPU (median of 5; target <= 5000 wall)"
    fi
    if [ -x "$build/bench/records_bench" ]; then
        REELKEEPER_BENCH_DIR=$dir QT_QPA_PLATFORM=offscreen "$build/bench/records_bench" \
            --benchmark_filter='(FirstStoreAfterOpen|PickListsAfterOpen)/1000000' \
            --benchmark_format=csv 2>/dev/null >"$dir/records.csv"
        echo "first store after open 1M:      $(bench_median FirstStoreAfterOpen/1000000 "$dir/records.csv") ms wall / CPU (target < 30)"
        echo "pick lists after open 1M:       $(bench_median PickListsAfterOpen/1000000 "$dir/records.csv") ms wall / CPU"
    fi
    "$build/bench/report_bench" --benchmark_filter='BM_ReportAllFields/1000000' \
        --benchmark_format=csv 2>/dev/null >"$dir/report.csv"
    echo "22-field report 1M:             $(bench_median BM_ReportAllFields/1000000 "$dir/report.csv") ms wall / CPU (target <= 2000)"
    open_peak=$(peak_kib "$build/bench/open-catalog" "$m")
    report_peak=$(peak_kib "$build/bench/open-catalog" "$m" --report)
    echo "peak memory, report / open 1M:  $(ratio "$report_peak" "$open_peak")   (target <= 1.3)"
fi
