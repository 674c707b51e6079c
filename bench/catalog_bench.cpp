// Opening, saving, inserting into and copying catalogs of 1k, 10k and 100k records.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/keyed_insertion.h"
#include "catalog_files.h"
#include "catalog_generator.h"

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

} // namespace
