// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small collection for the statistics tests: seven discs with prices in three currencies,
// one blank and two that are no price, genres and stores spelt in several ways, purchase
// dates in several cultures' forms, two reviews and three loans.

#include "report_test_catalog.h"

namespace stats_test {

using namespace catalog;
using namespace Qt::StringLiterals;
using reports_test::collation;
using reports_test::record;

// Builds the small catalog the statistics tests read. The catalog starts from newCatalog(); each
// disc, rating and loan goes in through insertCatalogRow with the tests' collation. addDiscs
// numbers the discs "1", "2" and so on in list order, and addLoan refers to those numbers. A loan
// stays out unless addLoan then stamps a return date on it.
struct Disc {
    QString title, genre, studio, store, price, bought, star;
};

inline void addDiscs(DataSet& set, const QList<Disc>& discs) {
    // The id is raised before each use, so Alien gets "1" and Gattaca "7"; the loans in
    // collection() use these numbers.
    int id = 0;
    for (const Disc& d : discs)
        insertCatalogRow(set, CatalogTable::Books,
                         record(d.title, QString::number(++id),
                                {{BookGenre, d.genre},
                                 {BookStudio, d.studio},
                                 {BookStore, d.store},
                                 {BookPrice, d.price},
                                 {BookPurchaseDate, d.bought},
                                 {BookStar, d.star}}),
                         collation());
}

inline void addLoan(DataSet& set, const QString& name, const QString& id, bool out) {
    insertCatalogRow(set, CatalogTable::LoanedTo,
                     loanTexts(name, u""_s, u""_s, u""_s, u""_s, id, u"3/1/2024 10:00:00 AM"_s),
                     collation());
    // A returned loan is first inserted like an open one. Then every row with this id whose return
    // field still equals kStillOut gets the fixed return time, so an earlier open loan of the same
    // disc would be closed too.
    if (!out) {
        DataTable& loans = set.table(kLoanedTo);
        for (qsizetype i = 0; i < loans.rowCount(); ++i) {
            if (loans.text(i, LoanId) == id && loans.text(i, LoanReturned) == kStillOut)
                loans.setText(i, LoanReturned, u"3/9/2024 6:00:00 PM"_s);
        }
    }
}

inline DataSet collection() {
    DataSet set = newCatalog();
    addDiscs(set, {
                      {u"Alien"_s, u"Horror"_s, u"Fox"_s, u"Mall"_s, u"$14.99"_s, u"3/14/2019"_s,
                       u"Sigourney"_s},
                      {u"Brazil"_s, u"drama"_s, u"Universal"_s, u"mall "_s, u"12,99 €"_s,
                       u"14.03.2019"_s, u"Jonathan"_s},
                      {u"Casablanca"_s, u" Drama"_s, u"Warner"_s, u"Corner Shop"_s, u"5"_s,
                       u"2021-07-01"_s, u"Ingrid"_s},
                      {u"Dune"_s, u"Drama"_s, u"Universal"_s, u""_s, u"about ten"_s,
                       u"last summer"_s, u"Kyle"_s},
                      {u"Eraserhead"_s, u""_s, u"  "_s, u"Corner Shop"_s, u""_s, u""_s, u"Jack"_s},
                      {u"Fargo"_s, u"Thriller"_s, u"Gramercy"_s, u"Mall"_s, u"129,00 DKK"_s,
                       u"1/2/2021"_s, u"Frances"_s},
                      {u"Gattaca"_s, u"Thriller"_s, u"Columbia"_s, u"Mall"_s, u"about ten"_s,
                       u"12/24/2021"_s, u"Ethan"_s},
                  });
    // Rating rows are keyed by title; Brazil's second field is a single space.
    insertCatalogRow(set, CatalogTable::Rating, {u"Alien"_s, u"Tense"_s, u"5"_s}, collation());
    insertCatalogRow(set, CatalogTable::Rating, {u"Brazil"_s, u" "_s, u"4"_s}, collation());
    // Two of the three loans stay out. "Amy" and "amy" differ only in case.
    addLoan(set, u"Amy"_s, u"1"_s, true);
    addLoan(set, u"amy"_s, u"2"_s, false);
    addLoan(set, u"Max"_s, u"3"_s, true);
    return set;
}

} // namespace stats_test
