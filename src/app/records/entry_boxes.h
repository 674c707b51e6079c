// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The entry form's boxes and the catalog cells they hold, paired once: storing the form,
// filling it from a record or a look-up, resetting it and telling whether it was typed in all
// read this table. A new field of the record is a row here, a column in the schema and a box
// in the view's layout.

#include "catalog/catalog_schema.h"

#include <QString>
#include <QStringList>

#include <span>
#include <variant>

class Form1;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

namespace catalog {
class DataRow;
}

struct EntryBox {
    std::variant<QLineEdit * Form1::*, QComboBox * Form1::*, QPlainTextEdit * Form1::*> box;
    catalog::CatalogTable table;
    qsizetype column;
    // What the box holds after a reset.
    QStringView resetText = {};
};

// Every pairing, each table's in column order: "Books" first, then "Rating", "Publishers" and
// "Store". The first column of those three is their key, held by a box of the record (the
// title, the studio, the store) and listed again under the side table only for storing.
std::span<const EntryBox> entryBoxes();
// Whether `box` is a side table's key, a second pairing of a box of the record.
bool isSideKey(const EntryBox& box);

QWidget* entryWidget(const Form1& form, const EntryBox& box);
QString entryText(const Form1& form, const EntryBox& box);
// Sets the text as a user's typing would, with the box's change events.
void setEntryText(Form1& form, const EntryBox& box, const QString& text);

// The row of `table` that the form's boxes hold, every column of it.
QStringList entryRow(const Form1& form, catalog::CatalogTable table);
// Fills the boxes of `table` from its `row` in column order, the key left as it is.
void fillEntryBoxes(Form1& form, catalog::CatalogTable table, const catalog::DataRow& row);
