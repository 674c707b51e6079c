// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "import/version1_import.h"

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// The catalog file is written only after every row is stored, so a failed import leaves it
// as it was. Two imports into one catalog take turns.
void importVersion1Command(const QStringList& args, std::FILE*) {
    if (args.size() != 2)
        throw UsageError();
    const QString& folder = args[0];
    const QString& catalogPath = args[1];
    QString reason;
    try {
        CatalogTurn turn(catalogPath);
        catalog::DataSet set =
            turn.identity().exists ? catalog::readCatalogFile(catalogPath) : catalog::newCatalog();
        const legacy::ImportResult result =
            legacy::importVersion1(folder, set, catalog::CultureCollation());
        if (result.ok()) {
            turn.write(set, catalog::Backup::KeepPrevious);
            return;
        }
        reason = result.error;
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    }
    throw std::runtime_error(QString(u"Unable to import Data\n"_s + reason).toStdString());
}

} // namespace

QList<Command> importCommands() {
    return {
        {u"import-v1"_s, u"import-v1 FOLDER CATALOG"_s,
         u"import the DVD table of version 1 in FOLDER into the catalog file CATALOG"_s,
         importVersion1Command},
    };
}

} // namespace tool
