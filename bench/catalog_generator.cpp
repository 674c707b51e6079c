// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog_generator.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <numeric>
#include <vector>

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
const QStringList kGivenNames = {
    u"Ann"_s,    u"Brook"_s, u"Carter"_s, u"Dana"_s,  u"Ellis"_s, u"Flynn"_s, u"Grace"_s,
    u"Hayes"_s,  u"Irene"_s, u"Jonas"_s,  u"Kemp"_s,  u"Lorne"_s, u"Mira"_s,  u"Noel"_s,
    u"Otto"_s,   u"Paula"_s, u"Quinn"_s,  u"Rosa"_s,  u"Simon"_s, u"Tess"_s,  u"Ulla"_s,
    u"Victor"_s, u"Wren"_s,  u"Yves"_s,   u"Zoë"_s,   u"Agnes"_s, u"Björn"_s, u"Clara"_s,
    u"Dmitri"_s, u"Elena"_s, u"Felix"_s,  u"Greta"_s, u"Hugo"_s,  u"Ines"_s,  u"Jules"_s,
    u"Karin"_s,  u"Leon"_s,  u"Maren"_s,  u"Nils"_s,  u"Olive"_s};
const QStringList kSurnameStarts = {
    u"Ash"_s,   u"Black"_s,  u"Brad"_s, u"Carl"_s,  u"Dal"_s,  u"East"_s, u"Fair"_s,  u"Gar"_s,
    u"Hall"_s,  u"Hol"_s,    u"Ing"_s,  u"Kings"_s, u"Lang"_s, u"Mar"_s,  u"Mel"_s,   u"New"_s,
    u"Oak"_s,   u"Pen"_s,    u"Rad"_s,  u"Red"_s,   u"Rush"_s, u"Stan"_s, u"Stock"_s, u"Thorn"_s,
    u"Wal"_s,   u"West"_s,   u"Whit"_s, u"Win"_s,   u"Wood"_s, u"Yar"_s,  u"Ahl"_s,   u"Öster"_s,
    u"Brenn"_s, u"Castel"_s, u"Dun"_s,  u"Elm"_s,   u"Fitz"_s, u"Glen"_s, u"Hart"_s,  u"Lind"_s};
const QStringList kSurnameEnds = {u"son"_s,  u"ley"_s,   u"ton"_s,   u"field"_s, u"man"_s,  u"er"_s,
                                  u"wood"_s, u"berg"_s,  u"ford"_s,  u"ridge"_s, u"well"_s, u"by"_s,
                                  u"ham"_s,  u"stein"_s, u"ström"_s, u"ville"_s};
const QStringList kGenres = {u"Drama"_s,  u"Comedy"_s,      u"Thriller"_s,  u"Western"_s,
                             u"Horror"_s, u"Documentary"_s, u"Animation"_s, u"Sci-Fi"_s};

// A small generator per record, so that any record can be made on its own: the same values
// for the same index and seed, at a few nanoseconds a draw.
class Draw {
public:
    // Both the seed and the index go into the starting state, so a record's sequence can be
    // restarted from those two values alone.
    Draw(unsigned seed, qsizetype index)
        : m_state(std::uint64_t(seed) * 0x9E3779B97F4A7C15ULL ^ std::uint64_t(index)) {}
    std::uint32_t next() {
        // The state moves only by this fixed step, and the rounds below scramble a copy, so the
        // same state always yields the same output.
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        // Keeps the top 32 bits of the scrambled 64-bit value.
        return std::uint32_t((z ^ (z >> 31)) >> 32);
    }
    // A value from 0 to n - 1.
    std::uint32_t below(std::uint32_t n) {
        // Scales a 32-bit draw into 0 to n - 1 by multiplying and keeping the high half, with no
        // division; e.g. a draw of 2^31 with n = 75 gives 37.
        return std::uint32_t((std::uint64_t(next()) * n) >> 32);
    }
    // A value from 0 to n - 1 where low values come far more often, as a few stars appear in
    // many films of a collection and most in one or two.
    std::uint32_t skewedBelow(std::uint32_t n) { return below(below(n) + 1); }
    bool oneIn(std::uint32_t n) { return below(n) == 0; }

private:
    std::uint64_t m_state;
};

// The list must not be empty: below(0) gives 0, and index 0 of an empty list is out of range.
const QString& pick(const QStringList& list, Draw& draw) {
    return list[qsizetype(draw.below(std::uint32_t(list.size())))];
}

// Some 25,000 different names, a few of them frequent.
QString person(Draw& draw) {
    const auto starts = std::uint32_t(kSurnameStarts.size());
    const auto ends = std::uint32_t(kSurnameEnds.size());
    const auto given = std::uint32_t(kGivenNames.size());
    // n is split into digits of bases 40, 40 and 16 for the given name, surname start and surname
    // end, giving 25,600 names; e.g. n = 1234 picks given name 34, start 30 and end 0. The skew
    // makes small n most common, and with it the first surname starts and ends.
    const std::uint32_t n = draw.skewedBelow(starts * ends * given);
    return kGivenNames[n % given] + u' ' + kSurnameStarts[n / given % starts] +
           kSurnameEnds[n / given / starts];
}

// The text of a value from 0 to below - 1, taken with one draw.
QString number(Draw& draw, std::uint32_t below) {
    return QString::number(draw.below(below));
}

// The same i always gives the same text, so a book's studio, drawn from 0 to 199, matches a
// Publishers row made in makeCatalog; e.g. i = 22 gives "Studio Return 22".
QString studio(qsizetype i) {
    return u"Studio "_s + kWords[i % kWords.size()] + u' ' + QString::number(i);
}
// Matches Store rows the way studio() matches Publishers rows, for i from 0 to 49; e.g. i = 17
// gives "Store Carter 17".
QString store(qsizetype i) {
    return u"Store "_s + kNames[i % kNames.size()] + u' ' + QString::number(i);
}

// Three words come from the first three draws of the record's sequence, then the index, which
// keeps every title different.
QString title(qsizetype index, unsigned seed) {
    Draw draw(seed, index);
    return pick(kWords, draw) + u' ' + pick(kWords, draw) + u' ' + pick(kWords, draw) + u' ' +
           QString::number(index);
}

// A row holding `texts`, made straight in its one allocation.
catalog::DataRow rowOf(const QStringList& texts) {
    catalog::RowBuilder builder;
    builder.start(texts.size());
    for (qsizetype column = 0; column < texts.size(); ++column) {
        builder.beginCell(column);
        builder.append(texts[column]);
        builder.endCell();
    }
    return builder.finish();
}

// The record numbers from 0 to records - 1 in the order of their titles under `collation`,
// as a file the program wrote holds them.
std::vector<qsizetype> titleOrder(qsizetype records, unsigned seed,
                                  const catalog::CultureCollation& collation) {
    // Each title's sort key is computed once here instead of in every comparison, and only these
    // keys are held, not the titles.
    std::vector<catalog::CollationKey> keys;
    keys.reserve(size_t(records));
    for (qsizetype i = 0; i < records; ++i)
        keys.push_back(collation.sortKey(title(i, seed)));
    std::vector<qsizetype> order(static_cast<size_t>(records));
    std::iota(order.begin(), order.end(), qsizetype(0));
    // A stable sort keeps records whose keys compare equal in index order, so the order is the
    // same on every run.
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return keys[size_t(a)].compare(keys[size_t(b)]) < 0;
    });
    return order;
}

} // namespace

QStringList bookTexts(qsizetype index, unsigned seed) {
    QStringList t(catalog::BooksColumnCount);
    t[catalog::BookTitle] = title(index, seed);
    // The title took the first draws of the same sequence; the other fields go on from there.
    Draw draw(seed, index);
    // This is three because title() makes three picks; changing either count alone would make
    // these fields start on a draw title() already used.
    for (int i = 0; i < 3; ++i)
        draw.next();
    t[catalog::BookStar] = person(draw);
    t[catalog::BookDirector] = person(draw);
    t[catalog::BookYear] = QString::number(1950 + draw.below(75));
    t[catalog::BookStudio] = studio(qsizetype(draw.below(200)));
    t[catalog::BookId] = u"0"_s + QString::number(100000000000ULL + draw.next() % 899999999999ULL);
    t[catalog::BookLength] = QString::number(70 + draw.below(140)) + u" min"_s;
    t[catalog::BookGenre] = pick(kGenres, draw);
    t[catalog::BookStore] = store(qsizetype(draw.below(50)));
    // The whole part runs from 0 to 39 and the cents from 10 to 98, so every price has two
    // decimals, e.g. "17.45".
    t[catalog::BookPrice] = number(draw, 40) + u'.' + QString::number(10 + draw.below(89));
    // The series draws happen only for series records, so the later fields of those records come
    // from a different point of the sequence; they still depend only on seed and index.
    const bool series = draw.oneIn(4);
    t[catalog::BookSeries] = series ? pick(kWords, draw) + u" Saga"_s : QString(u""_s);
    t[catalog::BookPartOfSeries] = series ? number(draw, 6) : u""_s;
    t[catalog::BookNumberOfSeries] = series ? u"6"_s : u""_s;
    t[catalog::BookCoStar] = person(draw);
    // Days stop at 28 so that every month gives a real date; years run from 1998 to 2025.
    t[catalog::BookPurchaseDate] = QString::number(1 + draw.below(12)) + u'/' +
                                   QString::number(1 + draw.below(28)) + u'/' +
                                   QString::number(1998 + draw.below(28));
    t[catalog::BookProducer] = person(draw);
    t[catalog::BookCountry] = draw.oneIn(3) ? u"United Kingdom"_s : u"USA"_s;
    t[catalog::BookSubgenre] = draw.oneIn(2) ? pick(kGenres, draw) : QString(u""_s);
    t[catalog::BookRoom] = draw.oneIn(2) ? u"Den"_s : u"Living Room"_s;
    t[catalog::BookCase] = u"Case "_s + number(draw, 12);
    t[catalog::BookShelf] = number(draw, 8);
    t[catalog::BookCoverType] = draw.oneIn(5) ? u"Sleeve"_s : u"Case"_s;
    t[catalog::BookCoverPicture] =
        u"/home/me/Pictures/covers/"_s + QString::number(index) + u".jpg"_s;
    return t;
}

catalog::DataSet makeCatalog(qsizetype records, unsigned seed) {
    using namespace catalog;
    DataSet set = newCatalog();
    const CultureCollation collation(QLocale(QLocale::English, QLocale::UnitedStates));

    // Books and reviews arrive in title order, as a file the program wrote holds them. Each
    // record is made when its turn comes, so only the titles' sort keys are held besides the
    // catalog.
    const std::vector<qsizetype> order = titleOrder(records, seed, collation);
    DataTable& bookTable = set.table(tableName(CatalogTable::Books));
    DataTable& ratings = set.table(tableName(CatalogTable::Rating));
    // Room for every record is made up front, so the appends below do not grow the tables.
    bookTable.reserveRows(records);
    ratings.reserveRows(records);
    const QString review = u"A fine film, worth watching again on a rainy evening."_s;
    for (const qsizetype index : order) {
        const QStringList texts = bookTexts(index, seed);
        // The row is appended, not inserted by key, because the loop already follows the title
        // order.
        bookTable.appendRow(rowOf(texts));
        // The rating runs from 1 to 5 and comes from the title's length: a 19-character title
        // gives 1 + 19 % 5 = 5.
        ratings.appendRow(
            rowOf({texts[BookTitle], review, QString::number(1 + texts[BookTitle].size() % 5)}));
    }
    // One publisher for each studio() value a book can draw, 0 to 199.
    for (qsizetype i = 0; i < 200; ++i)
        insertCatalogRow(set, CatalogTable::Publishers,
                         {studio(i), u"12 Main Street"_s, u"Springfield"_s, u"IL"_s, u"62701"_s,
                          u"https://studio"_s + QString::number(i) + u".example.com"_s},
                         collation);
    // One shop for each store() value, 0 to 49.
    for (qsizetype i = 0; i < 50; ++i)
        insertCatalogRow(set, CatalogTable::Store,
                         {store(i), QString::number(i % 5 + 1),
                          u"https://store"_s + QString::number(i) + u".example.com"_s},
                         collation);
    // One loan per hundred records, with at least one; e.g. 1,000 records give 10. An empty
    // catalog gets none, which also keeps the % records below from dividing by zero.
    const qsizetype loans = records > 0 ? std::max<qsizetype>(1, records / 100) : 0;
    // Each loan names the id of the book at row i * 7 of the title-ordered table, e.g. rows 0, 7,
    // ..., 63 for ten loans.
    for (qsizetype i = 0; i < loans; ++i)
        insertCatalogRow(set, CatalogTable::LoanedTo,
                         loanTexts(u"Borrower "_s + QString::number(i), u"4 Elm Road"_s,
                                   u"Shelbyville"_s, u"IL"_s, u"62565"_s,
                                   bookTable.row(i * 7 % records).text(BookId),
                                   u"3/14/2026 10:15:00 AM"_s),
                         collation);
    return set;
}

const catalog::DataSet& generatedCatalog(qsizetype records) {
    // One catalog per size, made on the first request and kept for the rest of the run; map
    // entries never move, so the returned reference stays valid.
    static std::map<qsizetype, catalog::DataSet> made;
    auto it = made.find(records);
    if (it == made.end())
        it = made.emplace(records, makeCatalog(records)).first;
    return it->second;
}

} // namespace bench
