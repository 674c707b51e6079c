// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics on big catalogs, on the offscreen platform:
//
//   CollectionStats/N   the figures alone: one pass over the records, prices read, values
//                       told apart and the top lists sorted
//   ShowStatistics/N    Collection > Statistics... on a loaded window until the statistics
//                       window has painted its totals: the figures, the charts made and drawn
//
// N is the catalog's number of records (100k and 1M). Every seventh price is typed in euros
// ("12,99 €"), every fiftieth is no price, so that each way through the price reader is taken.

#include "app/desktop.h"
#include "app/form1.h"
#include "app/reports/statistics_window.h"
#include "catalog/catalog_schema.h"
#include "catalog_generator.h"
#include "reports/collection_stats.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

catalog::DataSet pricedCatalog(qsizetype records) {
    catalog::DataSet set = bench::makeCatalog(records);
    catalog::DataTable& books = set.table(catalog::kBooks);
    for (qsizetype i = 0; i < records; i += 7) {
        QString price = books.text(i, catalog::BookPrice);
        books.setText(i, catalog::BookPrice, QString(price.replace(u'.', u',') + u" €"_s));
    }
    for (qsizetype i = 3; i < records; i += 50)
        books.setText(i, catalog::BookPrice, QString(u"about "_s + QString::number(i % 40)));
    return set;
}

struct LoadedForm {
    QtDesktop desktop; // the measured command asks the desktop nothing
    Form1 form{desktop};
    explicit LoadedForm(qsizetype records) {
        form.show();
        QApplication::processEvents();
        form.books = pricedCatalog(records);
        form.bindGridToCatalog();
        QApplication::processEvents();
    }
};

std::map<qsizetype, std::unique_ptr<LoadedForm>>& loadedForms() {
    static std::map<qsizetype, std::unique_ptr<LoadedForm>> forms;
    return forms;
}

Form1& loadedForm(qsizetype records) {
    std::unique_ptr<LoadedForm>& loaded = loadedForms()[records];
    if (!loaded)
        loaded = std::make_unique<LoadedForm>(records);
    return loaded->form;
}

void CollectionStats(benchmark::State& state) {
    const catalog::DataSet& catalog = loadedForm(state.range(0)).books;
    for (auto _ : state) {
        reports::CollectionStats stats = reports::collectionStats(catalog);
        benchmark::DoNotOptimize(stats);
    }
}

void ShowStatistics(benchmark::State& state) {
    Form1& form = loadedForm(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        if (form.statisticsWindow)
            form.statisticsWindow->hide();
        QApplication::processEvents();
        state.ResumeTiming();
        form.showStatistics();
        QApplication::processEvents(); // laid out and painted
    }
    state.counters["records"] = static_cast<double>(form.books.table(catalog::kBooks).rowCount());
}

} // namespace

BENCHMARK(CollectionStats)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(ShowStatistics)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loadedForms().clear(); // the windows go before the application
    return 0;
}
