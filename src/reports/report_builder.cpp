// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/report_builder.h"

#include "catalog/catalog_schema.h"
#include "reports/sorted_lookup.h"

#include <memory>
#include <utility>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// The fields that copy a record's column, in the order a report row is filled.
struct PlainField {
    QStringView field;
    QStringView column;
};
constexpr PlainField kPlainFields[] = {
    {u"DVD", u"DVD"},
    {u"Studio", u"Studio"},
    {u"Star", u"Star"},
    {u"CoStar", u"CoStar"},
    {u"Length", u"Length"},
    {u"Year Published", u"Year Released"},
    {u"ID", u"ID"},
    {u"Genre", u"Genre"},
    {u"Subgenre", u"Subgenre"},
    {u"Director", u"Director"},
    {u"Store", u"Store"},
    {u"Price", u"Price"},
    {u"Case", u"Case"},
    {u"Producer", u"Producer"},
    {u"Country", u"Country"},
    {u"Purchase Date", u"Purchase Date"},
    {u"Room", u"Room"},
    {u"Series", u"Series"},
    {u"Shelf", u"Shelf"},
    {u"Cover Type", u"Cover Type"},
};

constexpr QStringView kDvdRating = u"DVD Rating";
constexpr QStringView kStoreRating = u"Store Rating";
// What a rating column holds for a record whose title or store has no row.
constexpr QStringView kNoRating = u" ";

// One of the two rating columns: the side table's rating of the row whose key equals the
// report row's own key field ("DVD" for "DVD Rating", "Store" for "Store Rating").
class RatingColumn {
public:
    RatingColumn(const catalog::DataSet& catalog, QStringView sideTableName,
                 const catalog::DataTable& report, QStringView keyField, QStringView ratingField,
                 const catalog::CultureCollation& collation)
        : m_column(report.column(ratingField)), m_side(catalog.table(sideTableName)) {
        if (m_side.rowCount() == 0)
            return;
        m_reportKey = report.findColumn(keyField);
        m_ratingColumn = m_side.column(ratingField);
        m_lookup = std::make_unique<SortedKeyLookup>(m_side, m_side.column(keyField), collation);
    }

    qsizetype column() const { return m_column; }

    // The rating for the report row of `record`, whose report columns read the record's
    // columns `sources` names (-1: a cell the report row holds itself, never a key).
    QStringView lookUp(const catalog::DataRow& record, const QList<qsizetype>& sources) {
        if (!m_lookup)
            return kNoRating;
        // The look-up reads the report row's own key: a report without that column fails
        // here, at its first record, and not before (an empty catalog still reports).
        if (m_reportKey < 0)
            throw ReportError();
        const qsizetype source = sources[m_reportKey];
        const qsizetype found = m_lookup->find(source < 0 ? QStringView() : record.view(source));
        return found < 0 ? kNoRating : m_side.row(found).view(m_ratingColumn);
    }

private:
    qsizetype m_column;
    const catalog::DataTable& m_side;
    qsizetype m_reportKey = -1;
    qsizetype m_ratingColumn = -1;
    std::unique_ptr<SortedKeyLookup> m_lookup;
};

// Makes the report rows. A row reads its copied cells straight from its record, without a copy
// of their texts (which would cost nearly as much memory again as the catalog); it holds only
// the ratings, and "" in any column no field fills, as the designer always set every cell.
class ReportRows {
public:
    // `sources`: for each report column, the record's column it copies, or -1.
    ReportRows(QList<qsizetype> sources, std::optional<RatingColumn>& titleRating,
               std::optional<RatingColumn>& storeRating)
        : m_sources(std::move(sources)), m_borrowed(m_sources), m_titleRating(titleRating),
          m_storeRating(storeRating) {
        for (qsizetype c = 0; c < m_sources.size(); ++c) {
            if (m_sources[c] < 0)
                m_ownColumns.append(c);
        }
    }

    catalog::DataRow of(const catalog::DataRow& record) {
        const QStringView title =
            m_titleRating ? m_titleRating->lookUp(record, m_sources) : QStringView();
        const QStringView store =
            m_storeRating ? m_storeRating->lookUp(record, m_sources) : QStringView();
        m_builder.start(m_sources.size());
        for (const qsizetype c : std::as_const(m_ownColumns)) {
            m_builder.beginCell(c);
            if (m_titleRating && c == m_titleRating->column())
                m_builder.append(title);
            else if (m_storeRating && c == m_storeRating->column())
                m_builder.append(store);
            m_builder.endCell();
        }
        return m_builder.finishBorrowing(record, m_borrowed);
    }

private:
    QList<qsizetype> m_sources;
    catalog::BorrowedCells m_borrowed;
    QList<qsizetype> m_ownColumns;
    std::optional<RatingColumn>& m_titleRating;
    std::optional<RatingColumn>& m_storeRating;
    catalog::RowBuilder m_builder;
};

catalog::DataSet build(const catalog::DataSet& catalog, const QStringList& chosenFields,
                       const std::optional<ReportFilter>& filter,
                       const catalog::CultureCollation& collation) {
    const catalog::DataTable& books = catalog.table(catalog::kBooks);

    catalog::DataSet result;
    catalog::DataTable& report = result.addTable(catalog::DataTable());
    for (const QString& field : chosenFields)
        report.addColumn(field);

    QList<qsizetype> sources(report.columnCount(), -1);
    for (const PlainField& plain : kPlainFields) {
        const qsizetype column = chosenFields.indexOf(plain.field);
        if (column >= 0)
            sources[column] = books.column(plain.column);
    }
    std::optional<RatingColumn> titleRating;
    std::optional<RatingColumn> storeRating;
    if (chosenFields.contains(kDvdRating))
        titleRating.emplace(catalog, catalog::kRating, report, u"DVD", kDvdRating, collation);
    if (chosenFields.contains(kStoreRating))
        storeRating.emplace(catalog, catalog::kStore, report, u"Store", kStoreRating, collation);

    qsizetype filterColumn = -1;
    std::optional<CultureValueMatch> match;
    if (filter && books.rowCount() > 0) {
        filterColumn = fieldColumn(books, filter->field.trimmed());
        if (filterColumn < 0)
            throw ReportError();
        match.emplace(filter->value, collation.locale());
    } else {
        report.reserveRows(books.rowCount());
    }

    ReportRows rows(std::move(sources), titleRating, storeRating);
    for (const catalog::DataRow& record : books.rows()) {
        if (match && !match->matches(record.view(filterColumn)))
            continue;
        report.appendRow(rows.of(record));
    }
    return result;
}

} // namespace

const QStringList& availableFields() {
    static const QStringList fields = {
        u"Case"_s,     u"CoStar"_s,        u"Country"_s,       u"Cover Type"_s,   u"Director"_s,
        u"DVD"_s,      u"DVD Rating"_s,    u"Genre"_s,         u"ID"_s,           u"Length"_s,
        u"Price"_s,    u"Producer"_s,      u"Purchase Date"_s, u"Room"_s,         u"Series"_s,
        u"Shelf"_s,    u"Star"_s,          u"Store"_s,         u"Store Rating"_s, u"Studio"_s,
        u"Subgenre"_s, u"Year Published"_s};
    return fields;
}

const QStringList& filterFields() {
    static const QStringList fields = {
        u"Case"_s, u"CoStar"_s, u"Country"_s,  u"Director"_s,      u"DVD"_s,  u"Genre"_s,
        u"ID"_s,   u"Price"_s,  u"Producer"_s, u"Purchase Date"_s, u"Room"_s, u"Shelf"_s,
        u"Star"_s, u"Studio"_s, u"Subgenre"_s, u"Year"_s};
    return fields;
}

catalog::DataSet buildReport(const catalog::DataSet& catalog, const QStringList& chosenFields,
                             const std::optional<ReportFilter>& filter,
                             const catalog::CultureCollation& collation) {
    for (const QString& field : chosenFields) {
        if (!availableFields().contains(field))
            throw UnknownFieldError(u"There is no report field \""_s + field + u"\"."_s);
    }
    // One guard over the whole build, as the designer has always had: whatever fails, the
    // user hears the same sentence and keeps the report shown before.
    try {
        return build(catalog, chosenFields, filter, collation);
    } catch (const std::exception&) {
        throw ReportError();
    }
}

} // namespace reports
