// SPDX-License-Identifier: GPL-3.0-or-later
// Opening, saving, inserting into, copying and searching catalogs of 1k to 1M records.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"
#include "catalog_files.h"
#include "catalog_generator.h"
#include "records/record_lookup.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace {

void BM_OpenCatalog(benchmark::State& state) {
    const QString path = bench::catalogFile(state.range(0));
    for (auto _ : state) {
        catalog::DataSet set = catalog::readDataSetXml(path, catalog::newCatalog());
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_OpenCatalog)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_SaveCatalog(benchmark::State& state) {
    const catalog::DataSet set =
        catalog::readDataSetXml(bench::catalogFile(state.range(0)), catalog::newCatalog());
    QTemporaryDir dir;
    const QString out = dir.filePath(u"saved.dvd"_s);
    for (auto _ : state)
        catalog::writeDataSetXml(set, out);
}
BENCHMARK(BM_SaveCatalog)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// 10k records stored one by one in random title order, each through the sorted scan.
void BM_KeyedInsertionRandomOrder(benchmark::State& state) {
    const qsizetype count = state.range(0);
    QList<QStringList> books;
    for (qsizetype i = 0; i < count; ++i)
        books.append(bench::bookTexts(i));
    std::shuffle(books.begin(), books.end(), std::mt19937(42));
    const catalog::CultureCollation collation(QLocale(QLocale::English, QLocale::UnitedStates));
    for (auto _ : state) {
        catalog::DataSet set = catalog::newCatalog();
        for (const QStringList& texts : books)
            catalog::insertCatalogRow(set, catalog::CatalogTable::Books, texts, collation);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_KeyedInsertionRandomOrder)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The snapshot the collection grid takes after every stored record.
void BM_DeepCopy(benchmark::State& state) {
    const catalog::DataSet live = bench::makeCatalog(state.range(0));
    for (auto _ : state) {
        catalog::DataSet snapshot = live;
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_DeepCopy)->Arg(100000)->Unit(benchmark::kNanosecond);

// What the grid's snapshot costs the next stored record: a deep copy, then one row written.
void BM_WriteAfterSnapshot(benchmark::State& state) {
    catalog::DataSet live = bench::generatedCatalog(state.range(0));
    for (auto _ : state) {
        const catalog::DataSet snapshot = live;
        live.table(0).setText(state.range(0) / 2, catalog::BookTitle, u"Changed"_s);
        benchmark::DoNotOptimize(snapshot);
    }
}
BENCHMARK(BM_WriteAfterSnapshot)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// One step of the search bar for `wanted`, which no record has in `column`: the whole of
// Books, with what the steps before kept of the column.
void searchStep(benchmark::State& state, qsizetype column, const QString& wanted) {
    const catalog::DataTable& books = bench::generatedCatalog(state.range(0)).table(0);
    for (auto _ : state) {
        const auto found = records::findNextMatch(books, column, wanted, -1);
        benchmark::DoNotOptimize(found);
    }
}

void BM_ColumnScan(benchmark::State& state) {
    searchStep(state, catalog::BookTitle, u"no such title"_s);
}
BENCHMARK(BM_ColumnScan)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// In a column whose texts all have one length, where only the digests of the texts, kept
// from the steps before, spare reading each row.
void BM_ColumnScanOneLength(benchmark::State& state) {
    searchStep(state, catalog::BookYear, u"1949"_s);
}
BENCHMARK(BM_ColumnScanOneLength)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The first step after every chunk of rows was written to: each row is measured again.
void BM_ColumnScanFirst(benchmark::State& state) {
    catalog::DataTable books = bench::generatedCatalog(state.range(0)).table(0);
    const QString wanted = u"no such title"_s;
    for (auto _ : state) {
        state.PauseTiming();
        for (qsizetype row = 0; row < books.rowCount(); row += 256)
            static_cast<void>(books.row(row));
        state.ResumeTiming();
        const auto found = records::findNextMatch(books, catalog::BookTitle, wanted, -1);
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ColumnScanFirst)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The same scan with any test of the text: every row is read.
void BM_ColumnScanAnyTest(benchmark::State& state) {
    const catalog::DataTable& books = bench::generatedCatalog(state.range(0)).table(0);
    const QString wanted = u"no such title"_s;
    for (auto _ : state) {
        const qsizetype found = books.findInColumn(
            catalog::BookTitle, 0, [&](QStringView text) { return text == wanted; });
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ColumnScanAnyTest)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

} // namespace
