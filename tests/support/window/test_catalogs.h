// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small catalogs made in the test, one record per title.

#include "catalog/catalog_schema.h"

inline void appendTitles(catalog::DataSet& set, const QStringList& titles) {
    catalog::DataTable& books = set.table(catalog::kBooks);
    for (const QString& title : titles) {
        catalog::DataRow row = books.newRow();
        row.setText(catalog::BookTitle, title);
        books.appendRow(row);
    }
}

inline catalog::DataSet catalogWithTitles(const QStringList& titles) {
    catalog::DataSet set = catalog::newCatalog();
    appendTitles(set, titles);
    return set;
}
