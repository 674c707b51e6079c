// SPDX-License-Identifier: GPL-3.0-or-later
// A report of 1k and 10k rows by 8 columns written as a PDF file: layout, drawing and the
// write, as the viewer's "PDF" button does them.

#include "catalog/catalog_schema.h"
#include "catalog_generator.h"
#include "reports/pdf_report.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// Eight columns of the generated catalog's records, as the report designer would pick them.
catalog::DataTable reportOf(qsizetype rows) {
    const catalog::DataSet generated = bench::makeCatalog(rows);
    const catalog::DataTable& books = generated.table(catalog::kBooks);
    const qsizetype picked[] = {catalog::BookTitle, catalog::BookStar,   catalog::BookDirector,
                                catalog::BookYear,  catalog::BookStudio, catalog::BookGenre,
                                catalog::BookStore, catalog::BookPrice};
    catalog::DataTable report(u"Table1"_s);
    for (const qsizetype column : picked)
        report.addColumn(books.columnName(column));
    report.reserveRows(books.rowCount());
    for (const catalog::DataRow& book : books.rows()) {
        catalog::DataRow row = report.newRow();
        for (qsizetype c = 0; c < qsizetype(std::size(picked)); ++c)
            row.setText(c, book.view(picked[c]));
        report.appendRow(row);
    }
    return report;
}

void BM_PdfReport(benchmark::State& state) {
    const catalog::DataTable report = reportOf(state.range(0));
    QTemporaryDir dir;
    QString path;
    for (auto _ : state) {
        path = reports::createpdfreport(report, report.columnCount(), dir.path());
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
    const pdf::Document document = reports::buildPdfReport(report, report.columnCount());
    state.counters["pages"] = double(document.pageCount());
    state.counters["bytes"] = double(document.toBytes().size());
}
BENCHMARK(BM_PdfReport)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Text layout needs the fonts of a GUI application; no window is ever shown.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
