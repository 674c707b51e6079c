// SPDX-License-Identifier: GPL-3.0-or-later
// File > Import...: a collection kept by another cataloguer, read from its CSV, Tellico or
// GCstar file, mapped and previewed in a dialog, and written as one change of the catalog.

#include "app/form1.h"
#include "app/import/peer_import_dialog.h"
#include "app/records/data_table_model.h"
#include "catalog/catalog_schema.h"

#include <QFileInfo>
#include <QLocale>
#include <QTableView>

using namespace Qt::StringLiterals;

namespace {

// Settings key of the mapping a user made for files with one header.
QString mappingKey(const QString& headerKey) {
    return u"import/mappings/"_s + headerKey;
}

} // namespace

void Form1::menuItem28_Click() {
    if (!checkforunstoredrecord())
        return;
    if (importFileDialog.filter.isEmpty()) {
        importFileDialog.filter = u"Collections|*.csv *.tc *.xml *.gcs|CSV Files|*.csv|"
                                  u"Tellico|*.tc *.xml|GCstar|*.gcs|All Files(*.*)|*.*"_s;
        importFileDialog.title = u"Import a Collection"_s;
    }
    const std::optional<QString> path = m_desktop.openFileName(this, importFileDialog);
    if (!path)
        return;
    importFileDialog.fileName = *path;
    const QString fileName = QFileInfo(*path).fileName();

    PeerImportDialog::MappingMemory memory{
        [this](const QString& header) {
            return m_desktop.setting(mappingKey(header), QString()).toString();
        },
        [this](const QString& header, const QString& mapping) {
            m_desktop.setSetting(mappingKey(header), mapping);
        }};
    const auto importer = [this, fileName](const peer::ImportPlan& plan,
                                           const peer::Preview& preview, peer::ImportMode mode,
                                           const peer::ImportProgress& progress) {
        peer::ImportReport report;
        {
            CatalogChange step(*this, QString());
            report = peer::applyImport(books, plan, preview, mode, collation, QLocale(), progress);
            step.rename(u"Import %1 from %2"_s.arg(catalog::dvdCount(report.added + report.updated),
                                                   fileName));
        }
        if (report.cancelled)
            return false;
        // The collection view shows the catalog with the first record the import wrote.
        if (isShown(panel2))
            resettextboxes();
        setupcombos();
        bindGridToCatalog();
        if (report.firstRecord >= 0)
            dataGrid1->setCurrentIndex(gridModel->index(int(report.firstRecord), 0));
        if (report.added + report.updated + report.loans > 0) {
            changed = true;
            checkautosave();
        }
        checkOverdueLoans(); // loans brought in may be late already
        return true;
    };
    auto* dialog = new PeerImportDialog(this, *path, books, collation, memory, importer);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->readFile();
    dialog->open();
}
