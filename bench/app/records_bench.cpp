// The entry form and the search bar on a big catalog, on the offscreen platform:
//
//   StoreRecord/N    one record typed into the entry form and stored with the main button
//                    (the four insertions, the grid's fresh snapshot, the reset and the
//                    pick lists rebuilt) until the collection view shows again
//   SearchStep/N     one press of the search bar's find button that scans the whole table
//
// N is the catalog's number of records; compare 10k with 100k for the growth.

#include "app/desktop.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog_generator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

using namespace Qt::StringLiterals;

namespace {

// A loaded window holding a generated catalog, as after opening it.
struct LoadedForm {
    QtDesktop desktop; // the measured commands ask the desktop nothing
    Form1 form{desktop};
    explicit LoadedForm(qsizetype records) {
        form.show();
        QApplication::processEvents();
        form.books = bench::makeCatalog(records);
        form.bindGridToCatalog();
        form.setupcombos();
        QApplication::processEvents();
    }
};

void StoreRecord(benchmark::State& state) {
    LoadedForm loaded(state.range(0));
    Form1& form = loaded.form;
    qsizetype next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        form.menuItem8_Click(); // Add DVD
        const QStringList texts = bench::bookTexts(state.range(0) + next++, 7);
        form.TITLE->setText(texts[catalog::BookTitle]);
        form.ISBN->setText(texts[catalog::BookId]);
        form.AUTHOR->setEditText(texts[catalog::BookStar]);
        form.PUBLISHER->setEditText(texts[catalog::BookStudio]);
        form.STORE->setEditText(texts[catalog::BookStore]);
        form.GENRE->setEditText(texts[catalog::BookGenre]);
        form.TITLE_Leave();
        state.ResumeTiming();
        form.button1_Click();
        QApplication::processEvents(); // the collection view drawn again
    }
    state.counters["records"] = static_cast<double>(form.books.table(catalog::kBooks).rowCount());
}

void SearchStep(benchmark::State& state) {
    LoadedForm loaded(state.range(0));
    Form1& form = loaded.form;
    form.button25_Click();
    form.query->setText(u"no such title"_s); // every row is tested
    form.dataGrid1->setCurrentIndex(form.dataGrid1->model()->index(0, 0));
    for (auto _ : state)
        form.button26_Click();
}

} // namespace

BENCHMARK(StoreRecord)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Iterations(20);
BENCHMARK(SearchStep)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
