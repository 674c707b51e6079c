// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The catalog: the data set "Catalog of Books" with its five tables and their text columns,
// in the order in which other code addresses them by index.

#include "catalog/data_set.h"

#include <QLocale>

namespace catalog {

inline constexpr QStringView kCatalogName = u"Catalog of Books";
inline constexpr QStringView kBooks = u"Books";
inline constexpr QStringView kPublishers = u"Publishers";
inline constexpr QStringView kRating = u"Rating";
inline constexpr QStringView kStore = u"Store";
inline constexpr QStringView kLoanedTo = u"Loaned to";

// The text of "Returned" while a disc is out.
inline constexpr QStringView kStillOut = u"Still Out";

enum class CatalogTable { Books, Publishers, Rating, Store, LoanedTo };

// Column indices of "Books".
enum BooksColumn : qsizetype {
    BookTitle = 0,
    BookStar,
    BookDirector,
    BookYear,
    BookStudio,
    BookId,
    BookLength,
    BookGenre,
    BookStore,
    BookPrice,
    BookSeries,
    BookPartOfSeries,
    BookNumberOfSeries,
    BookCoStar,
    BookPurchaseDate,
    BookProducer,
    BookCountry,
    BookSubgenre,
    BookRoom,
    BookCase,
    BookShelf,
    BookCoverType,
    BookCoverPicture,
    BooksColumnCount
};

// Column indices of "Publishers": a studio's address book entry.
enum PublisherColumn : qsizetype {
    PublisherStudio = 0,
    PublisherAddress,
    PublisherCity,
    PublisherState,
    PublisherZip,
    PublisherWebsite,
    PublisherColumnCount
};

// Column indices of "Rating": a DVD's review, keyed by its title.
enum RatingColumn : qsizetype { RatingTitle = 0, RatingReview, RatingStars, RatingColumnCount };

// Column indices of "Store".
enum StoreColumn : qsizetype { StoreName = 0, StoreRating, StoreWebsite, StoreColumnCount };

// Column indices of "Loaned to".
enum LoanColumn : qsizetype {
    LoanName = 0,
    LoanAddress,
    LoanCity,
    LoanState,
    LoanZip,
    LoanId,
    LoanDate,
    LoanReturned,
    LoanColumnCount
};

QString tableName(CatalogTable table);
// "1 DVD", "1,234 DVDs": a count of records as messages and pages say it, in `locale`'s digits.
QString dvdCount(qsizetype count, const QLocale& locale = QLocale());
// The column of "Books" that a search, filter or count field names: the column of that name,
// except "Year", which names "Year Released".
QString booksColumnOfField(QStringView field);
const QStringList& columnNames(CatalogTable table);
// The tables in catalog order.
const QList<CatalogTable>& catalogTables();

// A fresh, empty catalog: the five tables in order, each with all its columns, no rows.
DataSet newCatalog();

// Reads a catalog file into a fresh catalog: rows of the five tables, cells of their columns.
// A data-set file that holds tables but none of the catalog's (a saved report, say) is refused
// with a FileFormatError saying the named file is not a catalog, so that it never becomes the
// catalog file and is overwritten by the next save. A file without any table reads as an
// empty catalog. Tables and columns that are not the catalog's are kept after its own (tables
// after the five, columns after a table's own, in file order), so that writing the catalog
// writes them back.
DataSet readCatalogFile(const QString& path);

} // namespace catalog
