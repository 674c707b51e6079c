// The window's keyed sorted insertions: each puts one row at its sorted place through the
// core and then takes its own after-steps.

#include "app/form1.h"
#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QPushButton>

using namespace Qt::StringLiterals;
using catalog::CatalogTable;

// Only the entry form calls this (the import inserts through the core), so an "Edit" caption
// always means the form holds the current record, which the stored one replaces.
void Form1::addbook(const QStringList& texts) {
    if (button1->text() == u"Edit") {
        const qsizetype current = currentRecord();
        if (current >= 0)
            books.table(catalog::kBooks).removeRow(current);
    }
    catalog::insertCatalogRow(books, CatalogTable::Books, texts, collation);
    bindGridToSnapshot();
    changed = true;
}

void Form1::addpublisher(const QString& studio, const QString& address, const QString& city,
                         const QString& state, const QString& zip, const QString& website) {
    catalog::insertCatalogRow(books, CatalogTable::Publishers,
                              {studio, address, city, state, zip, website}, collation);
}

void Form1::addrating(const QString& title, const QString& review, const QString& rating) {
    catalog::insertCatalogRow(books, CatalogTable::Rating, {title, review, rating}, collation);
}

void Form1::addstore(const QString& store, const QString& rating, const QString& website) {
    catalog::insertCatalogRow(books, CatalogTable::Store, {store, rating, website}, collation);
    checkautosave();
}

void Form1::addloan(const QString& name, const QString& add, const QString& city,
                    const QString& state, const QString& zip, const QString& isbn,
                    const QString& date) {
    catalog::insertCatalogRow(books, CatalogTable::LoanedTo,
                              catalog::loanTexts(name, add, city, state, zip, isbn, date),
                              collation);
    changed = true;
    checkautosave();
}
