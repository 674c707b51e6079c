// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/version1_import.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QDir>
#include <QHash>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

using namespace Qt::StringLiterals;

namespace legacy {

namespace {

// Field positions of the version-1 table; 4 and 6 are not read.
enum Version1Field : qsizetype {
    V1Id = 0,
    V1Title = 1,
    V1Genre = 2,
    V1Star = 3,
    V1Director = 5,
    V1Year = 7,
    V1Length = 8,
    V1Store = 9,
    V1PurchaseDate = 10,
};

} // namespace

dbase::TableReader openVersion1Table(const QString& folder, const QLocale& locale) {
    const QString path = dbase::findTableFile(folder, u"dvd.dbf"_s);
    dbase::TableReader reader = dbase::openTable(path, locale);
    if (reader.fields().size() < kVersion1FieldCount)
        throw dbase::TableError(
            u"The table %1 has %2 fields; a DVD table of version 1 has at least %3."_s
                .arg(QDir::toNativeSeparators(path))
                .arg(reader.fields().size())
                .arg(kVersion1FieldCount));
    return reader;
}

dbase::Table readVersion1Table(const QString& folder, const QLocale& locale) {
    dbase::TableReader reader = openVersion1Table(folder, locale);
    return dbase::readAllRows(reader);
}

namespace {

constexpr qsizetype kEmptyText = -1;

// For each column of the four tables, the version-1 field that fills it, or kEmptyText.
struct Version1Columns {
    QList<qsizetype> book, publisher, store, rating;
};

const Version1Columns& version1Columns() {
    static const Version1Columns columns = [] {
        Version1Columns c;
        c.book = QList<qsizetype>(catalog::BooksColumnCount, kEmptyText);
        c.book[catalog::BookTitle] = V1Title;
        c.book[catalog::BookStar] = V1Star;
        c.book[catalog::BookDirector] = V1Director;
        c.book[catalog::BookYear] = V1Year;
        c.book[catalog::BookId] = V1Id;
        c.book[catalog::BookLength] = V1Length;
        c.book[catalog::BookGenre] = V1Genre;
        c.book[catalog::BookStore] = V1Store;
        c.book[catalog::BookCoStar] = V1Star;
        c.book[catalog::BookPurchaseDate] = V1PurchaseDate;
        c.publisher = QList<qsizetype>(6, kEmptyText);
        c.store = {V1Store, kEmptyText, kEmptyText};
        c.rating = {V1Title, kEmptyText, kEmptyText};
        return c;
    }();
    return columns;
}

QStringList textsOf(const QList<qsizetype>& sources, const QStringList& fields) {
    QStringList texts;
    texts.reserve(sources.size());
    for (const qsizetype source : sources)
        texts.append(source == kEmptyText ? QString() : fields[source]);
    return texts;
}

} // namespace

Version1Record version1Record(const QStringList& fields) {
    const Version1Columns& columns = version1Columns();
    return {textsOf(columns.book, fields), textsOf(columns.publisher, fields),
            textsOf(columns.store, fields), textsOf(columns.rating, fields)};
}

void storeVersion1Row(catalog::DataSet& catalog, const QStringList& fields,
                      const catalog::CultureCollation& collation) {
    using catalog::CatalogTable;
    const Version1Record record = version1Record(fields);
    catalog::insertCatalogRow(catalog, CatalogTable::Books, record.book, collation);
    catalog::insertCatalogRow(catalog, CatalogTable::Publishers, record.publisher, collation);
    catalog::insertCatalogRow(catalog, CatalogTable::Store, record.store, collation);
    catalog::insertCatalogRow(catalog, CatalogTable::Rating, record.rating, collation);
}

namespace {

// The four insertions of an import, one batch per table: the same rows in the same places as
// storing row after row, without moving half a long table for every row. Each row is made
// in one go from the version-1 fields, through buffers kept from row to row.
class ImportBatches {
public:
    ImportBatches(catalog::DataSet& catalog, const catalog::CultureCollation& collation)
        : m_collation(collation), m_books(batch(catalog, catalog::CatalogTable::Books, collation)),
          m_publishers(batch(catalog, catalog::CatalogTable::Publishers, collation)),
          m_stores(batch(catalog, catalog::CatalogTable::Store, collation)),
          m_ratings(batch(catalog, catalog::CatalogTable::Rating, collation)) {}

    void store(const QStringList& fields) {
        const Version1Columns& columns = version1Columns();
        m_keyMade.fill(false);
        m_books.insert(makeRow(columns.book, fields), keyOf(columns.book, m_books, fields));
        m_publishers.insert(makeRow(columns.publisher, fields),
                            keyOf(columns.publisher, m_publishers, fields));
        m_stores.insert(storeRow(fields), keyOf(columns.store, m_stores, fields));
        m_ratings.insert(makeRow(columns.rating, fields), keyOf(columns.rating, m_ratings, fields));
    }
    void reserve(qsizetype rows) {
        for (catalog::SortedBatch* b : {&m_books, &m_publishers, &m_stores, &m_ratings})
            b->reserve(rows);
    }
    void finish() {
        for (catalog::SortedBatch* b : {&m_books, &m_publishers, &m_stores, &m_ratings})
            b->finish();
    }

private:
    // The sort key of the field that fills `batch`'s scan column, made once per row however
    // many tables it orders (the title orders both Books and Rating).
    std::string_view keyOf(const QList<qsizetype>& sources, const catalog::SortedBatch& batch,
                           const QStringList& fields) {
        const qsizetype source = sources[batch.scanColumn()];
        if (source == kEmptyText)
            return {};
        std::string& key = m_keys[size_t(source)];
        if (!m_keyMade[size_t(source)]) {
            key.clear();
            m_collation.appendSortKey(fields[source], key);
            m_keyMade[size_t(source)] = true;
        }
        return key;
    }
    // Most of an import's DVDs were bought at a few stores: each store's row is made once and
    // shared, rather than made again for every DVD only to replace the one before it.
    catalog::DataRow storeRow(const QStringList& fields) {
        const QString& name = fields[V1Store];
        if (const auto known = m_storeRows.constFind(name); known != m_storeRows.cend())
            return *known;
        catalog::DataRow row = makeRow(version1Columns().store, fields);
        m_storeRows.insert(name, row);
        return row;
    }
    // The same row as catalog::rowFromTexts would make of version1Record's texts.
    catalog::DataRow makeRow(const QList<qsizetype>& sources, const QStringList& fields) {
        // A row of empty texts only (the studio's, in every version-1 record) is made once
        // and shared.
        const bool allEmpty = std::all_of(sources.cbegin(), sources.cend(),
                                          [](qsizetype source) { return source == kEmptyText; });
        if (allEmpty && m_emptyRow && m_emptyRow->cellCount() == sources.size())
            return *m_emptyRow;
        m_builder.start(sources.size());
        for (qsizetype column = 0; column < sources.size(); ++column) {
            m_builder.beginCell(column);
            if (sources[column] != kEmptyText)
                m_builder.append(fields[sources[column]]);
            m_builder.endCell();
        }
        catalog::DataRow row = m_builder.finish();
        if (allEmpty)
            m_emptyRow = row;
        return row;
    }
    static catalog::SortedBatch batch(catalog::DataSet& catalog, catalog::CatalogTable which,
                                      const catalog::CultureCollation& collation) {
        return catalog::SortedBatch(catalog.table(catalog::tableName(which)),
                                    catalog::sortedKey(which), collation);
    }

    const catalog::CultureCollation& m_collation;
    catalog::SortedBatch m_books, m_publishers, m_stores, m_ratings;
    std::array<std::string, kVersion1FieldCount> m_keys; // by version-1 field, for one row
    std::array<bool, kVersion1FieldCount> m_keyMade{};
    catalog::RowBuilder m_builder;
    std::optional<catalog::DataRow> m_emptyRow;
    QHash<QString, catalog::DataRow> m_storeRows; // by the store's name
};

} // namespace

ImportResult importVersion1(const QString& folder, catalog::DataSet& catalog,
                            const catalog::CultureCollation& collation,
                            const std::function<void(qsizetype)>& afterRow, const QLocale& locale) {
    ImportBatches batches(catalog, collation);
    ImportResult result;
    try {
        // Row by row from the file: every check has run before the first row is stored.
        dbase::TableReader table = openVersion1Table(folder, locale);
        batches.reserve(table.recordCount());
        QStringList row;
        while (table.next(row)) {
            batches.store(row);
            ++result.stored;
            if (afterRow)
                afterRow(result.stored);
        }
    } catch (const std::exception& error) {
        result.error = QString::fromUtf8(error.what());
    }
    batches.finish();
    return result;
}

} // namespace legacy
