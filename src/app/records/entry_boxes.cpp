// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/records/entry_boxes.h"

#include "app/form1.h"
#include "app/records/form_texts.h"
#include "catalog/data_row.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

using namespace catalog;

namespace {

// Which box of the form holds which cell.
constexpr auto kBooksTable = CatalogTable::Books;
constexpr auto kRatingTable = CatalogTable::Rating;
constexpr auto kPublishersTable = CatalogTable::Publishers;
constexpr auto kStoreTable = CatalogTable::Store;

// TITLE, PUBLISHER and STORE are each paired twice, once with a "Books" cell and once with a side
// table's cell; isSideKey tells the second pairing apart by its table and column 0. Only cvrtype
// has a reset text, "Case", one of the entries buildEntryFields gives it. Every other box resets
// to an empty text.
const EntryBox kEntryBoxes[] = {
    {&Form1::TITLE, kBooksTable, BookTitle},
    {&Form1::AUTHOR, kBooksTable, BookStar},
    {&Form1::EDITION, kBooksTable, BookDirector},
    {&Form1::YEAR, kBooksTable, BookYear},
    {&Form1::PUBLISHER, kBooksTable, BookStudio},
    {&Form1::ISBN, kBooksTable, BookId},
    {&Form1::PAGES, kBooksTable, BookLength},
    {&Form1::GENRE, kBooksTable, BookGenre},
    {&Form1::STORE, kBooksTable, BookStore},
    {&Form1::PRICE, kBooksTable, BookPrice},
    {&Form1::series, kBooksTable, BookSeries},
    {&Form1::seriespart, kBooksTable, BookPartOfSeries},
    {&Form1::seriesnum, kBooksTable, BookNumberOfSeries},
    {&Form1::coauthor, kBooksTable, BookCoStar},
    {&Form1::purchasedate, kBooksTable, BookPurchaseDate},
    {&Form1::language, kBooksTable, BookProducer},
    {&Form1::original, kBooksTable, BookCountry},
    {&Form1::subgenre, kBooksTable, BookSubgenre},
    {&Form1::room, kBooksTable, BookRoom},
    {&Form1::bookcase, kBooksTable, BookCase},
    {&Form1::shelf, kBooksTable, BookShelf},
    {&Form1::cvrtype, kBooksTable, BookCoverType, u"Case"},
    {&Form1::cvrss, kBooksTable, BookCoverPicture},

    {&Form1::TITLE, kRatingTable, RatingTitle},
    {&Form1::TITLEREVIEW, kRatingTable, RatingReview},
    {&Form1::TITLERATING, kRatingTable, RatingStars},

    {&Form1::PUBLISHER, kPublishersTable, PublisherStudio},
    {&Form1::Address, kPublishersTable, PublisherAddress},
    {&Form1::PUBCITY, kPublishersTable, PublisherCity},
    {&Form1::PUBSTATE, kPublishersTable, PublisherState},
    {&Form1::PUBZIP, kPublishersTable, PublisherZip},
    {&Form1::PUBWEBSITE, kPublishersTable, PublisherWebsite},

    {&Form1::STORE, kStoreTable, StoreName},
    {&Form1::STORERATE, kStoreTable, StoreRating},
    {&Form1::STOREWEBSITE, kStoreTable, StoreWebsite},
};

// What each kind of box holds, and how a text is put in it as typing would.
QString textOf(const QLineEdit* box) {
    // std::visit picks one of these overloads at compile time from the type of the member pointer
    // each variant holds.
    return box->text();
}
QString textOf(const QComboBox* box) {
    return box->currentText();
}
QString textOf(const QPlainTextEdit* box) {
    return reviewText(box);
}
void putText(QLineEdit* box, const QString& text) {
    box->setText(text);
}
void putText(QComboBox* box, const QString& text) {
    // setEditText changes only the typed text and picks no list entry, and it emits
    // editTextChanged like typing does, which the studio and store look-ups listen to.
    box->setEditText(text);
}
void putText(QPlainTextEdit* box, const QString& text) {
    setReviewText(box, text);
}

} // namespace

std::span<const EntryBox> entryBoxes() {
    return kEntryBoxes;
}

bool isSideKey(const EntryBox& box) {
    return box.table != CatalogTable::Books && box.column == 0;
}

QWidget* entryWidget(const Form1& form, const EntryBox& box) {
    // Applying the member pointer to `form` yields the concrete box, which converts to QWidget*
    // whatever alternative it is.
    return std::visit([&](auto member) -> QWidget* { return form.*member; }, box.box);
}

QString entryText(const Form1& form, const EntryBox& box) {
    return std::visit([&](auto member) { return textOf(form.*member); }, box.box);
}

void setEntryText(Form1& form, const EntryBox& box, const QString& text) {
    std::visit([&](auto member) { putText(form.*member, text); }, box.box);
}

QStringList entryRow(const Form1& form, CatalogTable table) {
    // Columns that no box holds stay empty strings, and every box.column must be below the
    // schema's column count. For Publishers, column 0 comes from the PUBLISHER box and the rest
    // from the address boxes.
    QStringList texts(columnNames(table).size());
    for (const EntryBox& box : entryBoxes()) {
        if (box.table == table)
            texts[box.column] = entryText(form, box);
    }
    return texts;
}

void fillEntryBoxes(Form1& form, CatalogTable table, const DataRow& row) {
    for (const EntryBox& box : entryBoxes()) {
        // Column 0 is skipped for every table, so the box that started a look-up keeps its text.
        // The Books boxes are set in list order, so PUBLISHER's look-up runs before STORE's.
        if (box.table == table && box.column != 0)
            setEntryText(form, box, row.text(box.column));
    }
}
