// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/collection_stats.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "reports/price_reading.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>
#include <vector>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// The counted years run from 1800 to 2199, so the `years` array below holds 400 entries, each
// indexed by year minus 1800; a purchase in 1999 lands at index 199.
constexpr int kFirstYear = 1800;
constexpr int kLastYear = 2199;

// Most texts have no white space at either end: those are taken as they are, without a call.
QStringView trimmedText(QStringView text) {
    // The front and back checks need at least one character, so an empty text falls through to
    // `trimmed()`, which gives back an empty view.
    if (!text.isEmpty() && !text.front().isSpace() && !text.back().isSpace())
        return text;
    return text.trimmed();
}

// A field's trimmed texts and how many records hold each, exactly as typed: an open-addressing
// table that keeps each text's hash beside it, so a probe compares characters only when the
// hashes agree, and a copy of each distinct text, so those comparisons stay in a few cache
// lines instead of reaching into rows far away. The toolkit's hash table compared every
// probed key's characters and took half of the pass at 1M records.
class FieldCounts {
public:
    // Texts that are empty after trimming are counted here and never enter the table, so
    // `distinct()` and `forEach` leave them out.
    qsizetype blank = 0;

    void add(QStringView text) {
        text = trimmedText(text);
        if (text.isEmpty()) {
            ++blank;
            return;
        }
        // The hash is stored in the slot so that `grow` can place entries again without hashing
        // their characters a second time.
        const size_t hash = qHash(text, 0);
        // The table grows before probing, even when the text is already held, so it is never more
        // than half full and the probe loop always meets a free slot. The first call grows from 0
        // to 64 slots, and the 33rd distinct text doubles it to 128.
        if ((m_used + 1) * 2 > m_slots.size())
            grow();
        // The mask works only because the size is always a power of two: it starts at 64 and only
        // ever doubles.
        const size_t mask = m_slots.size() - 1;
        for (size_t at = hash & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            // A free slot means the text is new. Its characters are copied into `m_copies` and the
            // slot keeps a view of that copy, not of the caller's text.
            if (slot.count == 0) {
                m_copies.append(text.toString());
                slot = {hash, 1, QStringView(m_copies.last())};
                ++m_used;
                return;
            }
            // The match is exact and case-sensitive, so "Drama" and "drama" take separate slots
            // here. `valuesOf` merges them later.
            if (slot.hash == hash && slot.text == text) {
                ++slot.count;
                return;
            }
        }
    }

    // Each distinct text once, with its count.
    template <typename Visit> void forEach(Visit visit) const {
        for (const Slot& slot : m_slots) {
            if (slot.count > 0)
                visit(slot.text, slot.count);
        }
    }
    // Distinct trimmed spellings, not yet merged by case.
    qsizetype distinct() const { return qsizetype(m_used); }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype count = 0; // 0: a free slot
        QStringView text;
    };

    void grow() {
        // After the swap, `old` holds the previous slots and `m_slots` holds the new, larger array
        // of free slots, into which each used slot is placed by its stored hash.
        std::vector<Slot> old(std::max<size_t>(64, m_slots.size() * 2));
        old.swap(m_slots);
        const size_t mask = m_slots.size() - 1;
        for (const Slot& slot : old) {
            if (slot.count == 0)
                continue;
            size_t at = slot.hash & mask;
            while (m_slots[at].count != 0)
                at = (at + 1) & mask;
            m_slots[at] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_used = 0;
    QList<QString> m_copies; // the texts of the slots; their characters stay put as it grows
};

// Most first; equal counts in the culture's order, then by code point so the order is total.
struct MostFirst {
    const catalog::CultureCollation& collation;
    // Sorting by count first gives most-first order. Names whose collation order is equal are then
    // ordered by UTF-16 code units, so two different names never compare as equal.
    bool operator()(const Tally& a, const Tally& b) const {
        if (a.count != b.count)
            return a.count > b.count;
        const int order = collation.compare(a.name, b.name);
        return order != 0 ? order < 0 : a.name < b.name;
    }
};

// The texts told apart as the count wizard tells them, each shown in its most frequent
// spelling.
QList<Tally> valuesOf(const FieldCounts& texts, const QLocale& locale) {
    // `count` totals every spelling of one value, and `shown` is the spelling with the highest
    // count of its own.
    struct Value {
        QString shown;
        qsizetype shownCount = 0;
        qsizetype count = 0;
    };
    QHash<QString, Value> values;
    values.reserve(texts.distinct());
    texts.forEach([&](QStringView text, qsizetype count) {
        // Keyed by the culture's upper case, so spellings merge: "Drama" ×5 and "drama" ×2 give
        // one value with count 7, shown as "Drama". The first spelling always takes `shown`,
        // because its count beats the starting 0.
        Value& value = values[catalog::cultureUpper(text, locale)];
        value.count += count;
        // On a tie the lower code-unit spelling wins ("Drama" over "drama" at 3 each), so the
        // result does not depend on the order of the hash slots.
        if (count > value.shownCount ||
            (count == value.shownCount && text < QStringView(value.shown))) {
            value.shown = text.toString();
            value.shownCount = count;
        }
    });
    QList<Tally> tallies;
    tallies.reserve(values.size());
    // The tallies come out in hash order; every caller sorts them.
    for (const Value& value : std::as_const(values))
        tallies.append({value.shown, value.count});
    return tallies;
}

TopValues topValues(const FieldCounts& field, const StatsOptions& options,
                    const catalog::CultureCollation& collation) {
    TopValues top;
    QList<Tally> values = valuesOf(field, options.locale);
    top.distinct = values.size();
    top.blank = field.blank;
    // Only the first `shown` entries are put in order. With 10 values and `topCount` 3, the
    // remaining 7 entries are left unsorted, and their counts are summed into `elsewhere` before
    // `resize` drops them.
    const qsizetype shown = std::min(options.topCount, values.size());
    std::partial_sort(values.begin(), values.begin() + shown, values.end(), MostFirst{collation});
    for (qsizetype i = shown; i < values.size(); ++i)
        top.elsewhere += values[i].count;
    values.resize(shown);
    top.top = std::move(values);
    return top;
}

QList<BorrowerLoans> borrowersOf(const catalog::DataTable& loans, const StatsOptions& options,
                                 const catalog::CultureCollation& collation) {
    FieldCounts names;
    // Out-on-loan counts are keyed by a view of each row's trimmed name, exactly as typed. The
    // views point into the loan rows, which outlive this function's use of them.
    QHash<QStringView, qsizetype> out;
    for (const catalog::DataRow& loan : loans.rows()) {
        const QStringView name = trimmedText(loan.view(catalog::LoanName));
        names.add(name);
        // A loan counts as out only when its returned column holds exactly `kStillOut`.
        if (loan.view(catalog::LoanReturned) == catalog::kStillOut)
            ++out[name];
    }
    // A loan without a name is counted under the blank name, so the loans add up.
    QList<Tally> people = valuesOf(names, options.locale);
    // Without this entry, nameless loans would be missing from `borrowers`, and the per-borrower
    // loans would not add up to `stats.loans`.
    if (names.blank > 0)
        people.append({QString(), names.blank});
    std::sort(people.begin(), people.end(), MostFirst{collation});
    QHash<QString, qsizetype> outByPerson;
    // The out-counts are folded under the same upper-case key that `valuesOf` uses. Each person is
    // then looked up by the upper case of their shown spelling, so "ann" and "Ann" share one
    // count.
    for (auto it = out.cbegin(); it != out.cend(); ++it)
        outByPerson[catalog::cultureUpper(it.key(), options.locale)] += it.value();
    QList<BorrowerLoans> borrowers;
    borrowers.reserve(people.size());
    for (const Tally& person : std::as_const(people))
        borrowers.append({person.name, person.count,
                          outByPerson.value(catalog::cultureUpper(person.name, options.locale))});
    return borrowers;
}

// One record's price: summed under its currency, counted as missing, or kept as no price.
void addPrice(CollectionStats& stats, FieldCounts& notPrices, const std::optional<Price>& read,
              QStringView typed) {
    if (read) {
        // Currencies are found by a linear search of `stats.spent`, and a currency seen for the
        // first time is appended with zero totals.
        auto spending =
            std::find_if(stats.spent.begin(), stats.spent.end(),
                         [&](const Spending& s) { return s.currency == read->currency; });
        if (spending == stats.spent.end())
            spending = stats.spent.insert(stats.spent.end(), Spending{read->currency, 0, 0});
        spending->hundredths += read->hundredths;
        ++spending->dvds;
        return;
    }
    // A price that cannot be read but has blank text counts as unpriced. Any other text is kept
    // under its trimmed spelling, exactly as typed.
    const QStringView text = trimmedText(typed);
    if (text.isEmpty()) {
        ++stats.unpriced;
        return;
    }
    notPrices.add(text);
    ++stats.notPriceCount;
}

void countLoans(CollectionStats& stats, const catalog::DataTable& loans,
                const StatsOptions& options) {
    // `loans` counts every loan row, while `loansOut` counts only rows still out.
    stats.loans = loans.rowCount();
    // `overdue` is set and counted only when an overdue test is given, and both reports print it
    // only in that case.
    if (options.isOverdue)
        stats.overdue = 0;
    for (const catalog::DataRow& loan : loans.rows()) {
        if (loan.view(catalog::LoanReturned) != catalog::kStillOut)
            continue;
        ++stats.loansOut;
        if (options.isOverdue && options.isOverdue(loan))
            ++*stats.overdue;
    }
}

} // namespace

// Only the first run of exactly four digits decides the year, and runs of any other length are
// skipped. For "12/03/2004", "12" and "03" are skipped and 2004 is returned. "1750/01/01" gives
// nothing, because 1750 is out of range and no later run is tried. "20040312" gives nothing,
// because it is one eight-digit run.
std::optional<int> yearOfDate(QStringView date) {
    qsizetype i = 0;
    while (i < date.size()) {
        if (date[i] < u'0' || date[i] > u'9') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < date.size() && date[i] >= u'0' && date[i] <= u'9')
            ++i;
        if (i - start == 4) {
            const int year = date.mid(start, 4).toInt();
            if (year >= kFirstYear && year <= kLastYear)
                return year;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

CollectionStats collectionStats(const catalog::DataSet& catalog, const StatsOptions& options) {
    using namespace catalog;
    const CultureCollation collation(collationLocale(options.locale));
    const PriceReader prices(options.locale);
    CollectionStats stats;

    const DataTable& books = catalog.table(kBooks);
    stats.dvds = books.rowCount();
    FieldCounts genres, studios, stores, stars, directors;
    FieldCounts notPrices;
    // The `{}` starts every year at zero, so only years with at least one purchase reach
    // `purchasesPerYear`.
    std::array<qsizetype, kLastYear - kFirstYear + 1> years{};
    // Read ahead, as the table's own scans do: the pass waits on memory more than it computes.
    constexpr qsizetype kAhead = 8;
    const auto end = books.rows().end();
    // `ahead` starts eight rows in, or at the end for a shorter table, and each step fetches the
    // row eight places ahead of the one being counted.
    auto ahead = books.rows().begin() + std::min(kAhead, books.rowCount());
    for (auto it = books.rows().begin(); it != end; ++it) {
        if (ahead != end) {
            __builtin_prefetch(ahead->storage());
            ++ahead;
        }
        const DataRow& record = *it;
        genres.add(record.view(BookGenre));
        studios.add(record.view(BookStudio));
        stores.add(record.view(BookStore));
        stars.add(record.view(BookStar));
        directors.add(record.view(BookDirector));

        // The raw text is passed along as well, so that an unreadable price can be sorted into
        // blank or not-a-price.
        addPrice(stats, notPrices, prices.read(record.view(BookPrice)), record.view(BookPrice));

        const QStringView bought = record.view(BookPurchaseDate);
        // A non-blank date with no usable year is counted apart. A blank date is counted nowhere.
        if (const std::optional<int> year = yearOfDate(bought))
            ++years[size_t(*year - kFirstYear)];
        else if (!trimmedText(bought).isEmpty())
            ++stats.purchasesWithoutYear;
    }

    stats.genres = topValues(genres, options, collation);
    stats.topStudios = topValues(studios, options, collation);
    stats.topStores = topValues(stores, options, collation);
    stats.stars = topValues(stars, options, collation);
    stats.directors = topValues(directors, options, collation);
    // Studios and stores are counted as distinct values after merging by case, not as distinct
    // spellings.
    stats.studios = stats.topStudios.distinct;
    stats.stores = stats.topStores.distinct;

    // Currencies are ordered by most DVDs first, and then by currency text so the order is fixed.
    std::sort(stats.spent.begin(), stats.spent.end(), [](const Spending& a, const Spending& b) {
        return a.dvds != b.dvds ? a.dvds > b.dvds : a.currency < b.currency;
    });
    notPrices.forEach([&stats](QStringView text, qsizetype count) {
        stats.notPrices.append({text.toString(), count});
    });
    // Unlike the top lists, texts that are not prices are never merged by case: each trimmed
    // spelling keeps its own line.
    std::sort(stats.notPrices.begin(), stats.notPrices.end(), MostFirst{collation});
    for (size_t i = 0; i < years.size(); ++i) {
        if (years[i] > 0)
            stats.purchasesPerYear.append({kFirstYear + int(i), years[i]});
    }

    for (const DataRow& review : catalog.table(kRating).rows()) {
        // A review counts only if it has text other than white space.
        if (!review.view(RatingReview).trimmed().isEmpty())
            ++stats.reviews;
    }
    countLoans(stats, catalog.table(kLoanedTo), options);
    stats.borrowers = borrowersOf(catalog.table(kLoanedTo), options, collation);
    return stats;
}

namespace {

QString amountText(qint64 hundredths, const QLocale& locale) {
    // The sign and the magnitude are formatted apart, so cents always get two digits: -12345
    // becomes "-" "123" "." "45", and 5 becomes "0.05", in the locale's digits and signs.
    const qint64 magnitude = hundredths < 0 ? -hundredths : hundredths;
    return (hundredths < 0 ? locale.negativeSign() : QString()) + locale.toString(magnitude / 100) +
           locale.decimalPoint() + QString::number(magnitude % 100).rightJustified(2, u'0');
}

QString currencyLabel(const QString& currency) {
    // Prices read without a currency are summed under the empty currency, which is shown with this
    // label.
    return currency.isEmpty() ? u"(no currency)"_s : currency;
}

void appendTop(QString& text, const QString& title, const TopValues& values,
               const QLocale& locale) {
    // Each list opens with its title and the count of distinct values, followed by one indented
    // line per top value.
    text += u'\n' + title + u" ("_s + locale.toString(values.distinct) + u" in all)\n"_s;
    for (const Tally& value : values.top)
        text += u"  "_s + value.name + u": "_s + locale.toString(value.count) + u'\n';
    // The "Others" line and the "None given" line appear only when their counts are above zero.
    if (values.elsewhere > 0)
        text += u"  Others: "_s + locale.toString(values.elsewhere) + u'\n';
    if (values.blank > 0)
        text += u"  None given: "_s + locale.toString(values.blank) + u'\n';
}

QJsonArray talliesJson(const QList<Tally>& tallies, const QString& countName) {
    QJsonArray array;
    for (const Tally& tally : tallies)
        array.append(QJsonObject{{u"name"_s, tally.name}, {countName, double(tally.count)}});
    return array;
}

QJsonObject topJson(const TopValues& values) {
    return QJsonObject{{u"top"_s, talliesJson(values.top, u"dvds"_s)},
                       {u"distinct"_s, double(values.distinct)},
                       {u"others"_s, double(values.elsewhere)},
                       {u"blank"_s, double(values.blank)}};
}

} // namespace

QString spendingText(const Spending& spending, const QLocale& locale) {
    return currencyLabel(spending.currency) + u' ' + amountText(spending.hundredths, locale) +
           u" on "_s + catalog::dvdCount(spending.dvds, locale);
}

QString statsText(const CollectionStats& stats, const QLocale& locale) {
    const auto number = [&locale](qsizetype n) {
        return locale.toString(n);
    };
    QString text;
    text += u"DVDs: "_s + number(stats.dvds) + u'\n';
    text += u"Studios: "_s + number(stats.studios) + u'\n';
    text += u"Stores: "_s + number(stats.stores) + u'\n';
    text += u"Reviews: "_s + number(stats.reviews) + u'\n';
    text += u"Loans out: "_s + number(stats.loansOut) + u" (of "_s + number(stats.loans) +
            u" loans)\n"_s;
    // When no overdue test was given, this line is left out entirely rather than showing zero.
    if (stats.overdue)
        text += u"Overdue: "_s + number(*stats.overdue) + u'\n';

    text += u"\nMoney spent\n"_s;
    for (const Spending& spending : stats.spent)
        text += u"  "_s + spendingText(spending, locale) + u'\n';
    if (stats.unpriced > 0)
        text += u"  No price: "_s + number(stats.unpriced) + u'\n';
    if (stats.notPriceCount > 0) {
        text += u"  Not a price: "_s + number(stats.notPriceCount) + u'\n';
        for (const Tally& price : stats.notPrices)
            text += u"    \""_s + price.name + u"\": "_s + number(price.count) + u'\n';
    }

    text += u"\nPurchases per year\n"_s;
    for (const YearTally& year : stats.purchasesPerYear)
        text += u"  "_s + QString::number(year.year) + u": "_s + number(year.dvds) + u'\n';
    if (stats.purchasesWithoutYear > 0)
        text += u"  Without a year: "_s + number(stats.purchasesWithoutYear) + u'\n';

    appendTop(text, u"Top genres"_s, stats.genres, locale);
    appendTop(text, u"Top studios"_s, stats.topStudios, locale);
    appendTop(text, u"Top stores"_s, stats.topStores, locale);
    appendTop(text, u"Top stars"_s, stats.stars, locale);
    appendTop(text, u"Top directors"_s, stats.directors, locale);

    text += u"\nLoans per borrower\n"_s;
    for (const BorrowerLoans& borrower : stats.borrowers)
        text += u"  "_s + (borrower.name.isEmpty() ? u"(no name)"_s : borrower.name) + u": "_s +
                number(borrower.loans) + u" ("_s + number(borrower.out) + u" out)\n"_s;
    return text;
}

QByteArray statsJson(const CollectionStats& stats) {
    QJsonObject totals{
        {u"dvds"_s, double(stats.dvds)},     {u"studios"_s, double(stats.studios)},
        {u"stores"_s, double(stats.stores)}, {u"reviews"_s, double(stats.reviews)},
        {u"loans"_s, double(stats.loans)},   {u"loansOut"_s, double(stats.loansOut)}};
    if (stats.overdue)
        totals.insert(u"overdue"_s, double(*stats.overdue));

    QJsonArray spent;
    for (const Spending& spending : stats.spent)
        spent.append(QJsonObject{{u"currency"_s, spending.currency},
                                 {u"amount"_s, double(spending.hundredths) / 100.0},
                                 {u"dvds"_s, double(spending.dvds)}});
    QJsonArray notPrices;
    for (const Tally& price : stats.notPrices)
        notPrices.append(QJsonObject{{u"text"_s, price.name}, {u"dvds"_s, double(price.count)}});
    const QJsonObject money{{u"spent"_s, spent},
                            {u"unpriced"_s, double(stats.unpriced)},
                            {u"notPrices"_s, notPrices},
                            {u"notPriceCount"_s, double(stats.notPriceCount)}};

    QJsonArray years;
    for (const YearTally& year : stats.purchasesPerYear)
        years.append(QJsonObject{{u"year"_s, year.year}, {u"dvds"_s, double(year.dvds)}});

    QJsonArray borrowers;
    for (const BorrowerLoans& borrower : stats.borrowers)
        borrowers.append(QJsonObject{{u"name"_s, borrower.name},
                                     {u"loans"_s, double(borrower.loans)},
                                     {u"out"_s, double(borrower.out)}});

    const QJsonObject root{
        {u"totals"_s, totals},
        {u"money"_s, money},
        {u"purchasesPerYear"_s, years},
        {u"purchasesWithoutYear"_s, double(stats.purchasesWithoutYear)},
        {u"genres"_s, topJson(stats.genres)},
        {u"studios"_s, topJson(stats.topStudios)},
        {u"stores"_s, topJson(stats.topStores)},
        {u"stars"_s, topJson(stats.stars)},
        {u"directors"_s, topJson(stats.directors)},
        {u"borrowers"_s, borrowers},
    };
    // The result is UTF-8 JSON bytes, indented for reading.
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace reports
