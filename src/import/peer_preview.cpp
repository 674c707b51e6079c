// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_preview.h"

#include "catalog/catalog_schema.h"

#include <QDir>

#include <string>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace peer {

namespace {

// What a source column is turned into.
enum class Into { Field, Review, Rating, StarAndCoStar, GenreAndSubgenre };

struct ColumnUse {
    qsizetype source;
    Into into;
    qsizetype field; // the "Books" column, for Into::Field
};

// The first and second value of a list ("; ") or, for a cast, of a table's rows ("|", each
// the name before its ":").
std::pair<QStringView, QStringView> firstTwo(QStringView text, bool cast) {
    QStringView first, second;
    const auto take = [&](QStringView value) {
        value = value.trimmed();
        // For a cast, only the name before the first ':' is kept, so "Tom Hanks: Forrest" gives
        // "Tom Hanks". A row without ':' is kept whole.
        if (cast)
            value =
                value.first(value.indexOf(u':') < 0 ? value.size() : value.indexOf(u':')).trimmed();
        if (first.isNull())
            first = value.isNull() ? QStringView(u"") : value;
        else if (second.isNull())
            second = value;
    };
    // A cast is split at "|" only when its text holds one. Otherwise it is split at "; ", as a
    // genre list is.
    const bool rows = cast && text.contains(u'|');
    qsizetype at = 0;
    const QStringView separator = rows ? QStringView(u"|") : QStringView(u"; ");
    // The loop stops as soon as a second value is taken. Example: "Drama; War; Comedy" gives
    // "Drama" and "War". `at <= size` lets an empty piece after a final separator, or an empty
    // text, still be taken once.
    while (second.isNull() && at <= text.size()) {
        qsizetype end = text.indexOf(separator, at);
        if (end < 0)
            end = text.size();
        take(text.sliced(at, end - at));
        // After the last piece, `at` lands past the end of the text, which ends the loop.
        at = end + separator.size();
    }
    return {first, second};
}

// Empty values add nothing, so no stray "; " appears. Two non-empty values join in mapping order:
// "A" then "B" gives "A; B".
void put(QString& field, QStringView value) {
    if (value.isEmpty())
        return;
    if (field.isEmpty())
        field = value.toString();
    else
        field += u"; "_s + value;
}

} // namespace

ImportPlan planImport(const SourceFile& file, const Mapping& mapping) {
    const QStringList& books = catalog::columnNames(catalog::CatalogTable::Books);
    ImportPlan plan;
    // Every "Books" column starts unmapped. The preview later compares only the columns set here.
    plan.mapped = QList<bool>(catalog::BooksColumnCount, false);
    QList<ColumnUse> uses;
    for (qsizetype source = 0; source < mapping.targets.size(); ++source) {
        const QString& target = mapping.targets[source];
        // A mapping may be longer than the file's column list; targets past the last column are
        // ignored.
        if (target.isEmpty() || source >= file.table.columns.size())
            continue;
        if (target == kReviewTarget) {
            uses.append({source, Into::Review, -1});
            plan.reviewMapped = true;
        } else if (target == kRatingTarget) {
            uses.append({source, Into::Rating, -1});
            plan.ratingMapped = true;
        } else if (target == kStarAndCoStarTarget) {
            uses.append({source, Into::StarAndCoStar, -1});
            // A combined target marks both of its fields as mapped, so the preview compares both.
            plan.mapped[catalog::BookStar] = plan.mapped[catalog::BookCoStar] = true;
        } else if (target == kGenreAndSubgenreTarget) {
            uses.append({source, Into::GenreAndSubgenre, -1});
            plan.mapped[catalog::BookGenre] = plan.mapped[catalog::BookSubgenre] = true;
        } else if (const qsizetype field = books.indexOf(target); field >= 0) {
            uses.append({source, Into::Field, field});
            plan.mapped[field] = true;
        }
    }
    // The title is checked before any row is built, so a file without one yields no records at
    // all.
    if (!plan.mapped[catalog::BookTitle])
        throw ImportError(u'"' + QDir::toNativeSeparators(file.path) +
                          u"\" has no column that could be the title (DVD), and a DVD is kept "
                          u"by its title. Its columns are: "_s +
                          file.table.columns.join(u", "_s) + u'.');

    plan.records.reserve(file.table.rows.size());
    for (const QStringList& row : file.table.rows) {
        ImportRecord record;
        // All 23 fields exist, empty, so fields with no mapping stay "" and can be indexed by
        // column.
        record.book = QStringList(catalog::BooksColumnCount);
        for (const ColumnUse& use : std::as_const(uses)) {
            const QString& value = row[use.source];
            switch (use.into) {
            case Into::Field:
                put(record.book[use.field], value);
                break;
            case Into::Review:
                put(record.review, value);
                break;
            case Into::Rating:
                put(record.rating, value);
                break;
            case Into::StarAndCoStar:
            case Into::GenreAndSubgenre: {
                const bool cast = use.into == Into::StarAndCoStar;
                const auto [first, second] = firstTwo(value, cast);
                put(record.book[cast ? catalog::BookStar : catalog::BookGenre], first);
                put(record.book[cast ? catalog::BookCoStar : catalog::BookSubgenre], second);
                break;
            }
            }
        }
        plan.records.append(std::move(record));
    }
    // The source rows are not copied; the records replace them. Only what later steps need is
    // kept: names, places and loans.
    plan.source.columns = file.table.columns;
    plan.source.places = file.table.places;
    plan.source.placeWord = file.table.placeWord;
    plan.source.loans = file.table.loans;
    plan.notes = file.notes;
    return plan;
}

QString rowClassName(RowClass kind) {
    switch (kind) {
    case RowClass::New:
        return u"new"_s;
    case RowClass::Same:
        return u"same"_s;
    case RowClass::Conflicting:
        return u"conflicting"_s;
    case RowClass::PossibleDuplicate:
        return u"possible duplicate"_s;
    case RowClass::Refused:
        return u"refused"_s;
    }
    // Every enumerator returns above; this only quiets a compiler warning about a missing return.
    Q_UNREACHABLE();
    return QString();
}

namespace {

// A record already there, or one the import brings in before the row compared.
struct Known {
    qsizetype catalogRow = -1;
    qsizetype importRow = -1;
    std::string idKey;
};

// Gives, for example, "Alien" (ID 42) or "Alien" (no ID).
QString described(QStringView title, QStringView id) {
    QString text = u'"' + title + u'"';
    text += id.isEmpty() ? u" (no ID)"_s : u" (ID "_s + id + u')';
    return text;
}

class Classifier {
public:
    Classifier(const ImportPlan& plan, const catalog::DataSet& catalog,
               const catalog::CultureCollation& collation)
        : m_plan(plan), m_books(catalog.table(catalog::kBooks)),
          m_ratings(catalog.table(catalog::kRating)), m_collation(collation) {
        // Indexes the catalog's "Books" by title key. Several records can share a title, so each
        // key holds a list.
        for (qsizetype row = 0; row < m_books.rowCount(); ++row) {
            const catalog::DataRow& cells = m_books.row(row);
            m_byTitle[key(cells.view(catalog::BookTitle))].push_back(
                {row, -1, key(cells.view(catalog::BookId))});
        }
        // Each record's title key is computed once. It is used by classify and then handed to the
        // preview.
        m_titleKeys.reserve(size_t(plan.records.size()));
        for (const ImportRecord& record : plan.records)
            m_titleKeys.push_back(key(record.book[catalog::BookTitle]));
        // These indexes are built only when a review or rating is compared. try_emplace keeps the
        // first "Rating" row for each title key. m_importedTitles counts every import row with a
        // title, not just the earlier ones.
        if (plan.reviewMapped || plan.ratingMapped) {
            for (qsizetype row = 0; row < m_ratings.rowCount(); ++row)
                m_ratingOf.try_emplace(key(m_ratings.row(row).view(0)), row);
            for (const std::string& title : m_titleKeys)
                ++m_importedTitles[title];
        }
    }

    PreviewRow classify(qsizetype row) {
        const ImportRecord& record = m_plan.records[row];
        const QString& title = record.book[catalog::BookTitle];
        // A refused row is never added to `known`, so no later row can match it.
        if (title.trimmed().isEmpty())
            return {RowClass::Refused, -1, -1, u"no title"_s};
        const std::string& titleKey = m_titleKeys[size_t(row)];
        // operator[] creates an empty list for a title seen for the first time.
        std::vector<Known>& known = m_byTitle[titleKey];
        std::string idKey = key(record.book[catalog::BookId]);
        // A record matches on the same title key and the same ID key. The first match decides the
        // row.
        for (const Known& other : known) {
            if (other.idKey != idKey)
                continue;
            // The catalog keeps one review for each title: where the title stands for more
            // than one disc, the review is no disc's own and tells no two apart.
            const bool ownReview = known.size() + size_t(m_importedTitles[titleKey]) <= 2;
            const QString difference = firstDifference(record, other, ownReview);
            if (difference.isEmpty())
                return {RowClass::Same, other.catalogRow, other.importRow, QString()};
            return {RowClass::Conflicting, other.catalogRow, other.importRow,
                    described(title, record.book[catalog::BookId]) + u" is "_s + where(other) +
                        u" with other values: "_s + difference};
        }
        // With no match on ID, the row is new, or a possible duplicate of the first record known
        // under its title.
        PreviewRow result{RowClass::New, -1, -1, QString()};
        if (!known.empty()) {
            const Known& other = known.front();
            result = {RowClass::PossibleDuplicate, other.catalogRow, other.importRow,
                      described(title, record.book[catalog::BookId]) + u" has the title of "_s +
                          described(bookText(other, catalog::BookTitle),
                                    bookText(other, catalog::BookId)) +
                          u' ' + where(other)};
        }
        // Only new rows and possible duplicates are added, so later rows of the file compare
        // against them. Same and conflicting rows return earlier and are not added.
        known.push_back({-1, row, std::move(idKey)});
        return result;
    }

    // Moves the keys out. classify must not be called after this.
    std::vector<std::string> takeTitleKeys() { return std::move(m_titleKeys); }

private:
    // Texts that the collation counts as equal get equal sort-key bytes, so the bytes serve as the
    // hash key.
    std::string key(QStringView text) const {
        std::string bytes;
        m_collation.appendSortKey(text, bytes);
        return bytes;
    }
    QString where(const Known& other) const {
        if (other.catalogRow >= 0)
            return u"in the catalog"_s;
        return u"at "_s + m_plan.source.placeOf(other.importRow) + u" of the file"_s;
    }
    QString bookText(const Known& other, qsizetype column) const {
        return other.catalogRow >= 0 ? m_books.text(other.catalogRow, column)
                                     : m_plan.records[other.importRow].book[column];
    }
    // The review and rating of the title `other` stands under.
    std::pair<QString, QString> reviewOf(const Known& other) const {
        // An earlier import row carries its own review and rating.
        if (other.importRow >= 0)
            return {m_plan.records[other.importRow].review, m_plan.records[other.importRow].rating};
        const auto found =
            m_ratingOf.find(key(m_books.row(other.catalogRow).view(catalog::BookTitle)));
        if (found == m_ratingOf.end())
            return {};
        // Column 0 of "Rating" holds the title it is keyed by; columns 1 and 2 hold the review and
        // the rating.
        return {m_ratings.text(found->second, 1), m_ratings.text(found->second, 2)};
    }
    // The first mapped field whose value differs, as "Price "£7.99" there, "£8.99" here", or
    // "" when none does.
    QString firstDifference(const ImportRecord& record, const Known& other, bool ownReview) const {
        const QStringList& names = catalog::columnNames(catalog::CatalogTable::Books);
        const auto differs = [](const QString& name, const QString& there,
                                const QString& here) -> QString {
            return name + u" \""_s + there + u"\" there, \""_s + here + u"\" here"_s;
        };
        // Title and ID are compared here too, character for character. A record that matched by
        // collation key but differs in any character is therefore reported as conflicting.
        for (qsizetype column = 0; column < catalog::BooksColumnCount; ++column) {
            if (!m_plan.mapped[column])
                continue;
            const QString there = bookText(other, column);
            if (there != record.book[column])
                return differs(names[column], there, record.book[column]);
        }
        // The review and rating are compared only when they are mapped and belong to this record
        // alone (see `ownReview`).
        if (!ownReview || (!m_plan.reviewMapped && !m_plan.ratingMapped))
            return QString();
        const auto [review, rating] = reviewOf(other);
        if (m_plan.reviewMapped && review != record.review)
            return differs(kReviewTarget.toString(), review, record.review);
        if (m_plan.ratingMapped && rating != record.rating)
            return differs(kRatingTarget.toString(), rating, record.rating);
        return QString();
    }

    const ImportPlan& m_plan;
    const catalog::DataTable& m_books;
    const catalog::DataTable& m_ratings;
    const catalog::CultureCollation& m_collation;
    std::unordered_map<std::string, std::vector<Known>> m_byTitle;
    std::unordered_map<std::string, qsizetype> m_ratingOf;
    std::vector<std::string> m_titleKeys;                        // of the import's rows
    std::unordered_map<std::string, qsizetype> m_importedTitles; // how many rows have each
};

} // namespace

Preview previewImport(const ImportPlan& plan, const catalog::DataSet& catalog,
                      const catalog::CultureCollation& collation) {
    Preview preview;
    // Rows are classified in file order, because each row is compared with the rows before it.
    Classifier classifier(plan, catalog, collation);
    preview.rows.reserve(plan.records.size());
    for (qsizetype row = 0; row < plan.records.size(); ++row) {
        preview.rows.append(classifier.classify(row));
        // The counts are indexed by the enum's value, in the order its enumerators are declared.
        ++preview.counts[size_t(preview.rows.back().kind)];
    }
    preview.titleKeys = classifier.takeTitleKeys();
    return preview;
}

QString previewLine(const ImportPlan& plan, const Preview& preview, qsizetype row) {
    // `row` indexes both the preview's rows and the source places, which follow the same file
    // order.
    const PreviewRow& shown = preview.rows[row];
    if (shown.kind == RowClass::New || shown.kind == RowClass::Same)
        return QString();
    return plan.source.placeOf(row) + u": "_s + rowClassName(shown.kind) + u": "_s + shown.detail;
}

} // namespace peer
