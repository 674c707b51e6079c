#include "import/version1_import.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"

#include <QDir>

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

dbase::Table readVersion1Table(const QString& folder, const QLocale& locale) {
    const QString path = dbase::findTableFile(folder, u"dvd.dbf"_s);
    dbase::Table table = dbase::readTable(path, locale);
    if (table.fields.size() < kVersion1FieldCount)
        throw dbase::TableError(
            u"The table %1 has %2 fields; a DVD table of version 1 has at least %3."_s
                .arg(QDir::toNativeSeparators(path))
                .arg(table.fields.size())
                .arg(kVersion1FieldCount));
    return table;
}

Version1Record version1Record(const QStringList& fields) {
    Version1Record record;
    record.book = QStringList(catalog::BooksColumnCount, QString());
    record.book[catalog::BookTitle] = fields[V1Title];
    record.book[catalog::BookStar] = fields[V1Star];
    record.book[catalog::BookDirector] = fields[V1Director];
    record.book[catalog::BookYear] = fields[V1Year];
    record.book[catalog::BookId] = fields[V1Id];
    record.book[catalog::BookLength] = fields[V1Length];
    record.book[catalog::BookGenre] = fields[V1Genre];
    record.book[catalog::BookStore] = fields[V1Store];
    record.book[catalog::BookCoStar] = fields[V1Star];
    record.book[catalog::BookPurchaseDate] = fields[V1PurchaseDate];
    record.publisher = QStringList(6, QString());
    record.store = {fields[V1Store], QString(), QString()};
    record.rating = {fields[V1Title], QString(), QString()};
    return record;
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
// storing row after row, without moving half a long table for every row.
class ImportBatches {
public:
    ImportBatches(catalog::DataSet& catalog, const catalog::CultureCollation& collation)
        : m_books(batch(catalog, catalog::CatalogTable::Books, collation)),
          m_publishers(batch(catalog, catalog::CatalogTable::Publishers, collation)),
          m_stores(batch(catalog, catalog::CatalogTable::Store, collation)),
          m_ratings(batch(catalog, catalog::CatalogTable::Rating, collation)) {}

    void store(const Version1Record& record) {
        m_books.insert(record.book);
        m_publishers.insert(record.publisher);
        m_stores.insert(record.store);
        m_ratings.insert(record.rating);
    }
    void finish() {
        for (Batch* b : {&m_books, &m_publishers, &m_stores, &m_ratings})
            b->batch.finish();
    }

private:
    struct Batch {
        catalog::DataTable& table;
        catalog::SortedBatch batch;
        void insert(const QStringList& texts) { batch.insert(catalog::rowFromTexts(table, texts)); }
    };
    static Batch batch(catalog::DataSet& catalog, catalog::CatalogTable which,
                       const catalog::CultureCollation& collation) {
        catalog::DataTable& table = catalog.table(catalog::tableName(which));
        return Batch{table, catalog::SortedBatch(table, catalog::sortedKey(which), collation)};
    }

    Batch m_books, m_publishers, m_stores, m_ratings;
};

} // namespace

ImportResult importVersion1(const QString& folder, catalog::DataSet& catalog,
                            const catalog::CultureCollation& collation,
                            const std::function<void(qsizetype)>& afterRow, const QLocale& locale) {
    ImportBatches batches(catalog, collation);
    ImportResult result;
    try {
        const dbase::Table table = readVersion1Table(folder, locale);
        for (const QStringList& row : table.rows) {
            batches.store(version1Record(row));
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
