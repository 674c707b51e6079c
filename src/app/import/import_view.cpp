// SPDX-License-Identifier: GPL-3.0-or-later
// The import view: covers the entry view's top section while it is shown, and copies the
// earlier version's table into the catalog.

#include "app/controls.h"
#include "app/dock_layout.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "import/version1_import.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QUrl>

using namespace Qt::StringLiterals;

namespace {

// Where the earlier version kept its data unless the user says otherwise.
QString defaultVersion1Folder() {
    return QDir::toNativeSeparators(QDir::home().filePath(u"Reelkeeper Version 1"_s)) +
           QDir::separator();
}

} // namespace

void Form1::buildImportView() {
    // Built after the entry form, so it stands in front of the form's groups.
    panel20 = newPanel(panel1, u"panel20"_s, QRect(256, 192, 576, 136), false);
    label54 = new QLabel(
        u"If this is not the directory that contains your dvd datafile, please change"_s, panel20);
    label54->setObjectName(u"label54"_s);
    label54->setGeometry(16, 8, 560, 23);
    dir = new QLineEdit(defaultVersion1Folder(), panel20);
    dir->setObjectName(u"dir"_s);
    dir->setGeometry(48, 40, 480, 26);
    label55 = new QLabel(panel20);
    label55->setObjectName(u"label55"_s);
    label55->setGeometry(16, 72, 136, 56);
    label55->setWordWrap(true);
    button32 = newPillButton(panel20, u"button32"_s, u"Import"_s, QRect(160, 88, 96, 32), 12);
    button33 = newPillButton(panel20, u"button33"_s, u"Cancel"_s, QRect(272, 88, 96, 32), 12);
    for (QPushButton* button : {button32, button33})
        button->setFocusPolicy(Qt::StrongFocus);
    connect(button32, &QPushButton::clicked, this, [this] { button32_Click(); });
    connect(button33, &QPushButton::clicked, this, [this] { button33_Click(); });
    // Within the entry form's chain, after the last field of its top section.
    const QList<QWidget*> tabOrder{purchasedate, button32, dir, button33, TITLERATING};
    for (qsizetype i = 1; i < tabOrder.size(); ++i)
        setTabOrder(tabOrder[i - 1], tabOrder[i]);
}

void Form1::menuItem27_Click() {
    showhidetable();
    panel20->show();
    dockIn(panel20, Dock::Fill);
}

// Every row goes through the same four insertions as a stored record, never removing the
// current record whatever mode the entry form is in. The grid's snapshot and the Autosave
// write come once at the end rather than after every row: the catalog, its file and
// `changed` end up the same.
void Form1::button32_Click() {
    legacy::ImportResult result;
    {
        CatalogChange step(*this, QString());
        result = legacy::importVersion1(dir->text(), books, catalog::CultureCollation());
        step.rename(u"Import "_s + catalog::dvdCount(result.stored));
    }
    if (result.stored > 0) {
        bindGridToSnapshot();
        changed = true;
        if (autosave->isChecked()) {
            if (!writeCatalog(catalogFileName())) {
                // The rows are in the catalog and stay there, unsaved; the view stays so that
                // the user reads why.
                label55->setText(
                    u"%1 rows were imported, but %2 could not be written."_s.arg(result.stored)
                        .arg(QFileInfo(catalogFileName()).fileName()));
                label55->setToolTip(QDir::toNativeSeparators(catalogFileName()));
                return;
            }
            changed = false;
        }
    }
    if (!result.ok()) {
        label55->setText(u"Unable to import Data"_s);
        label55->setToolTip(result.error);
        checkDataAccessVersion();
        return;
    }
    panel20->hide();
    resettextboxes();
}

void Form1::button33_Click() {
    panel20->hide();
    resettextboxes();
}

void Form1::checkDataAccessVersion() {
    const std::optional<QString> version = desktop().dataAccessVersion();
    if (!version || !catalog::CultureCollation().less(*version, u"2.6"))
        return;
    if (desktop().askYesNo(
            this,
            u"We need to update your database drivers. Attempt to download MDAC 2.6 from Microsoft?"_s,
            u"Update Files"_s))
        // A browser that does not start ends the check silently, as it always has.
        desktop().openWithAssociatedProgram(
            this, QUrl(u"https://www.microsoft.com/en-us/download/details.aspx?id=9"_s),
            OpenWith::Browser, {});
}
