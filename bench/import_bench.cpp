// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a version-1 DVD table and importing it into an empty catalog, 10k and 100k rows.

#include "catalog/catalog_schema.h"
#include "catalog_generator.h"
#include "dbase_writer.h"
#include "import/version1_import.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A folder with a dvd.dbf of `rows` version-1 rows, made once per size.
const QTemporaryDir& version1Folder(qsizetype rows) {
    static std::map<qsizetype, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& dir = folders[rows];
    if (!dir) {
        dir = std::make_unique<QTemporaryDir>();
        testdbf::TableLayout layout{testdbf::version1Fields(), {}, 0x03, 0x57};
        layout.rows.reserve(rows);
        for (qsizetype i = 0; i < rows; ++i) {
            const QStringList book = bench::bookTexts(i);
            auto cell = [&](qsizetype column) {
                return book[column].toLatin1();
            };
            const QByteArray date =
                QByteArray::number(19900101 + (i % 28) + (i % 12) * 100 + (i % 30) * 10000);
            layout.rows.append({{cell(catalog::BookId), cell(catalog::BookTitle),
                                 cell(catalog::BookGenre), cell(catalog::BookStar), "",
                                 cell(catalog::BookDirector), "", cell(catalog::BookYear),
                                 cell(catalog::BookLength), cell(catalog::BookStore), date, "T"}});
        }
        testdbf::writeFile(dir->filePath(u"dvd.dbf"_s), testdbf::dbaseTable(layout));
    }
    return *dir;
}

void BM_ReadVersion1Table(benchmark::State& state) {
    const QString folder = version1Folder(state.range(0)).path();
    for (auto _ : state) {
        dbase::Table table = legacy::readVersion1Table(folder);
        benchmark::DoNotOptimize(table);
    }
}
BENCHMARK(BM_ReadVersion1Table)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ImportVersion1(benchmark::State& state) {
    const QString folder = version1Folder(state.range(0)).path();
    const catalog::CultureCollation collation(QLocale(QLocale::English, QLocale::UnitedStates));
    // The import leaves its catalog to the user, who goes on working with it: the catalog is
    // dropped outside the timed part, before the next import starts.
    catalog::DataSet set;
    for (auto _ : state) {
        state.PauseTiming();
        set = catalog::newCatalog();
        state.ResumeTiming();
        const legacy::ImportResult result = legacy::importVersion1(folder, set, collation);
        if (!result.ok() || result.stored != state.range(0))
            state.SkipWithError(result.error.toUtf8().constData());
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_ImportVersion1)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
