// SPDX-License-Identifier: GPL-3.0-or-later
// The collection grid's binding and the record commands that reach it.
//
// The grid shows "Books" either of the live catalog, where a typed cell changes the catalog,
// or of a snapshot the window keeps, where it changes only the snapshot. Either way its rows
// stand in catalog order, so the grid's current row number is the current record's index in
// the live catalog. Rows are added and removed in the grid only while it shows the catalog
// itself: in a snapshot they would shift its row numbers away from the catalog's, and a
// command would act on another record than the one shown as current.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "records/data_table_model.h"
#include "records/form_texts.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include <algorithm>

using namespace Qt::StringLiterals;
using namespace catalog;

void Form1::bindGridToCatalog() {
    gridSnapshot = DataSet();
    gridModel->bind(&books, kBooks.toString(), DataTableModel::RowEditing::On);
    if (gridModel->tableRowCount() > 0)
        dataGrid1->setCurrentIndex(gridModel->index(0, 0));
}

void Form1::bindGridToSnapshot() {
    gridSnapshot = books;
    gridModel->bind(&gridSnapshot, kBooks.toString());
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
    if (!gridModel->editsRows())
        return;
    QList<int> rows;
    for (const QModelIndex& index : dataGrid1->selectionModel()->selectedRows())
        rows.append(index.row());
    std::sort(rows.begin(), rows.end(), std::greater<>());
    for (int row : rows)
        gridModel->removeRows(row, 1);
}

// Typing into the live catalog's cells, and rows added or removed there, are changes the
// close prompt must know of; they are not worth an autosave write each.
void Form1::gridEdited() {
    if (!gridShowsSnapshot())
        changed = true;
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
    if (currentRecord() >= 0)
        editcopy();
    panel8->hide();
    panel10->hide();
    panel11->hide();
    panel2->show();
    button1->setText(mode);
    button19->hide();
}

// No confirmation, and only the record goes: its review, studio, store and loans stay. The
// deletion waits for the next save; closing before it asks.
void Form1::button7_Click() {
    const qsizetype current = currentRecord();
    if (current >= 0) {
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
