// SPDX-License-Identifier: GPL-3.0-or-later
// open-catalog FILE [--save OUT | --any]: opens a catalog once and prints its size on disk,
// the rows read, the time taken and the peak memory of the process; with --save, also the
// time to write it to OUT; with --any, FILE is read with its own schema (any data-set file,
// such as the hostile shapes of bench/hostile-shapes.py). For bench/compare.sh.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool save = args.size() == 3 && args[1] == QLatin1StringView("--save");
    const bool any = args.size() == 2 && args[1] == QLatin1StringView("--any");
    if (args.size() != 1 && !save && !any) {
        std::fprintf(stderr, "usage: open-catalog FILE [--save OUT | --any]\n");
        return 2;
    }
    const QString path = args[0];
    QElapsedTimer timer;
    timer.start();
    const catalog::DataSet set =
        any ? catalog::readDataSetXml(path) : catalog::readDataSetXml(path, catalog::newCatalog());
    const double openSeconds = double(timer.nsecsElapsed()) / 1e9;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;
    std::printf("records %lld\nfile %.1f MiB\nopen %.3f s\npeak memory %.1f MiB\n"
                "peak/file %.2f\n",
                static_cast<long long>(set.tableCount() > 0 ? set.table(0).rowCount() : 0), fileMiB,
                openSeconds, peakMiB, peakMiB / fileMiB);
    if (save) {
        timer.restart();
        catalog::writeDataSetXml(set, args[2]);
        std::printf("save %.3f s\n", double(timer.nsecsElapsed()) / 1e9);
    }
    return 0;
}
