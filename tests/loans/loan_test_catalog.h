// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/keyed_insertion.h"
#include "test_support.h"

namespace loans_test {

using test_support::collation;

// Adds a Books row holding only a title and an ID; every other column is left as an empty string.
inline void addRecord(catalog::DataSet& set, const QString& title, const QString& id) {
    QStringList texts(catalog::BooksColumnCount, QString());
    texts[catalog::BookTitle] = title;
    texts[catalog::BookId] = id;
    // Both helpers insert with the shared test collation, so rows compare the same way the tests
    // expect.
    insertCatalogRow(set, catalog::CatalogTable::Books, texts, collation());
}

// Adds a LoanedTo row for disc id lent to name, with a fixed address and, unless a date is given,
// a fixed loan time.
inline void addLoan(catalog::DataSet& set, const QString& name, const QString& id,
                    const QString& date = QStringLiteral("1/2/26 3:04:05 PM")) {
    insertCatalogRow(set, catalog::CatalogTable::LoanedTo,
                     catalog::loanTexts(name, QStringLiteral("1 Elm Road"), QStringLiteral("Town"),
                                        QStringLiteral("ST"), QStringLiteral("12345"), id, date),
                     collation());
}

} // namespace loans_test
