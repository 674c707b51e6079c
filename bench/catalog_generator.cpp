#include "catalog_generator.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QStringList>

#include <algorithm>
#include <random>

using namespace Qt::StringLiterals;

namespace bench {

namespace {

const QStringList kWords = {
    u"Night"_s,  u"Return"_s, u"Shadow"_s, u"River"_s,   u"Last"_s,     u"Summer"_s,  u"Empire"_s,
    u"Silent"_s, u"Garden"_s, u"Storm"_s,  u"Journey"_s, u"Stranger"_s, u"Golden"_s,  u"City"_s,
    u"Winter"_s, u"Secret"_s, u"Ocean"_s,  u"Broken"_s,  u"Island"_s,   u"Forever"_s, u"Café"_s};
const QStringList kNames = {u"Ann"_s,   u"Brook"_s, u"Carter"_s, u"Dana"_s,  u"Ellis"_s,
                            u"Flynn"_s, u"Grace"_s, u"Hayes"_s,  u"Irene"_s, u"Jonas"_s,
                            u"Kemp"_s,  u"Lorne"_s, u"Mira"_s,   u"Noel"_s,  u"Otto"_s};
const QStringList kGenres = {u"Drama"_s,  u"Comedy"_s,      u"Thriller"_s,  u"Western"_s,
                             u"Horror"_s, u"Documentary"_s, u"Animation"_s, u"Sci-Fi"_s};

QString pick(const QStringList& list, std::mt19937& random) {
    return list[qsizetype(random() % std::uint32_t(list.size()))];
}

QString person(std::mt19937& random) {
    return pick(kNames, random) + u' ' + pick(kNames, random) + u"son"_s;
}

QString number(std::mt19937& random, std::uint32_t below) {
    return QString::number(random() % below);
}

QString studio(qsizetype i) {
    return u"Studio "_s + kWords[i % kWords.size()] + u' ' + QString::number(i);
}
QString store(qsizetype i) {
    return u"Store "_s + kNames[i % kNames.size()] + u' ' + QString::number(i);
}

} // namespace

QStringList bookTexts(qsizetype index, unsigned seed) {
    std::mt19937 random(seed * 7919u + std::uint32_t(index));
    QStringList t(catalog::BooksColumnCount);
    t[catalog::BookTitle] = pick(kWords, random) + u' ' + pick(kWords, random) + u' ' +
                            pick(kWords, random) + u' ' + QString::number(index);
    t[catalog::BookStar] = person(random);
    t[catalog::BookDirector] = person(random);
    t[catalog::BookYear] = QString::number(1950 + random() % 75);
    t[catalog::BookStudio] = studio(qsizetype(random() % 200));
    t[catalog::BookId] = u"0"_s + QString::number(100000000000ULL + random() % 899999999999ULL);
    t[catalog::BookLength] = QString::number(70 + random() % 140) + u" min"_s;
    t[catalog::BookGenre] = pick(kGenres, random);
    t[catalog::BookStore] = store(qsizetype(random() % 50));
    t[catalog::BookPrice] = number(random, 40) + u'.' + QString::number(10 + random() % 89);
    const bool series = random() % 4 == 0;
    t[catalog::BookSeries] = series ? pick(kWords, random) + u" Saga"_s : QString(u""_s);
    t[catalog::BookPartOfSeries] = series ? number(random, 6) : u""_s;
    t[catalog::BookNumberOfSeries] = series ? u"6"_s : u""_s;
    t[catalog::BookCoStar] = person(random);
    t[catalog::BookPurchaseDate] = QString::number(1 + random() % 12) + u'/' +
                                   QString::number(1 + random() % 28) + u'/' +
                                   QString::number(1998 + random() % 28);
    t[catalog::BookProducer] = person(random);
    t[catalog::BookCountry] = random() % 3 == 0 ? u"United Kingdom"_s : u"USA"_s;
    t[catalog::BookSubgenre] = random() % 2 == 0 ? pick(kGenres, random) : QString(u""_s);
    t[catalog::BookRoom] = random() % 2 == 0 ? u"Den"_s : u"Living Room"_s;
    t[catalog::BookCase] = u"Case "_s + number(random, 12);
    t[catalog::BookShelf] = number(random, 8);
    t[catalog::BookCoverType] = random() % 5 == 0 ? u"Sleeve"_s : u"Case"_s;
    t[catalog::BookCoverPicture] =
        u"/home/me/Pictures/covers/"_s + QString::number(index) + u".jpg"_s;
    return t;
}

catalog::DataSet makeCatalog(qsizetype records, unsigned seed) {
    using namespace catalog;
    DataSet set = newCatalog();
    const CultureCollation collation(QLocale(QLocale::English, QLocale::UnitedStates));

    // Books and reviews arrive in title order, as a file the program wrote holds them.
    QList<QStringList> books;
    books.reserve(records);
    for (qsizetype i = 0; i < records; ++i)
        books.append(bookTexts(i, seed));
    std::stable_sort(books.begin(), books.end(), [&](const QStringList& a, const QStringList& b) {
        return collation.less(a[BookTitle], b[BookTitle]);
    });
    DataTable& bookTable = set.table(tableName(CatalogTable::Books));
    DataTable& ratings = set.table(tableName(CatalogTable::Rating));
    bookTable.reserveRows(records);
    ratings.reserveRows(records);
    for (const QStringList& texts : books) {
        bookTable.appendRow(rowFromTexts(bookTable, texts));
        ratings.appendRow(rowFromTexts(
            ratings, {texts[BookTitle], u"A fine film, worth watching again on a rainy evening."_s,
                      QString::number(1 + texts[BookTitle].size() % 5)}));
    }
    for (qsizetype i = 0; i < 200; ++i)
        insertCatalogRow(set, CatalogTable::Publishers,
                         {studio(i), u"12 Main Street"_s, u"Springfield"_s, u"IL"_s, u"62701"_s,
                          u"https://studio"_s + QString::number(i) + u".example.com"_s},
                         collation);
    for (qsizetype i = 0; i < 50; ++i)
        insertCatalogRow(set, CatalogTable::Store,
                         {store(i), QString::number(i % 5 + 1),
                          u"https://store"_s + QString::number(i) + u".example.com"_s},
                         collation);
    for (qsizetype i = 0; i < std::max<qsizetype>(1, records / 100); ++i)
        insertCatalogRow(set, CatalogTable::LoanedTo,
                         loanTexts(u"Borrower "_s + QString::number(i), u"4 Elm Road"_s,
                                   u"Shelbyville"_s, u"IL"_s, u"62565"_s,
                                   books[i * 7 % records][BookId], u"3/14/2026 10:15:00 AM"_s),
                         collation);
    return set;
}

} // namespace bench
