// SPDX-License-Identifier: GPL-3.0-or-later
// The collection grid's binding and the record commands that reach it.
//
// The grid shows "Books" either of the live catalog, where it writes the catalog itself, or of
// a snapshot the window keeps, where every cell typed and every row added or removed is
// repeated on the catalog. Either way its rows stand in catalog order, so the grid's current
// row number is the current record's index in the live catalog.

#include "app/form1.h"
#include "app/records/data_table_model.h"
#include "app/records/form_texts.h"
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace catalog;

namespace {

// The grid shows the record's own columns; those another program keeps in "Books" stay in
// the catalog and its file but out of sight.
void showOwnColumns(QTableView* grid, const DataTableModel* model) {
    for (int column = 0; column < model->columnCount(); ++column)
        grid->setColumnHidden(column, column >= BooksColumnCount);
}

} // namespace

void Form1::bindGridToCatalog() {
    gridSnapshot = DataSet();
    gridModel->bind(&books, kBooks.toString(), DataTableModel::RowEditing::On);
    showOwnColumns(dataGrid1, gridModel);
    if (gridModel->tableRowCount() > 0)
        dataGrid1->setCurrentIndex(gridModel->index(0, 0));
}

void Form1::bindGridToSnapshot() {
    gridSnapshot = books;
    gridModel->bind(&gridSnapshot, kBooks.toString(), DataTableModel::RowEditing::On);
    showOwnColumns(dataGrid1, gridModel);
    if (gridModel->tableRowCount() > 0)
        dataGrid1->setCurrentIndex(gridModel->index(0, 0));
}

bool Form1::gridShowsSnapshot() const {
    return gridModel->boundSet() == &gridSnapshot;
}

qsizetype Form1::currentRecord() const {
    const int row = dataGrid1->currentIndex().row();
    return row >= 0 && row < std::as_const(books).table(kBooks).rowCount() ? row : -1;
}

void Form1::deleteGridRows() {
    const CatalogChange step(*this, u"Delete row"_s);
    QList<int> rows;
    for (const QModelIndex& index : dataGrid1->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        gridModel->removeRows(row, 1);
}

bool Form1::snapshotInStep(int first, int last) const {
    const DataTable& live = std::as_const(books).table(kBooks);
    const DataTable& shown = std::as_const(gridSnapshot).table(kBooks);
    if (live.rowCount() != shown.rowCount())
        return false;
    for (int row = first; row <= last && row < live.rowCount(); ++row) {
        if (!(live.row(row) == shown.row(row)))
            return false;
    }
    return true;
}

// Nothing the window does lets the two part, but should they, a typed cell must not land on
// another record than the one it was typed over: the grid goes back to what the catalog holds.
void Form1::refuseSnapshotEdit() {
    QMetaObject::invokeMethod(
        this,
        [this] {
            bindGridToSnapshot();
            m_desktop.showMessage(this,
                                  u"The grid no longer showed the catalog's DVDs as they are, so "
                                  u"the edit was not made. The grid now shows them again."_s,
                                  u"Edit Not Made"_s, MessageIcon::Warning);
        },
        Qt::QueuedConnection);
}

// Edits are changes the close prompt must know of; they are not worth an autosave write each.
// The grid writes a row only after announcing it, and the row as it was is kept until the
// write is done, so that a value in a cell the user did not change never leaves its pick list
// on the way.
void Form1::watchGridEdits() {
    connect(gridModel, &DataTableModel::tableRowAboutToChange, this, [this](int row) {
        const DataTable& rows = std::as_const(books).table(kBooks);
        const bool existing = row < rows.rowCount();
        if (!beginGridEdit(row, row, existing ? u"Edit cell"_s : u"Add row"_s))
            return;
        m_gridEdit.before = existing ? std::optional(rows.row(row)) : std::nullopt;
    });
    connect(gridModel, &DataTableModel::tableRowChanged, this, &Form1::gridRowChanged);
    connect(gridModel, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) {
                if (!beginGridEdit(first, last, u"Delete row"_s))
                    return;
                const DataTable& rows = std::as_const(books).table(kBooks);
                for (int row = first; row <= last && row < rows.rowCount(); ++row)
                    pickListCounts.rowRemoved(CatalogTable::Books, rows.row(row));
            });
    connect(gridModel, &QAbstractItemModel::rowsRemoved, this,
            [this](const QModelIndex&, int first, int last) { gridRowsRemoved(first, last); });
}

// A row the grid wrote: in a snapshot, the catalog's row becomes the one typed.
void Form1::gridRowChanged(int row) {
    if (m_gridEdit.refused) {
        refuseSnapshotEdit();
        return;
    }
    if (gridShowsSnapshot()) {
        const DataRow& typed = std::as_const(gridSnapshot).table(kBooks).row(row);
        DataTable& live = books.table(kBooks);
        if (row < live.rowCount())
            live.row(row) = keepUnwrittenCells(live.row(row), typed, BooksColumnCount);
        else
            live.appendRow(typed);
    }
    const DataRow& now = std::as_const(books).table(kBooks).row(row);
    pickListCounts.rowAdded(CatalogTable::Books, now);
    if (m_gridEdit.before) {
        pickListCounts.rowRemoved(CatalogTable::Books, *m_gridEdit.before);
        // A cell typed over the record an Edit was opened on leaves it that record.
        if (editedRecord && editedRecord->storage() == m_gridEdit.before->storage())
            editedRecord = now;
    }
    m_gridEdit.before.reset();
    finishGridEdit();
}

void Form1::gridRowsRemoved(int first, int last) {
    if (m_gridEdit.refused) {
        refuseSnapshotEdit();
        return;
    }
    if (gridShowsSnapshot()) {
        for (int row = last; row >= first; --row)
            books.table(kBooks).removeRow(row);
    }
    finishGridEdit();
}

bool Form1::beginGridEdit(int first, int last, const QString& stepName) {
    m_gridEdit.refused = gridShowsSnapshot() && !snapshotInStep(first, last);
    if (m_gridEdit.refused)
        return false;
    history.beginStep(books, stepName);
    m_gridEdit.recording = true;
    pickListCounts.beginChange(books);
    return true;
}

void Form1::finishGridEdit() {
    pickListCounts.endChange(books);
    changed = true;
    endGridStep();
}

void Form1::endGridStep() {
    if (!std::exchange(m_gridEdit.recording, false))
        return;
    history.endStep(books);
    updateUndoActions();
}

void Form1::menuItem8_Click() {
    showhidetable();
    button19->show();
    bindGridToCatalog();
}

void Form1::button15_Click() {
    openEntryFormAs(u"Edit"_s);
}

void Form1::button16_Click() {
    openEntryFormAs(u"Copy"_s);
}

void Form1::openEntryFormAs(const QString& mode) {
    const qsizetype current = currentRecord();
    editedRecord.reset();
    if (current >= 0) {
        editcopy();
        if (mode == u"Edit")
            editedRecord = std::as_const(books).table(kBooks).row(current);
    }
    panel8->hide();
    panel10->hide();
    panel11->hide();
    panel2->show();
    button1->setText(mode);
    button19->hide();
    markEntryFormAtRest();
    updateUndoActions();
}

// A row is one block shared by its copies until a cell of it is written, so the block names the
// record through every insertion, removal and move of the rows around it.
qsizetype Form1::editedRecordRow() const {
    if (!editedRecord)
        return -1;
    const DataTable& rows = std::as_const(books).table(kBooks);
    const void* block = editedRecord->storage();
    for (qsizetype row = 0; row < rows.rowCount(); ++row) {
        if (rows.row(row).storage() == block)
            return row;
    }
    return -1;
}

// No confirmation, and only the record goes: its review, studio, store and loans stay. The
// deletion waits for the next save; closing before it asks.
void Form1::button7_Click() {
    const qsizetype current = currentRecord();
    if (current >= 0) {
        const CatalogChange step(
            *this, u"Delete "_s + CatalogChange::quoted(
                                      std::as_const(books).table(kBooks).text(current, BookTitle)));
        removeRecord(current);
        changed = true;
    }
    bindGridToSnapshot();
    dataGrid1->viewport()->update();
}

// Setting the studio and the store runs their look-ups, and the cover path its preview; the
// title's look-up is not run, as the focus never leaves the title box.
void Form1::editcopy() {
    const qsizetype current = currentRecord();
    if (current < 0)
        return;
    const DataRow row = std::as_const(books).table(kBooks).row(current);
    TITLE->setText(row.text(BookTitle));
    fillFromRecord(row);
    getrating(TITLE->text());
}
