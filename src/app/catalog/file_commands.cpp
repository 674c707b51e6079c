// SPDX-License-Identifier: GPL-3.0-or-later
// The File menu's commands, the unsaved-changes prompt and Autosave.
//
// A file is read into a fresh catalog and only then swapped in, and written through a save
// file, so a file that cannot be read or written leaves the catalog, the previous file and
// `changed` as they were; the user is told which file and why, and the program goes on.
// Every write goes through writeCatalog, which never replaces unasked a file that another
// program changed since it was read or written here, nor a file marked read-only.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QCheckBox>
#include <QDir>
#include <QGuiApplication>
#include <QTableView>

#include <chrono>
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
const QString kProgram = u"reelkeeper"_s;

// How long a save waits for a tool run that is changing the catalog. After that it goes on:
// whichever of the two writes second finds the file changed and does not replace it unasked.
constexpr std::chrono::seconds kWriteWait{10};

QString named(const QString& path) {
    return QDir::toNativeSeparators(path) + u"\n\n"_s;
}

enum ChangedFileChoice { Overwrite, SaveElsewhere, CancelSave };

ChangedFileChoice askAboutChangedFile(Desktop& desktop, QWidget* parent, const QString& path) {
    return ChangedFileChoice(desktop.askChoice(
        parent,
        named(path) + u"The file has been changed by another program since it was opened. "
                      u"Overwrite it, save under another name, or cancel?"_s,
        u"File Changed"_s, {u"Overwrite"_s, u"Save As\u2026"_s, u"Cancel"_s}, CancelSave,
        CancelSave));
}

bool askToSaveInsteadOfReadOnly(Desktop& desktop, QWidget* parent, const QString& path) {
    return desktop.askChoice(parent,
                             named(path) +
                                 u"The file is read-only, so the catalog was not saved there. "
                                 u"Save it under another name?"_s,
                             u"Read-Only File"_s, {u"Save As\u2026"_s, u"Cancel"_s}, 0, 1) == 0;
}

// Another window or a tool run has the catalog open for changes: opening it too is the user's
// call, as two writers would each save over the other's changes.
bool openDespiteHolder(Desktop& desktop, QWidget* parent, const QString& path) {
    const std::optional<catalog::LockHolder> holder = catalog::CatalogLock::holderOf(path);
    if (!holder)
        return true;
    const QString who =
        u"%1 (process %2 on %3)"_s.arg(holder->program).arg(holder->pid).arg(holder->host);
    return desktop.askChoice(parent,
                             named(path) + u"This catalog is open for changes in "_s + who +
                                 u". Open it anyway?"_s,
                             u"Catalog in Use"_s, {u"Open Anyway"_s, u"Cancel"_s}, 1, 1) == 0;
}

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
    catalogOnDisk = {};
    catalogMark.clear();
    checkOverdueLoans();
}

bool Form1::writeCatalog(const QString& path) {
    catalog::SaveOptions options;
    options.expected = catalogOnDisk.expectedAt(path);
    for (;;) {
        try {
            const WaitCursor busy;
            catalog::CatalogLock lock(path);
            lock.lock(kWriteWait);
            const catalog::SavedFile saved = catalog::saveDataSetFile(books, path, options);
            lock.unlock();
            history.markSaved();
            saveFileDialog1.fileName = path;
            catalogOnDisk = {path, saved.identity};
            if (catalogMark.path() != path)
                catalogMark.set(path, kProgram);
            if (!saved.backupProblem.isEmpty() && toldNoBackup != path) {
                toldNoBackup = path;
                m_desktop.showMessage(
                    this,
                    named(path) + u"The catalog was saved; no backup copy could be kept: "_s +
                        saved.backupProblem + u'.',
                    u"Saved Without Backup"_s, MessageIcon::Warning);
            }
            return true;
        } catch (const catalog::FileChangedError& error) {
            const ChangedFileChoice choice = askAboutChangedFile(m_desktop, this, path);
            if (choice != Overwrite)
                return choice == SaveElsewhere && saveCatalogElsewhere();
            options.expected = error.found();
        } catch (const catalog::ReadOnlyFileError&) {
            return askToSaveInsteadOfReadOnly(m_desktop, this, path) && saveCatalogElsewhere();
        } catch (const std::exception& error) {
            m_desktop.showMessage(this,
                                  QString::fromStdString(error.what()) +
                                      u"\n\nThe catalog was not saved and is still open, with its "
                                      u"changes."_s,
                                  kSaveFailedCaption, MessageIcon::Warning);
            return false;
        }
    }
}

bool Form1::saveCatalogElsewhere() {
    const auto path = m_desktop.saveFileName(this, saveFileDialog1);
    return path && saveFileDialog1_FileOk(*path);
}

// Yes saves exactly as the Save command does, asking for a name when there is none; No lets
// the command go on. A write that failed, or a Save As cancelled from here, holds the command
// back: going on would throw away the catalog the user just asked to keep.
bool Form1::checkforchanges() {
    if (!changed)
        return true;
    if (!m_desktop.askYesNo(this, u"Do you wish to save changes?"_s, u"Changes Made"_s))
        return true;
    if (catalogFileName().isEmpty())
        return saveCatalogElsewhere();
    return saveCatalog();
}

// The form's texts are nowhere else: closing or replacing the catalog would drop them unseen.
// No goes back to the form, with what was typed.
bool Form1::checkforunstoredrecord() {
    if (entryFormTexts() == entryFormAtRest)
        return true;
    if (m_desktop.askYesNo(this, u"The DVD in the form has not been stored. Discard it?"_s,
                           u"DVD Not Stored"_s, SafeAnswer::No)) {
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
    if (!openDespiteHolder(m_desktop, this, path))
        return;
    catalog::OpenedCatalog opened;
    try {
        const WaitCursor busy;
        opened = catalog::openCatalogFile(path);
    } catch (const std::exception& error) {
        m_desktop.showMessage(this,
                              QString::fromStdString(error.what()) +
                                  u"\n\nThe catalog that was open stays open."_s,
                              kOpenFailedCaption, MessageIcon::Warning);
        return;
    }
    newvarnath();
    books = std::move(opened.catalog);
    catalogOnDisk = {path, opened.identity};
    catalogMark.set(path, kProgram);
    dataGrid1->hide();
    saveFileDialog1.fileName = path;
    autosave->show();
    bindGridToCatalog();
    dataGrid1->show();
    setupcombos();
    checkOverdueLoans();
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
    saveCatalogElsewhere();
}

// The written path is the catalog file name from now on; writeCatalog made it so, as the user
// may have saved under yet another name from a question it asked.
bool Form1::saveFileDialog1_FileOk(const QString& path) {
    if (!writeCatalog(path))
        return false;
    changed = false;
    autosave->show();
    return true;
}

void Form1::menuItem6_Click() {
    close();
}
