// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog_files.h"

#include "catalog/dataset_xml.h"
#include "catalog_generator.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace bench {

// The folder is made on the first call and kept until the program ends, then removed with the
// files written into it.
QString catalogFile(qsizetype records) {
    static QTemporaryDir temporary;
    const QString folder = qEnvironmentVariableIsSet("REELKEEPER_BENCH_DIR")
                               ? qEnvironmentVariable("REELKEEPER_BENCH_DIR")
                               : temporary.path();
    QDir().mkpath(folder);
    const QString path =
        QDir(folder).filePath(u"catalog-"_s + QString::number(records) + u".dvd"_s);
    // A file already there is reused whatever it holds, even one made before the generator
    // changed.
    if (!QFileInfo::exists(path))
        catalog::writeDataSetXml(makeCatalog(records), path);
    return path;
}

} // namespace bench
