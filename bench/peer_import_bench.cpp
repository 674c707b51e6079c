// SPDX-License-Identifier: GPL-3.0-or-later
// Importing another cataloguer's CSV of 100k discs into an empty catalog, against opening a
// catalog of as many records: the CSV is the bench catalog's Books table as reelkeeper-tool csv
// writes it (RFC 4180, CR LF, a header of column names).

#include "catalog/catalog_schema.h"
#include "catalog_files.h"
#include "import/peer_apply.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

void appendField(QByteArray& out, QStringView text) {
    const QByteArray bytes = text.toUtf8();
    if (!bytes.contains(',') && !bytes.contains('"') && !bytes.contains('\n') &&
        !bytes.contains('\r')) {
        out += bytes;
        return;
    }
    out += '"';
    out += QByteArray(bytes).replace("\"", "\"\"");
    out += '"';
}

// The bench catalog of `records` as a CSV file, made once per size.
QString csvFile(qsizetype records) {
    static std::map<qsizetype, std::unique_ptr<QTemporaryDir>> folders;
    std::unique_ptr<QTemporaryDir>& dir = folders[records];
    const QString path =
        (dir ? *dir : *(dir = std::make_unique<QTemporaryDir>())).filePath(u"books.csv"_s);
    if (QFile::exists(path))
        return path;
    const catalog::DataSet set = catalog::readCatalogFile(bench::catalogFile(records));
    const catalog::DataTable& books = set.table(catalog::kBooks);
    QByteArray out;
    for (qsizetype column = 0; column < books.columnCount(); ++column) {
        if (column > 0)
            out += ',';
        appendField(out, books.columnName(column));
    }
    out += "\r\n";
    for (const catalog::DataRow& row : books.rows()) {
        for (qsizetype column = 0; column < books.columnCount(); ++column) {
            if (column > 0)
                out += ',';
            appendField(out, row.view(column));
        }
        out += "\r\n";
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size())
        throw std::runtime_error("cannot write the CSV");
    return path;
}

void BM_OpenCatalogFile(benchmark::State& state) {
    const QString path = bench::catalogFile(state.range(0));
    for (auto _ : state) {
        catalog::DataSet set = catalog::readCatalogFile(path);
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_OpenCatalogFile)->Arg(100000)->Unit(benchmark::kMillisecond);

// Everything the tool does between reading the file and writing the catalog.
void BM_ImportPeerCsv(benchmark::State& state) {
    const QString path = csvFile(state.range(0));
    const catalog::CultureCollation collation(QLocale(QLocale::English, QLocale::UnitedStates));
    catalog::DataSet set;
    for (auto _ : state) {
        state.PauseTiming();
        set = catalog::newCatalog();
        state.ResumeTiming();
        const peer::SourceFile source = peer::readSourceFile(path);
        const peer::ImportPlan plan = peer::planImport(source, peer::guessMapping(source));
        const peer::Preview preview = peer::previewImport(plan, set, collation);
        const peer::ImportReport report =
            peer::applyImport(set, plan, preview, peer::ImportMode::Append, collation);
        if (report.added != state.range(0))
            state.SkipWithError("not every row was added");
        benchmark::DoNotOptimize(set);
    }
}
BENCHMARK(BM_ImportPeerCsv)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
