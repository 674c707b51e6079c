// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the data-set reader. A file either fails with FileFormatError or
// reads; what reads must write and read back to the same data set.

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdint>
#include <cstdlib>

using namespace Qt::StringLiterals;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const bool asCatalog : {false, true}) {
        try {
            const catalog::DataSet set =
                asCatalog ? catalog::parseDataSetXml(bytes, u"fuzz"_s, catalog::newCatalog())
                          : catalog::parseDataSetXml(bytes, u"fuzz"_s);
            const catalog::DataSet again =
                catalog::parseDataSetXml(catalog::dataSetXmlBytes(set), u"again"_s);
            if (!(again == set))
                std::abort();
        } catch (const catalog::FileFormatError&) {
        }
    }
    return 0;
}
