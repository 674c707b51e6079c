// SPDX-License-Identifier: GPL-3.0-or-later
// make-catalog RECORDS OUT: writes a generated catalog of realistic shape.

#include "catalog/dataset_xml.h"
#include "catalog_generator.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-catalog RECORDS OUT\n");
        return 2;
    }
    catalog::writeDataSetXml(bench::makeCatalog(QByteArray(argv[1]).toLongLong()),
                             QString::fromLocal8Bit(argv[2]));
    return 0;
}
