// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_apply.h"

#include "catalog/catalog_schema.h"
#include "catalog/keyed_insertion.h"
#include "catalog/row_builder.h"
#include "catalog/text_keys.h"
#include "loans/loan_records.h"
#include "loans/loan_terms.h"

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

using namespace Qt::StringLiterals;

namespace peer {

QString modeName(ImportMode mode) {
    // The switch covers all three modes; the return after Q_UNREACHABLE only satisfies compilers.
    switch (mode) {
    case ImportMode::Append:
        return u"append"_s;
    case ImportMode::Merge:
        return u"merge"_s;
    case ImportMode::Replace:
        return u"replace"_s;
    }
    Q_UNREACHABLE();
    return QString();
}

std::optional<ImportMode> modeFromName(QStringView name) {
    // The match ignores case, so "MERGE" gives Merge; any other text gives nullopt.
    for (const ImportMode mode : {ImportMode::Append, ImportMode::Merge, ImportMode::Replace}) {
        if (name.compare(modeName(mode), Qt::CaseInsensitive) == 0)
            return mode;
    }
    return std::nullopt;
}

namespace {

using catalog::CatalogTable;

// How often the progress is told, in rows.
constexpr qsizetype kProgressStep = 256;

// New rows of one table, gathered and inserted together at the end, with their keys.
struct NewRows {
    // texts and keys run in parallel, one entry per new row, and byKey maps a key to that row's
    // index.
    std::vector<QStringList> texts;
    std::vector<std::string> keys;
    std::unordered_map<std::string, size_t> byKey; // for the tables keyed by one column
    // Holds the raw texts rather than collation keys, so a repeated text is skipped before its
    // sort key is computed.
    catalog::TextSet seen;                         // texts already looked at
};

// Works on the copy of the catalog that applyImport made. run() goes through every source row,
// then the loans, and only then inserts the gathered new rows.
class Importer {
public:
    Importer(catalog::DataSet& work, const ImportPlan& plan, const Preview& preview,
             ImportMode mode, const catalog::CultureCollation& collation, const QLocale& locale)
        : m_work(work), m_plan(plan), m_preview(preview), m_mode(mode), m_collation(collation),
          m_locale(locale) {
        // Existing rows are indexed by the collation key of column 0; try_emplace keeps the first
        // row when two rows share a key.
        indexKeys(CatalogTable::Rating, m_ratingRows);
        indexKeys(CatalogTable::Publishers, m_studioRows);
        indexKeys(CatalogTable::Store, m_storeRows);
    }

    bool run(const ImportProgress& progress, ImportReport& report) {
        const qsizetype total = m_plan.records.size();
        for (qsizetype row = 0; row < total; ++row) {
            // Progress is reported at rows 0, 256, 512 and so on: for 600 rows that is 0, 256 and
            // 512, then 600 of 600. A false return stops the run before anything is inserted.
            if (progress && row % kProgressStep == 0 && !progress(row, total))
                return false;
            takeRow(row, report);
        }
        takeLoans(report);
        if (progress && !progress(total, total))
            return false;
        insertNewRows();
        report.firstRecord = findFirstRecord();
        return true;
    }

private:
    // Texts that the collation treats as equal get equal keys, so the maps below match them.
    std::string key(QStringView text) const {
        std::string bytes;
        m_collation.appendSortKey(text, bytes);
        return bytes;
    }
    void indexKeys(CatalogTable which, std::unordered_map<std::string, qsizetype>& rows) {
        const catalog::DataTable& table = std::as_const(m_work).table(catalog::tableName(which));
        for (qsizetype row = 0; row < table.rowCount(); ++row)
            rows.try_emplace(key(table.row(row).view(0)), row);
    }

    void takeRow(qsizetype row, ImportReport& report) {
        const PreviewRow& shown = m_preview.rows[row];
        const ImportRecord& record = m_plan.records[row];
        // Refused, Same, and Conflicting under Append return before the review and the studio and
        // store keys are taken. A conflicting record whose fields change nothing is counted as
        // unchanged but still goes on to them.
        switch (shown.kind) {
        case RowClass::Refused:
            ++report.refused;
            return;
        case RowClass::Same:
            ++report.unchanged;
            return;
        case RowClass::New:
        case RowClass::PossibleDuplicate:
            addRecord(row, record);
            ++report.added;
            break;
        case RowClass::Conflicting:
            if (m_mode == ImportMode::Append) {
                ++report.unchanged;
                return;
            }
            if (!updateRecord(shown, record)) {
                ++report.unchanged;
            } else {
                ++report.updated;
                m_changed.push_back(row);
            }
            break;
        }
        takeReview(row, record, shown.kind == RowClass::Conflicting, report);
        takeKey(CatalogTable::Publishers, record.book[catalog::BookStudio], m_studioRows,
                m_newStudios);
        takeKey(CatalogTable::Store, record.book[catalog::BookStore], m_storeRows, m_newStores);
    }

    void addRecord(qsizetype row, const ImportRecord& record) {
        // Remembers where this source row's texts sit in m_newBooks, so that a later conflicting
        // row whose earlierRow is this one merges into those pending texts.
        m_pendingOf.emplace(row, m_newBooks.texts.size());
        m_newBooks.texts.push_back(record.book);
        m_newBooks.keys.push_back(m_preview.titleKeys[size_t(row)]);
        m_changed.push_back(row);
    }

    // Merge fills the empty fields, Replace writes every mapped one; the title and the ID
    // are the record's key and stay as they are.
    template <typename Get, typename Set>
    bool mergeFields(const ImportRecord& record, Get there, Set set) const {
        bool changed = false;
        for (qsizetype column = 0; column < catalog::BooksColumnCount; ++column) {
            if (!m_plan.mapped[column] || column == catalog::BookTitle || column == catalog::BookId)
                continue;
            const QString& here = record.book[column];
            const QString old = there(column);
            const bool take =
                m_mode == ImportMode::Replace ? old != here : old.isEmpty() && !here.isEmpty();
            if (take) {
                set(column, here);
                changed = true;
            }
        }
        return changed;
    }

    bool updateRecord(const PreviewRow& shown, const ImportRecord& record) {
        if (shown.catalogRow >= 0) {
            catalog::DataTable& books = m_work.table(catalog::kBooks);
            const qsizetype at = shown.catalogRow;
            return mergeFields(
                record, [&](qsizetype column) { return std::as_const(books).text(at, column); },
                [&](qsizetype column, const QString& text) { books.setText(at, column, text); });
        }
        // With no catalog row, the conflict is with an earlier source row; if that row was not
        // added, the record counts as unchanged.
        const auto pending = m_pendingOf.find(shown.earlierRow);
        if (pending == m_pendingOf.end())
            return false; // the earlier row was not added
        // Nothing is added to m_newBooks.texts during the merge, so this reference stays valid.
        QStringList& texts = m_newBooks.texts[pending->second];
        return mergeFields(
            record, [&](qsizetype column) { return texts[column]; },
            [&](qsizetype column, const QString& text) { texts[column] = text; });
    }

    // The title's review: a new one when the title has none; else it stays, except that Merge
    // fills what is empty and Replace, for a conflicting record, writes what is mapped.
    void takeReview(qsizetype row, const ImportRecord& record, bool conflicting,
                    ImportReport& report) {
        const QString& title = record.book[catalog::BookTitle];
        const std::string& titleKey = m_preview.titleKeys[size_t(row)];
        QString* newTexts = nullptr;
        qsizetype catalogRow = -1;
        // The catalog's reviews are looked up first, then the ones pending from earlier rows.
        // newTexts points into a pending row and stays valid because nothing is added to
        // m_newRatings.texts later in this call.
        if (const auto found = m_ratingRows.find(titleKey); found != m_ratingRows.end())
            catalogRow = found->second;
        else if (const auto pending = m_newRatings.byKey.find(titleKey);
                 pending != m_newRatings.byKey.end())
            newTexts = m_newRatings.texts[pending->second].data();
        // A title with no review gets one built from the title, review and rating in columns 0, 1
        // and 2, even when review and rating are not mapped.
        if (catalogRow < 0 && newTexts == nullptr) {
            m_newRatings.byKey.emplace(titleKey, m_newRatings.texts.size());
            m_newRatings.texts.push_back({title, record.review, record.rating});
            m_newRatings.keys.push_back(titleKey);
            return;
        }
        if (!m_plan.reviewMapped && !m_plan.ratingMapped)
            return;
        catalog::DataTable& ratings = m_work.table(catalog::kRating);
        const auto there = [&](qsizetype column) {
            return newTexts != nullptr ? newTexts[column]
                                       : std::as_const(ratings).text(catalogRow, column);
        };
        const auto set = [&](qsizetype column, const QString& text) {
            if (newTexts != nullptr)
                newTexts[column] = text;
            else
                ratings.setText(catalogRow, column, text);
        };
        // Only a conflicting record under Replace overwrites; Merge fills empty texts, and Append
        // never writes. A differing text that is not taken is reported: under Append, a catalog
        // review "Good" against a record's "Bad" adds a note.
        const bool replace = conflicting && m_mode == ImportMode::Replace;
        bool lost = false;
        const auto take = [&](bool mapped, qsizetype column, const QString& here) {
            if (!mapped)
                return;
            const QString old = there(column);
            if (replace || (m_mode != ImportMode::Append && old.isEmpty()))
                set(column, here);
            else if (!here.isEmpty() && old != here)
                lost = true;
        };
        take(m_plan.reviewMapped, 1, record.review);
        take(m_plan.ratingMapped, 2, record.rating);
        if (lost)
            report.notes.append(m_plan.source.placeOf(row) + u": the review of \""_s + title +
                                u"\" (ID "_s + record.book[catalog::BookId] +
                                u") was not taken: the catalog keeps one review for each title, "
                                u"and that title has one."_s);
    }

    // A studio or store that the catalog does not know yet gets its row, with nothing else
    // filled in.
    void takeKey(CatalogTable which, const QString& value,
                 const std::unordered_map<std::string, qsizetype>& known, NewRows& rows) {
        // Most discs share a few studios and stores: each text is looked at once.
        if (value.isEmpty() || !rows.seen.insert(value).second)
            return;
        // The key is checked against both the catalog and the rows pending from earlier source
        // rows. A new row has the value in column 0 and every other column empty.
        std::string valueKey = key(value);
        if (known.count(valueKey) > 0 || rows.byKey.count(valueKey) > 0)
            return;
        QStringList texts(catalog::columnNames(which).size());
        texts[0] = value;
        rows.byKey.emplace(valueKey, rows.texts.size());
        rows.texts.push_back(std::move(texts));
        rows.keys.push_back(std::move(valueKey));
    }

    void takeLoans(ImportReport& report) {
        // Runs after all the rows, so each loan's record has already been classed.
        for (const SourceLoan& loan : m_plan.source.loans) {
            // Looked up for each loan: storing terms may add a table, which moves the others.
            const catalog::DataTable& loans = std::as_const(m_work).table(catalog::kLoanedTo);
            const ImportRecord& record = m_plan.records[loan.row];
            const QString& id = record.book[catalog::BookId];
            const QString what =
                u"The loan of \""_s + record.book[catalog::BookTitle] + u"\" to "_s + loan.borrower;
            if (m_preview.rows[loan.row].kind == RowClass::Refused) {
                report.notes.append(what + u" was not imported: its record was refused."_s);
                continue;
            }
            if (id.isEmpty()) {
                report.notes.append(what + u" was not imported: a loan names its disc by ID, "
                                           u"and the record has none."_s);
                continue;
            }
            // Each loan is inserted at once rather than batched, so a second loan in the file with
            // the same borrower and ID is reported as already on record.
            if (hasOpenLoan(loans, loan.borrower, id)) {
                report.notes.append(what + u" is on record already."_s);
                continue;
            }
            // A valid ISO date becomes the locale's loan time at midnight; anything else is kept
            // as the file gives it.
            const QDate day = QDate::fromString(loan.loanDate, Qt::ISODate);
            const QString stamp = day.isValid()
                                      ? loans::loanTimeText(QDateTime(day, QTime(0, 0)), m_locale)
                                      : loan.loanDate;
            catalog::insertCatalogRow(m_work, CatalogTable::LoanedTo,
                                      catalog::loanTexts(loan.borrower, QString(), QString(),
                                                         QString(), QString(), id, stamp),
                                      m_collation);
            ++report.loans;
            // The due date as the file gives it (yyyy-MM-dd, the form the terms keep) and the
            // note go with the loan.
            loans::storeLoanTerms(m_work, {loan.borrower, id, stamp}, {loan.dueDate, loan.note});
        }
    }

    bool hasOpenLoan(const catalog::DataTable& loans, const QString& name,
                     const QString& id) const {
        // A linear scan: the row must still be out, its ID must match exactly, and the name must
        // match under the collation.
        for (qsizetype row = 0; row < loans.rowCount(); ++row) {
            const catalog::DataRow& cells = loans.row(row);
            if (cells.view(catalog::LoanReturned) == catalog::kStillOut &&
                cells.view(catalog::LoanId) == id &&
                m_collation.equal(cells.view(catalog::LoanName), name))
                return true;
        }
        return false;
    }

    void insertRows(CatalogTable which, const NewRows& rows) {
        catalog::DataTable& table = m_work.table(catalog::tableName(which));
        catalog::SortedBatch batch(table, catalog::sortedKey(which), m_collation);
        // Each row goes in with its precomputed key, from the parallel texts and keys lists, and
        // the batch is closed by finish() after the last row.
        batch.reserve(qsizetype(rows.texts.size()));
        for (size_t i = 0; i < rows.texts.size(); ++i)
            batch.insert(makeRow(table, rows.texts[i]), rows.keys[i]);
        batch.finish();
    }
    // The row catalog::rowFromTexts makes, its texts gathered straight into its storage.
    catalog::DataRow makeRow(const catalog::DataTable& table, const QStringList& texts) {
        m_builder.start(table.columnCount());
        // Texts beyond the table's column count are dropped; missing ones are left to the builder.
        for (qsizetype column = 0; column < texts.size() && column < table.columnCount();
             ++column) {
            m_builder.beginCell(column);
            m_builder.append(texts[column]);
            m_builder.endCell();
        }
        return m_builder.finish();
    }

    // In the entry form's order: Books, Publishers, Store, Rating.
    void insertNewRows() {
        insertRows(CatalogTable::Books, m_newBooks);
        insertRows(CatalogTable::Publishers, m_newStudios);
        insertRows(CatalogTable::Store, m_newStores);
        insertRows(CatalogTable::Rating, m_newRatings);
    }

    qsizetype findFirstRecord() const {
        // Looks for the first source row, in file order, that was added or changed; with none, the
        // result is -1.
        if (m_changed.empty())
            return -1;
        const QStringList& texts = m_plan.records[m_changed.front()].book;
        const catalog::DataTable& books = std::as_const(m_work).table(catalog::kBooks);
        // sortedScan gives where the title's rows begin. The scan walks forward while the title
        // still matches, looking for the same ID.
        const qsizetype start =
            catalog::sortedScan(books, catalog::BookTitle, texts[catalog::BookTitle], m_collation);
        for (qsizetype row = start; row < books.rowCount(); ++row) {
            const catalog::DataRow& cells = books.row(row);
            if (!m_collation.equal(cells.view(catalog::BookTitle), texts[catalog::BookTitle]))
                break;
            if (m_collation.equal(cells.view(catalog::BookId), texts[catalog::BookId]))
                return row;
        }
        // A table out of order: looked for from the start.
        for (qsizetype row = 0; row < books.rowCount(); ++row) {
            const catalog::DataRow& cells = books.row(row);
            if (m_collation.equal(cells.view(catalog::BookTitle), texts[catalog::BookTitle]) &&
                m_collation.equal(cells.view(catalog::BookId), texts[catalog::BookId]))
                return row;
        }
        return -1;
    }

    catalog::DataSet& m_work;
    const ImportPlan& m_plan;
    const Preview& m_preview;
    ImportMode m_mode;
    const catalog::CultureCollation& m_collation;
    QLocale m_locale;
    NewRows m_newBooks, m_newStudios, m_newStores, m_newRatings;
    // Source row mapped to its index in m_newBooks.texts.
    std::unordered_map<qsizetype, size_t> m_pendingOf; // source row → its new Books row
    std::unordered_map<std::string, qsizetype> m_ratingRows, m_studioRows, m_storeRows;
    std::vector<qsizetype> m_changed; // source rows added or changed, in file order
    catalog::RowBuilder m_builder;
};

} // namespace

ImportReport applyImport(catalog::DataSet& catalog, const ImportPlan& plan, const Preview& preview,
                         ImportMode mode, const catalog::CultureCollation& collation,
                         const QLocale& locale, const ImportProgress& progress) {
    // The preview must have one row per record, because takeRow indexes both by the same row
    // number.
    if (preview.rows.size() != plan.records.size())
        throw std::logic_error("applyImport: the preview was not made of this plan");
    ImportReport report;
    report.notes = plan.notes;
    // Every change goes to this copy, so a cancel or an exception leaves the caller's catalog
    // untouched until the move below.
    catalog::DataSet work = catalog;
    Importer importer(work, plan, preview, mode, collation, locale);
    if (!importer.run(progress, report)) {
        // A cancelled report keeps only the cancelled flag; the notes taken from the plan are
        // cleared as well.
        report = ImportReport();
        report.cancelled = true;
        return report;
    }
    catalog = std::move(work);
    return report;
}

} // namespace peer
