// SPDX-License-Identifier: GPL-3.0-or-later
// Find as you type at 100k and 1M records: folding the catalog once, each keystroke of a
// word typed letter by letter, two words, and following one stored record; and the results
// list's sort by a header click.

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog_generator.h"
#include "records/record_finder.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

const catalog::CultureCollation& collation() {
    static const catalog::CultureCollation c(QLocale(QLocale::English, QLocale::UnitedStates));
    return c;
}

const catalog::DataTable& booksOf(qsizetype records) {
    return bench::generatedCatalog(records).table(catalog::kBooks);
}

// The finder of a catalog, folded once per size.
records::RecordFinder& finderOf(qsizetype records) {
    static std::map<qsizetype, std::unique_ptr<records::RecordFinder>> made;
    auto& finder = made[records];
    if (!finder) {
        finder = std::make_unique<records::RecordFinder>(collation());
        finder->update(booksOf(records));
    }
    return *finder;
}

void BM_FoldCatalog(benchmark::State& state) {
    const catalog::DataTable& books = booksOf(state.range(0));
    for (auto _ : state) {
        records::RecordFinder finder(collation());
        finder.update(books);
        benchmark::DoNotOptimize(finder);
    }
}

// One keystroke: the search for the first `range(1)` characters of `typed`.
void BM_Keystroke(benchmark::State& state, const QString& typed) {
    records::RecordFinder& finder = finderOf(state.range(0));
    const QString query = typed.left(state.range(1));
    std::size_t results = 0;
    for (auto _ : state) {
        results = finder.find(query).size();
        benchmark::DoNotOptimize(results);
    }
    state.counters["results"] = double(results);
}

// One stored record: the finder folds the chunk written to again.
void BM_FollowOneChange(benchmark::State& state) {
    catalog::DataTable books = booksOf(state.range(0));
    records::RecordFinder finder(collation());
    finder.update(books);
    qsizetype row = 0;
    for (auto _ : state) {
        books.setText(row, catalog::BookStar, u"Somebody New"_s);
        row = (row + 4099) % books.rowCount();
        finder.update(books);
    }
}

void BM_SortByTitle(benchmark::State& state) {
    const catalog::DataTable& books = booksOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(records::sortedRows(books, catalog::BookTitle, collation()));
}

void BM_SortByPrice(benchmark::State& state) {
    const catalog::DataTable& books = booksOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(records::sortedRows(books, catalog::BookPrice, collation()));
}

} // namespace

BENCHMARK(BM_FoldCatalog)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Keystroke, word, u"shadow"_s)
    ->ArgsProduct({{100'000, 1'000'000}, {1, 2, 6}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, two_words, u"shadow oster"_s)
    ->ArgsProduct({{100'000, 1'000'000}, {8, 12}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Keystroke, accented, u"CAFE STRÖM"_s)
    ->ArgsProduct({{100'000, 1'000'000}, {1, 10}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FollowOneChange)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortByTitle)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_SortByPrice)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
