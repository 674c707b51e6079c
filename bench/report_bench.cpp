// SPDX-License-Identifier: GPL-3.0-or-later
// The report designer's widest report, the loan-history report and a count, at 10k and 100k
// records (the loans a tenth of the records); the widest report also at 1M, built five times
// on its own (bench/compare.sh --million sets its peak memory against the catalog's).

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/kept_order.h"
#include "catalog/keyed_insertion.h"
#include "catalog_generator.h"
#include "loans/loan_reports.h"
#include "reports/record_count.h"
#include "reports/report_builder.h"

#include <QMap>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

const catalog::CultureCollation& collation() {
    static const catalog::CultureCollation c(QLocale(QLocale::English, QLocale::UnitedStates));
    return c;
}

// A generated catalog with records / 10 loans, half of them returned, a few of discs that
// are no longer in the catalog. Made once per size.
const catalog::DataSet& catalogOf(qsizetype records) {
    static QMap<qsizetype, catalog::DataSet> made;
    if (!made.contains(records)) {
        catalog::DataSet set = bench::makeCatalog(records);
        const catalog::DataTable books = set.table(catalog::kBooks);
        for (qsizetype i = 0; i < records / 10; ++i) {
            const QString id =
                i % 50 == 0 ? u"gone-"_s + QString::number(i) : books.text(i * 7 % records, 5);
            catalog::insertCatalogRow(set, catalog::CatalogTable::LoanedTo,
                                      catalog::loanTexts(u"Friend "_s + QString::number(i),
                                                         u"4 Elm Road"_s, u"Shelbyville"_s, u"IL"_s,
                                                         u"62565"_s, id, u"3/14/26 10:15:00 AM"_s),
                                      collation());
        }
        catalog::DataTable& loans = set.table(catalog::kLoanedTo);
        for (qsizetype i = 0; i < loans.rowCount(); i += 2)
            loans.setText(i, catalog::LoanReturned, u"3/20/26 6:00:00 PM"_s);
        made.insert(records, set);
    }
    return made[records];
}

// All 22 fields, both rating look-ups. The side tables' order is forgotten before every
// build, so each one pays for checking it as a table that keeps no count of it would.
void BM_ReportAllFields(benchmark::State& state) {
    const catalog::DataSet& catalog = catalogOf(state.range(0));
    for (auto _ : state) {
        catalog::forgetOrder(catalog.table(catalog::kRating));
        catalog::forgetOrder(catalog.table(catalog::kStore));
        catalog::DataSet report =
            reports::buildReport(catalog, reports::availableFields(), std::nullopt, collation());
        benchmark::DoNotOptimize(report);
    }
    state.counters["ratings"] = double(catalog.table(catalog::kRating).rowCount());
}
BENCHMARK(BM_ReportAllFields)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReportAllFields)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_ReportFiltered(benchmark::State& state) {
    const catalog::DataSet& catalog = catalogOf(state.range(0));
    for (auto _ : state) {
        catalog::DataSet report =
            reports::buildReport(catalog, {u"DVD"_s, u"Star"_s, u"DVD Rating"_s},
                                 reports::ReportFilter{u"Genre"_s, u" drama "_s}, collation());
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(BM_ReportFiltered)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_LoanHistory(benchmark::State& state) {
    const catalog::DataSet& catalog = catalogOf(state.range(0));
    for (auto _ : state) {
        catalog::DataSet report = loans::buildLoanReport(catalog, loans::LoanReport::History);
        benchmark::DoNotOptimize(report);
    }
    state.counters["loans"] = double(catalog.table(catalog::kLoanedTo).rowCount());
}
BENCHMARK(BM_LoanHistory)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_Count(benchmark::State& state) {
    const catalog::DataSet& catalog = catalogOf(state.range(0));
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    for (auto _ : state)
        benchmark::DoNotOptimize(reports::countRecords(catalog, u"Genre"_s, u" drama "_s, locale));
}
BENCHMARK(BM_Count)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
