// SPDX-License-Identifier: GPL-3.0-or-later
// Storing the entry form, resetting it, and the cover picture's preview.

#include "app/form1.h"
#include "app/records/entry_boxes.h"
#include "catalog/catalog_schema.h"

#include <QComboBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

using namespace Qt::StringLiterals;
using catalog::CatalogTable;

void Form1::button1_Click() {
    if (!storeRecord())
        return;
    resettextboxes();
    button1->setText(u"Add"_s);
}

void Form1::button19_Click() {
    if (storeRecord())
        resetform();
}

void Form1::button2_Click() {
    resettextboxes();
    bindGridToSnapshot();
}

// Every text goes in exactly as it stands in its box, untrimmed and unchecked. Autosave
// writes after the last of the four rows, so that the record, its studio, its store and its
// review reach the file together and a clean `changed` never hides an unsaved review. The four
// rows are one step of the history, named after the entry mode.
//
// An Edit replaces the record it was opened on. When that record has left the catalog since
// (deleted, or gone with the catalog it was in), the form's text would otherwise replace
// nothing or, worse, whatever row is current: the user decides, and Enter goes back to the form.
bool Form1::storeRecord() {
    QString mode = button1->text();
    qsizetype replacing = -1;
    if (mode == u"Edit" && editedRecord) {
        replacing = editedRecordRow();
        if (replacing < 0) {
            if (!m_desktop.askYesNo(this,
                                    u"The DVD this form was opened to edit is no longer in the "
                                    u"catalog. Store the form as a new DVD?\n\nNo goes back to "
                                    u"the form."_s,
                                    u"DVD Not Found"_s, SafeAnswer::No))
                return false;
            mode = u"Add"_s;
        }
    }
    const QString title = CatalogChange::quoted(TITLE->text());
    CatalogChange step(*this, mode == u"Edit"   ? u"Edit "_s + title
                              : mode == u"Copy" ? u"Copy to "_s + title
                                                : u"Add "_s + title);
    const bool replaced = addbook(entryRow(*this, CatalogTable::Books), replacing);
    if (replaced && mode != u"Edit" && mode != u"Copy")
        step.rename(u"Replace "_s + title);
    addpublisher(entryRow(*this, CatalogTable::Publishers));
    addstore(entryRow(*this, CatalogTable::Store));
    addrating(entryRow(*this, CatalogTable::Rating));
    checkautosave();
    return true;
}

QStringList Form1::entryFormTexts() const {
    QStringList texts;
    for (const EntryBox& box : entryBoxes()) {
        if (!isSideKey(box))
            texts.append(entryText(*this, box));
    }
    return texts;
}

// The record's boxes first: emptying the studio and the store runs their look-ups, which may
// fill their sections from a row with an empty key, and those sections are emptied after them.
void Form1::resetform() {
    for (const EntryBox& box : entryBoxes()) {
        if (!isSideKey(box))
            setEntryText(*this, box, box.resetText.toString());
    }
    button1->setText(u"Add"_s);
    editedRecord.reset();
    panel14->hide();
    TITLE->setFocus();
    markEntryFormAtRest();
    updateUndoActions();
}

void Form1::button21_Click() {
    if (const auto path = m_desktop.openFileName(this, openFileDialog2))
        openFileDialog2_FileOk(*path);
}

void Form1::openFileDialog2_FileOk(const QString& path) {
    openFileDialog2.fileName = path;
    cvrss->setText(path);
}

// Runs at every keystroke: a path that names no readable picture simply shows none.
void Form1::cvrss_TextChanged() {
    QPixmap picture;
    const QString path = cvrss->text();
    if (!path.isEmpty() && QFileInfo(path).isFile()) {
        QImageReader reader(path);
        reader.setDecideFormatFromContent(true);
        const QImage image = reader.read();
        if (!image.isNull())
            picture = QPixmap::fromImage(image);
    }
    pictureBox1->setPixmap(picture);
    const QSize size = picture.isNull() ? QSize(0, 0) : picture.size();
    pictureBox1->resize(size);
    // The picture stands 16 and 8 pixels in, and the scrolling reaches its far edges.
    pictureBox1->parentWidget()->resize(pictureBox1->x() + size.width(),
                                        pictureBox1->y() + size.height());
}
