// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small catalog for the report tests: four records out of title order, their reviews and
// their stores, built the way the entry form stores them.

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/keyed_insertion.h"
#include "test_support.h"

#include <QMap>

namespace reports_test {

using test_support::collation;

// A record with its title, ID and the given further columns; the rest are empty texts.
inline QStringList record(const QString& title, const QString& id,
                          const QMap<catalog::BooksColumn, QString>& more = {}) {
    QStringList texts(catalog::BooksColumnCount, QString());
    texts[catalog::BookTitle] = title;
    texts[catalog::BookId] = id;
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        texts[it.key()] = it.value();
    return texts;
}

inline catalog::DataSet sampleCatalog() {
    using namespace catalog;
    DataSet set = newCatalog();
    const QList<QStringList> records = {
        record(QStringLiteral("Zorro"), QStringLiteral("4"),
               {{BookGenre, QStringLiteral("Western")},
                {BookYear, QStringLiteral("1999")},
                {BookStore, QStringLiteral("Corner Shop")}}),
        record(QStringLiteral("Alien"), QStringLiteral("1"),
               {{BookGenre, QStringLiteral(" drama ")},
                {BookYear, QStringLiteral("1979")},
                {BookStore, QStringLiteral("Mall")}}),
        record(QStringLiteral("alien"), QStringLiteral("2"),
               {{BookGenre, QStringLiteral("DRAMA")},
                {BookYear, QStringLiteral("1999")},
                {BookStore, QStringLiteral("mall")}}),
        record(QStringLiteral("Heat"), QStringLiteral("3"),
               {{BookGenre, QStringLiteral("Drama Noir")},
                {BookYear, QStringLiteral(" 1999")},
                {BookStore, QStringLiteral("Corner Shop")}}),
    };
    for (const QStringList& texts : records)
        insertCatalogRow(set, CatalogTable::Books, texts, collation());
    // Reviews for two titles only; "alien" (lower case) is a different key from "Alien".
    insertCatalogRow(set, CatalogTable::Rating,
                     {QStringLiteral("Alien"), QStringLiteral("Tense"), QStringLiteral("5")},
                     collation());
    insertCatalogRow(set, CatalogTable::Rating,
                     {QStringLiteral("Zorro"), QStringLiteral("Fun"), QStringLiteral("3")},
                     collation());
    insertCatalogRow(set, CatalogTable::Store,
                     {QStringLiteral("Mall"), QStringLiteral("4 stars"), QString()}, collation());
    return set;
}

} // namespace reports_test
