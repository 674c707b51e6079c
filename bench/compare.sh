#!/usr/bin/env bash
# Prints the catalog figures side by side: open against xmllint parsing the same file, save
# against open, growth from 10k to 100k records, the deep copy per table, and peak memory
# after opening against the file's size.  Usage: bench/compare.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build}
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
for n in 1000 10000 100000; do "$build/bench/make-catalog" "$n" "$dir/catalog-$n.dvd"; done

# Median wall time in milliseconds of five runs of a command.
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

REELKEEPER_BENCH_DIR=$dir "$build/bench/catalog_bench" --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null >"$dir/bench.csv"
figure() { # name -> median real time in ms (ns for the copy)
    grep "^\"$1_median\"" "$dir/bench.csv" | cut -d, -f3
}
xml100k=$(median_ms xmllint --noout "$dir/catalog-100000.dvd")
open10k=$(figure BM_OpenCatalog/10000)
open100k=$(figure BM_OpenCatalog/100000)
save10k=$(figure BM_SaveCatalog/10000)
save100k=$(figure BM_SaveCatalog/100000)
copy=$(figure BM_DeepCopy/100000)
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "xmllint --noout, 100k:      ${xml100k} ms (whole process, median of 5)"
echo "open 10k / 100k:            ${open10k} / ${open100k} ms"
echo "save 10k / 100k:            ${save10k} / ${save100k} ms"
echo "open 100k / xmllint 100k:   $(ratio "$open100k" "$xml100k")   (target <= 2)"
echo "save 100k / open 100k:      $(ratio "$save100k" "$open100k")   (target <= 1)"
echo "open 100k / open 10k:       $(ratio "$open100k" "$open10k")   (target <= 12)"
echo "save 100k / save 10k:       $(ratio "$save100k" "$save10k")   (target <= 12)"
echo "deep copy of 100k catalog:  ${copy} ns for 5 tables, $(ratio "$copy" 5) ns per table (target < 1000)"
"$build/bench/open-catalog" "$dir/catalog-100000.dvd" | sed 's/^/open-catalog 100k: /'
echo "(target: peak/file <= 3)"
