// open-catalog FILE: opens a catalog once and prints its size on disk, the rows read and the
// peak memory of the process, for the memory figure.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <sys/resource.h>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: open-catalog FILE\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const catalog::DataSet set = catalog::readDataSetXml(path, catalog::newCatalog());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const double fileMiB = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const double peakMiB = double(usage.ru_maxrss) / 1024.0;
    std::printf("records %lld\nfile %.1f MiB\npeak memory %.1f MiB\npeak/file %.2f\n",
                static_cast<long long>(set.table(0).rowCount()), fileMiB, peakMiB,
                peakMiB / fileMiB);
    return 0;
}
