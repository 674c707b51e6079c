// The collection grid's binding and the record commands that reach it.
//
// The grid shows "Books" either of the live catalog, where a typed cell changes the catalog,
// or of a snapshot the window keeps, where it changes only the snapshot. Either way its rows
// stand in catalog order, so the grid's current row number is the current record's index in
// the live catalog.

#include "app/dock_layout.h"
#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "records/data_table_model.h"

#include <QFrame>
#include <QPushButton>
#include <QTableView>

using namespace Qt::StringLiterals;

void Form1::bindGridToCatalog() {
    gridSnapshot = catalog::DataSet();
    gridModel->bind(&books, catalog::kBooks.toString());
}

void Form1::bindGridToSnapshot() {
    gridSnapshot = books;
    gridModel->bind(&gridSnapshot, catalog::kBooks.toString());
    if (gridModel->rowCount() > 0)
        dataGrid1->setCurrentIndex(gridModel->index(0, 0));
}

bool Form1::gridShowsSnapshot() const {
    return gridModel->boundSet() == &gridSnapshot;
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
    if (std::as_const(books).table(catalog::kBooks).rowCount() > 0)
        editcopy();
    panel8->hide();
    panel10->hide();
    panel11->hide();
    panel2->show();
    button1->setText(mode);
    button19->hide();
}

// Delete DVD: the records issue removes the current record and rebinds to a snapshot.
void Form1::button7_Click() {}

// Fills the entry form from the current record; the entry form's issue fills this in.
void Form1::editcopy() {}

void Form1::button25_Click() {
    panel15->show();
}

void Form1::button27_Click() {
    panel15->hide();
}
