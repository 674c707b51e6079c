// SPDX-License-Identifier: GPL-3.0-or-later
// The entry form and the search bar on a big catalog, on the offscreen platform:
//
//   StoreRecord/N    one record typed into the entry form and stored with the main button
//                    (the four insertions, the grid's fresh snapshot, the reset and the
//                    pick lists brought up to date) until the collection view shows again;
//                    one store per repetition, so the median is that of single stores
//   FirstStoreAfterOpen/N
//                    the first record stored after opening a catalog file of N records:
//                    the title box left (the look-ups, the first to search the tables just
//                    read) and the store as above; each repetition opens the file afresh,
//                    untimed, so nothing an earlier store learned of the tables is kept
//   PickListsAfterOpen/N
//                    the entry form's pick lists brought up to date on a catalog just
//                    opened: every value counted afresh, sorted and put in its boxes
//   SearchStep/N     one press of the search bar's find button that scans the whole table
//   UndoStore/N      Undo of a record just stored (the step taken back, the grid's fresh
//                    snapshot on the record's place, the pick lists), and RedoStore/N its Redo
//   UndoImport/R     Undo of an import of R rows into the catalog of 1M records: the tables
//                    put back, the grid's snapshot and the pick lists counted afresh
//
// N is the catalog's number of records (10k, 100k and 1M); compare them for the growth. A
// window holding each generated catalog is made once and shared by the figures that keep it.
// Run only some sizes with --benchmark_filter, e.g. 'StoreRecord/1000000'; the files opened
// are made in REELKEEPER_BENCH_DIR if it is set (see catalog_files.h).

#include "app/desktop.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"
#include "catalog_files.h"
#include "catalog_generator.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A loaded window holding a generated catalog, as after opening it.
struct LoadedForm {
    QtDesktop desktop; // the measured commands ask the desktop nothing
    Form1 form{desktop};
    qsizetype stored = 0; // records added by the benchmark so far
    explicit LoadedForm(qsizetype records) {
        form.show();
        QApplication::processEvents();
        form.books = bench::makeCatalog(records);
        form.bindGridToCatalog();
        form.setupcombos();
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

// F1, then the texts of a new record typed into the entry form.
void typeRecord(Form1& form, qsizetype index) {
    form.menuItem8_Click(); // Add DVD
    const QStringList texts = bench::bookTexts(index, 7);
    form.TITLE->setText(texts[catalog::BookTitle]);
    form.ISBN->setText(texts[catalog::BookId]);
    form.AUTHOR->setEditText(texts[catalog::BookStar]);
    form.coauthor->setEditText(texts[catalog::BookCoStar]);
    form.PUBLISHER->setEditText(texts[catalog::BookStudio]);
    form.STORE->setEditText(texts[catalog::BookStore]);
    form.GENRE->setEditText(texts[catalog::BookGenre]);
}

void StoreRecord(benchmark::State& state) {
    const qsizetype records = state.range(0);
    Form1& form = loadedForm(records);
    qsizetype& stored = loadedForms()[records]->stored;
    for (auto _ : state) {
        state.PauseTiming();
        typeRecord(form, records + stored++);
        form.TITLE_Leave();
        QApplication::processEvents();
        state.ResumeTiming();
        form.button1_Click();
        QApplication::processEvents(); // the collection view drawn again
    }
    state.counters["records"] = static_cast<double>(form.books.table(catalog::kBooks).rowCount());
}

// A shown window that opens catalog files as File > Open does.
struct OpeningForm {
    QtDesktop desktop;
    Form1 form{desktop};
    OpeningForm() {
        form.show();
        QApplication::processEvents();
    }
};

void FirstStoreAfterOpen(benchmark::State& state) {
    const qsizetype records = state.range(0);
    const QString path = bench::catalogFile(records);
    OpeningForm opening;
    Form1& form = opening.form;
    for (auto _ : state) {
        state.PauseTiming();
        form.openFileDialog1_FileOk(path);
        QApplication::processEvents();
        typeRecord(form, records);
        state.ResumeTiming();
        form.TITLE_Leave();
        QApplication::processEvents();
        form.button1_Click();
        QApplication::processEvents();
    }
    state.counters["records"] = static_cast<double>(form.books.table(catalog::kBooks).rowCount());
}

// Stores one record as StoreRecord does, untimed.
void storeOne(Form1& form, qsizetype records, qsizetype& stored) {
    typeRecord(form, records + stored++);
    form.button1_Click();
    QApplication::processEvents();
}

// Undoing a stored record, or (`redo`) storing it again after an undo; the store and the undo
// before a redo are not timed.
void undoneStore(benchmark::State& state, bool redo) {
    const qsizetype records = state.range(0);
    Form1& form = loadedForm(records);
    qsizetype& stored = loadedForms()[records]->stored;
    for (auto _ : state) {
        state.PauseTiming();
        storeOne(form, records, stored);
        if (redo) {
            form.undoCatalog();
            QApplication::processEvents();
        }
        state.ResumeTiming();
        if (redo)
            form.redoCatalog();
        else
            form.undoCatalog();
        QApplication::processEvents();
    }
}

void UndoStore(benchmark::State& state) {
    undoneStore(state, false);
}

void RedoStore(benchmark::State& state) {
    undoneStore(state, true);
}

// The rows of an import, merged into Books and Rating as the version-1 import merges them, as
// one step; then the window as the import leaves it.
void importRows(Form1& form, qsizetype rows, qsizetype first) {
    using catalog::CatalogTable;
    {
        const Form1::CatalogChange step(form, u"Import"_s);
        catalog::DataSet& set = form.books;
        catalog::SortedBatch books(set.table(catalog::kBooks),
                                   catalog::sortedKey(CatalogTable::Books), form.collation);
        catalog::SortedBatch ratings(set.table(catalog::kRating),
                                     catalog::sortedKey(CatalogTable::Rating), form.collation);
        for (qsizetype i = 0; i < rows; ++i) {
            const QStringList texts = bench::bookTexts(first + i, 11);
            books.insert(catalog::rowFromTexts(set.table(catalog::kBooks), texts));
            ratings.insert(catalog::rowFromTexts(set.table(catalog::kRating),
                                                 {texts[catalog::BookTitle], {}, {}}));
        }
    }
    form.bindGridToSnapshot();
    form.changed = true;
    form.setupcombos();
    QApplication::processEvents();
}

void UndoImport(benchmark::State& state) {
    constexpr qsizetype kRecords = 1000000;
    Form1& form = loadedForm(kRecords);
    qsizetype& stored = loadedForms()[kRecords]->stored;
    for (auto _ : state) {
        state.PauseTiming();
        importRows(form, state.range(0), 2 * kRecords + stored);
        stored += state.range(0);
        state.ResumeTiming();
        form.undoCatalog();
        QApplication::processEvents();
    }
}

void PickListsAfterOpen(benchmark::State& state) {
    Form1& form = loadedForm(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        // The counts follow another catalog, as they did before the open.
        const catalog::DataSet opened = form.books;
        form.books = catalog::newCatalog();
        form.setupcombos();
        form.books = opened;
        state.ResumeTiming();
        form.setupcombos();
    }
}

void SearchStep(benchmark::State& state) {
    Form1& form = loadedForm(state.range(0));
    form.button25_Click();
    form.query->setText(u"no such title"_s); // every row is tested
    form.dataGrid1->setCurrentIndex(form.dataGrid1->model()->index(0, 0));
    for (auto _ : state)
        form.button26_Click();
    form.button27_Click();
}

// Five single runs at 100k and at 1M, for figures that take a catalog opened afresh.
void afterOpenRuns(benchmark::internal::Benchmark* figure) {
    figure->Arg(100000)
        ->Arg(1000000)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true);
}

} // namespace

BENCHMARK(StoreRecord)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(21)
    ->ReportAggregatesOnly(true);
BENCHMARK(FirstStoreAfterOpen)->Apply(afterOpenRuns);
BENCHMARK(PickListsAfterOpen)->Apply(afterOpenRuns);
BENCHMARK(SearchStep)
    ->Arg(10000)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

BENCHMARK(UndoStore)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);
BENCHMARK(RedoStore)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(11)
    ->ReportAggregatesOnly(true);

BENCHMARK(UndoImport)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    loadedForms().clear(); // the windows go before the application
    return 0;
}
