// SPDX-License-Identifier: GPL-3.0-or-later
// The catalog history on big catalogs:
//
//   RecordStep/N        finding the step of one stored record (its four rows) once it is made
//   UndoStoredRecord/N  taking that step back, and RedoStoredRecord/N making it again
//   UndoImport/R        taking back an import of R rows into a catalog of 1M records, telling
//                       the rows that leave as the window tells its pick lists, and
//                       RecordImport/R finding its step
//   StepMemory/K        what K single-record steps cost beyond the records themselves: the
//                       heap in use after K stores with a history, less that after K stores
//                       without one (counter "history_MB")

#include "catalog/catalog_history.h"
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"
#include "catalog_generator.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype kMillion = 1000000;

const catalog::CultureCollation& collation() {
    static const catalog::CultureCollation c(QLocale(QLocale::English, QLocale::UnitedStates));
    return c;
}

// The four rows of a stored record, as the entry form stores them.
void storeRecord(catalog::DataSet& set, const QStringList& texts) {
    using catalog::CatalogTable;
    insertCatalogRow(set, CatalogTable::Books, texts, collation());
    insertCatalogRow(set, CatalogTable::Publishers,
                     {texts[catalog::BookStudio], u"1 Main Street"_s, u"City"_s, u"ST"_s,
                      u"12345"_s, u"www.example.com"_s},
                     collation());
    insertCatalogRow(set, CatalogTable::Store, {texts[catalog::BookStore], u"4"_s, {}},
                     collation());
    insertCatalogRow(set, CatalogTable::Rating, {texts[catalog::BookTitle], u"A review"_s, u"3"_s},
                     collation());
}

// What one stored record costs the history: recording its step, undoing it or redoing it; the
// store itself and the steps before the timed one are not timed.
enum class Timed { Record, Undo, Redo };

void storedRecordStep(benchmark::State& state, Timed timed) {
    catalog::DataSet set = bench::generatedCatalog(state.range(0));
    catalog::CatalogHistory history;
    qsizetype stored = 0;
    for (auto _ : state) {
        state.PauseTiming();
        history.beginStep(set, u"Add"_s);
        storeRecord(set, bench::bookTexts(state.range(0) + stored++, 7));
        if (timed == Timed::Record) {
            state.ResumeTiming();
            history.endStep(set);
            continue;
        }
        history.endStep(set);
        if (timed == Timed::Redo)
            history.undo(set);
        state.ResumeTiming();
        if (timed == Timed::Undo)
            history.undo(set);
        else
            history.redo(set);
    }
}

void RecordStep(benchmark::State& state) {
    storedRecordStep(state, Timed::Record);
}

void UndoStoredRecord(benchmark::State& state) {
    storedRecordStep(state, Timed::Undo);
}

void RedoStoredRecord(benchmark::State& state) {
    storedRecordStep(state, Timed::Redo);
}

// Every imported record goes into Books and Rating in key order, as the version-1 import
// stores them.
void import(catalog::DataSet& set, qsizetype rows) {
    using catalog::CatalogTable;
    catalog::SortedBatch books(set.table(catalog::kBooks), catalog::sortedKey(CatalogTable::Books),
                               collation());
    catalog::SortedBatch ratings(set.table(catalog::kRating),
                                 catalog::sortedKey(CatalogTable::Rating), collation());
    for (qsizetype i = 0; i < rows; ++i) {
        const QStringList texts = bench::bookTexts(kMillion + i, 11);
        books.insert(catalog::rowFromTexts(set.table(catalog::kBooks), texts));
        ratings.insert(catalog::rowFromTexts(set.table(catalog::kRating),
                                             {texts[catalog::BookTitle], {}, {}}));
    }
}

void importStep(benchmark::State& state, bool timeUndo) {
    for (auto _ : state) {
        state.PauseTiming();
        catalog::DataSet set = bench::generatedCatalog(kMillion);
        catalog::CatalogHistory history;
        history.beginStep(set, u"Import"_s);
        import(set, state.range(0));
        if (timeUndo) {
            history.endStep(set);
            qsizetype told = 0;
            state.ResumeTiming();
            history.undo(set, [&told](qsizetype, const catalog::DataRow&, bool) { ++told; });
            state.PauseTiming();
            state.counters["rows_told"] = double(told);
            state.ResumeTiming();
        } else {
            state.ResumeTiming();
            history.endStep(set);
        }
        state.PauseTiming();
        set = catalog::DataSet(); // dropping the rows is not part of either
        history.clear();
        state.ResumeTiming();
    }
}

void UndoImport(benchmark::State& state) {
    importStep(state, true);
}

void RecordImport(benchmark::State& state) {
    importStep(state, false);
}

// The heap in use, not the process's resident pages: blocks freed by the stores (a chunk's rows
// copied once the grid's snapshot shared them) are reused, and the pages stay resident.
double heapMiB() {
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Both runs store the same records into their own copy of the catalog, one with a history and
// one without; the copies are kept until both are measured.
void StepMemory(benchmark::State& state) {
    const qsizetype steps = state.range(0);
    const catalog::DataSet& base = bench::generatedCatalog(kMillion);
    for (auto _ : state) {
        const auto storeAll = [&](catalog::DataSet& set, catalog::CatalogHistory* history) {
            const double before = heapMiB();
            for (qsizetype i = 0; i < steps; ++i) {
                if (history)
                    history->beginStep(set, u"Add"_s);
                storeRecord(set, bench::bookTexts(kMillion + i, 5));
                if (history)
                    history->endStep(set);
            }
            return heapMiB() - before;
        };
        catalog::DataSet plain = base;
        const double without = storeAll(plain, nullptr);
        catalog::DataSet recorded = base;
        catalog::CatalogHistory history;
        const double with = storeAll(recorded, &history);
        qsizetype held = 0;
        for (qsizetype s = 0; s < history.stepCount(); ++s)
            held += history.step(s).heldRows();
        state.counters["without_MB"] = without;
        state.counters["with_MB"] = with;
        state.counters["history_MB"] = with - without;
        state.counters["held_rows"] = double(held);
    }
}

} // namespace

BENCHMARK(RecordStep)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(UndoStoredRecord)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(RedoStoredRecord)->Arg(kMillion)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(UndoImport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(RecordImport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(StepMemory)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(1);
