// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's commands, the unsaved-changes prompt and Autosave.
//
// A file is read into a fresh catalog and only then swapped in, and written through a save
// file, so a file that cannot be read or written leaves the catalog, the previous file and
// `changed` as they were; the user is told which file and why, and the program goes on.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QTableView>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

// A big catalog takes a few seconds to read or write; the pointer says so meanwhile.
class WaitCursor {
public:
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

const QString kSaveFailedCaption = u"Save Failed"_s;
const QString kOpenFailedCaption = u"Open Failed"_s;

} // namespace

void Form1::buildCatalogDialogs() {
    // Both keep the dialog's own title.
    openFileDialog1.filter =
        u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML|All Files(*.*)|*.*"_s;
    openFileDialog1.defaultExtension = u"cds"_s;
    saveFileDialog1.filter = u"Reelkeeper (*.dvd)|*.dvd|XML Files(*.XML)|*.XML"_s;
    saveFileDialog1.defaultExtension = u"cds"_s;
}

void Form1::newvarnath() {
    changed = false;
    books = catalog::newCatalog();
    saveFileDialog1.fileName.clear();
    autosave->hide();
    autosave->setChecked(false);
    history.clear();
    updateUndoActions();
}

bool Form1::writeCatalog(const QString& path) {
    try {
        const WaitCursor busy;
        catalog::writeDataSetXml(books, path, catalog::Backup::KeepPrevious);
        history.markSaved();
        return true;
    } catch (const std::exception& error) {
        m_desktop.showMessage(this,
                              QString::fromStdString(error.what()) +
                                  u"\n\nThe catalog was not saved and is still open, with its "
                                  u"changes."_s,
                              kSaveFailedCaption, MessageIcon::Warning);
        return false;
    }
}

// Yes saves exactly as the Save command does, asking for a name when there is none; No lets
// the command go on. A write that failed, or a Save As cancelled from here, holds the command
// back: going on would throw away the catalog the user just asked to keep.
bool Form1::checkforchanges() {
    if (!changed)
        return true;
    if (!m_desktop.askYesNo(this, u"Do you wish to save changes?"_s, u"Changes Made"_s))
        return true;
    if (catalogFileName().isEmpty()) {
        const auto path = m_desktop.saveFileName(this, saveFileDialog1);
        return path && saveFileDialog1_FileOk(*path);
    }
    return saveCatalog();
}

// The form's texts are nowhere else: closing or replacing the catalog would drop them unseen.
// No goes back to the form, with what was typed.
bool Form1::checkforunstoredrecord() {
    if (entryFormTexts() == entryFormAtRest)
        return true;
    if (m_desktop.askYesNo(this, u"The DVD in the form has not been stored. Discard it?"_s,
                           u"DVD Not Stored"_s)) {
        resetform();
        return true;
    }
    if (!isShown(panel2))
        showhidetable();
    return false;
}

void Form1::checkautosave() {
    if (autosave->isChecked() && writeCatalog(catalogFileName()))
        changed = false;
}

void Form1::menuItem9_Click() {
    if (!checkforunstoredrecord() || !checkforchanges())
        return;
    newvarnath();
    setupcombos();
    dataGrid1->hide();
    bindGridToCatalog();
    dataGrid1->show();
}

void Form1::menuItem2_Click() {
    if (!checkforunstoredrecord() || !checkforchanges())
        return;
    if (const auto path = m_desktop.openFileName(this, openFileDialog1))
        openFileDialog1_FileOk(*path);
}

void Form1::openFileDialog1_FileOk(const QString& path) {
    openFileDialog1.fileName = path;
    catalog::DataSet opened;
    try {
        const WaitCursor busy;
        opened = catalog::readCatalogFile(path);
    } catch (const std::exception& error) {
        m_desktop.showMessage(this,
                              QString::fromStdString(error.what()) +
                                  u"\n\nThe catalog that was open stays open."_s,
                              kOpenFailedCaption, MessageIcon::Warning);
        return;
    }
    newvarnath();
    books = std::move(opened);
    dataGrid1->hide();
    saveFileDialog1.fileName = path;
    autosave->show();
    bindGridToCatalog();
    dataGrid1->show();
    setupcombos();
}

void Form1::menuItem3_Click() {
    if (catalogFileName().isEmpty())
        menuItem4_Click();
    else
        saveCatalog();
}

bool Form1::saveCatalog() {
    if (!writeCatalog(catalogFileName()))
        return false;
    changed = false;
    return true;
}

void Form1::menuItem4_Click() {
    if (const auto path = m_desktop.saveFileName(this, saveFileDialog1))
        saveFileDialog1_FileOk(*path);
}

bool Form1::saveFileDialog1_FileOk(const QString& path) {
    if (!writeCatalog(path))
        return false;
    saveFileDialog1.fileName = path;
    changed = false;
    autosave->show();
    return true;
}

void Form1::menuItem6_Click() {
    close();
}
