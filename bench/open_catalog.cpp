// SPDX-License-Identifier: GPL-3.0-or-later
// open-catalog FILE [--save OUT | --any | --report]: opens a catalog once and prints its size
// on disk, the rows read, the time taken and the peak memory of the process; with --save, also
// the time to write it to OUT; with --any, FILE is read with its own schema (any data-set
// file, such as the hostile shapes of bench/hostile-shapes.py); with --report, also the time
// to build the report designer's report of all its fields, and the peak memory after it.
// For bench/compare.sh.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "reports/report_builder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>
#include <optional>

namespace {

double peakMemoryMiB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

double cpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return double(t.tv_sec) + double(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool save = args.size() == 3 && args[1] == QLatin1StringView("--save");
    const bool any = args.size() == 2 && args[1] == QLatin1StringView("--any");
    const bool report = args.size() == 2 && args[1] == QLatin1StringView("--report");
    if (args.size() != 1 && !save && !any && !report) {
        std::fprintf(stderr, "usage: open-catalog FILE [--save OUT | --any | --report]\n");
        return 2;
    }
    const QString path = args[0];
    QElapsedTimer timer;
    timer.start();
    const catalog::DataSet set =
        any ? catalog::readDataSetXml(path) : catalog::readDataSetXml(path, catalog::newCatalog());
    const double openSeconds = double(timer.nsecsElapsed()) / 1e9;
    const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double peakMiB = peakMemoryMiB();
    std::printf("records %lld\nfile %.1f MiB\nopen %.3f s\npeak memory %.1f MiB\n"
                "peak/file %.2f\n",
                static_cast<long long>(set.tableCount() > 0 ? set.table(0).rowCount() : 0), fileMiB,
                openSeconds, peakMiB, peakMiB / fileMiB);
    if (save) {
        timer.restart();
        catalog::writeDataSetXml(set, args[2]);
        std::printf("save %.3f s\n", double(timer.nsecsElapsed()) / 1e9);
    }
    if (report) {
        timer.restart();
        const double cpuBefore = cpuSeconds();
        const catalog::DataSet built = reports::buildReport(
            set, reports::availableFields(), std::nullopt, catalog::CultureCollation());
        std::printf("report rows %lld\nreport %.3f s\nreport cpu %.3f s\n"
                    "peak memory with report %.1f MiB\n",
                    static_cast<long long>(built.table(0).rowCount()),
                    double(timer.nsecsElapsed()) / 1e9, cpuSeconds() - cpuBefore, peakMemoryMiB());
    }
    return 0;
}
