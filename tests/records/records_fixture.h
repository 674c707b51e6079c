// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The main window with a catalog made in the test, and shorthands for the entry form.

#include "form_fixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStringListModel>

class RecordsTest : public FormTest {
protected:
    // Appends a record with the given title, ID, studio and store; other cells unset.
    void addRecord(const QString& title, const QString& id, const QString& studio = QString(),
                   const QString& store = QString()) {
        catalog::DataTable& rows = form->books.table(catalog::kBooks);
        catalog::DataRow row = rows.newRow();
        row.setText(catalog::BookTitle, title);
        row.setText(catalog::BookId, id);
        row.setText(catalog::BookStudio, studio);
        row.setText(catalog::BookStore, store);
        rows.appendRow(row);
    }
    void addRow(QStringView table, const QStringList& texts) {
        catalog::DataTable& rows = form->books.table(table);
        catalog::DataRow row = rows.newRow();
        for (qsizetype i = 0; i < texts.size(); ++i)
            row.setText(i, texts[i]);
        rows.appendRow(row);
    }
    const catalog::DataTable& table(QStringView name) const {
        return std::as_const(form->books).table(name);
    }
    QStringList column(QStringView name, qsizetype column) const {
        QStringList texts;
        for (const catalog::DataRow& row : table(name).rows())
            texts.append(row.text(column));
        return texts;
    }
    static QStringList entries(const QComboBox* box) {
        return static_cast<const QStringListModel*>(box->model())->stringList();
    }
    // Shows the live catalog in the grid with `row` current, as the user would leave it.
    void selectRecord(int row) {
        form->bindGridToCatalog();
        form->dataGrid1->setCurrentIndex(form->dataGrid1->model()->index(row, 0));
    }
};
