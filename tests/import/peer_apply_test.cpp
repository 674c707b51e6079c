// SPDX-License-Identifier: GPL-3.0-or-later
// The mapping, the preview and the three modes of an import into a catalog that already holds
// records, on small CSV files made here.

#include "catalog/dataset_dump.h"
#include "catalog/keyed_insertion.h"
#include "peer_import_support.h"

#include <gtest/gtest.h>

using namespace catalog;
using namespace peer_test;
using namespace Qt::StringLiterals;

namespace {

// Parses the bytes under the file name in.csv; every source in this test file comes through here.
peer::SourceFile csv(const QByteArray& bytes) {
    return peer::readSourceBytes(bytes, u"in.csv"_s);
}

// Puts one disc into the catalog as two rows: a Books row of BooksColumnCount texts with only the
// five given columns set, and a Rating row. Both go through insertCatalogRow with the same
// collation that the preview and import are given.
void store(DataSet& set, const QString& title, const QString& id, const QString& star,
           const QString& price, const QString& year, const QString& review) {
    QStringList book(BooksColumnCount);
    book[BookTitle] = title;
    book[BookId] = id;
    book[BookStar] = star;
    book[BookPrice] = price;
    book[BookYear] = year;
    insertCatalogRow(set, CatalogTable::Books, book, test_support::collation());
    // The Rating row is title, review and an empty rating; reviewOf later finds it by its first
    // column, the title.
    insertCatalogRow(set, CatalogTable::Rating, {title, review, QString()},
                     test_support::collation());
}

// Heat 1 has no price and a year; Alien 3 is in the file just as in the catalog.
DataSet existingCatalog() {
    DataSet set = newCatalog();
    store(set, u"Heat"_s, u"1"_s, u"Al"_s, QString(), u"1995"_s, u"Old review"_s);
    store(set, u"Alien"_s, u"3"_s, u"Sigourney"_s, u"$9"_s, u"1979"_s, u"Good"_s);
    return set;
}

const QByteArray kIncoming = "Title,ID,Star,Price,Year,Comments\n"
                             "Heat,1,Al,$5,,New review\n"
                             "Heat,2,Bob,,,\n"
                             "Ran,7,Tatsuya,,1985,\n"
                             ",9,Nobody,,,\n"
                             "Alien,3,Sigourney,$9,1979,Good\n";

} // namespace

TEST(PeerPreview, ClassesEachRowAgainstTheCatalog) {
    const peer::SourceFile source = csv(kIncoming);
    const peer::ImportPlan plan = peer::planImport(source, peer::guessMapping(source));
    const peer::Preview preview =
        peer::previewImport(plan, existingCatalog(), test_support::collation());
    // The five rows in file order give one of each class, so every entry of counts must be 1.
    const QList<peer::RowClass> kinds = {peer::RowClass::Conflicting,
                                         peer::RowClass::PossibleDuplicate, peer::RowClass::New,
                                         peer::RowClass::Refused, peer::RowClass::Same};
    ASSERT_EQ(preview.rows.size(), kinds.size());
    for (qsizetype row = 0; row < kinds.size(); ++row)
        EXPECT_EQ(preview.rows[row].kind, kinds[row]) << row;
    for (qsizetype kind = 0; kind < peer::kRowClassCount; ++kind)
        EXPECT_EQ(preview.counts[size_t(kind)], 1);
    EXPECT_EQ(peer::previewLine(plan, preview, 0),
              u"line 2: conflicting: \"Heat\" (ID 1) is in the catalog with other values: Year "
              u"Released \"1995\" there, \"\" here"_s);
    // A possible duplicate names the catalog record whose title it shares, by title and ID.
    EXPECT_EQ(peer::previewLine(plan, preview, 1),
              u"line 3: possible duplicate: \"Heat\" (ID 2) has the title of \"Heat\" (ID 1) in "
              u"the catalog"_s);
    EXPECT_EQ(peer::previewLine(plan, preview, 3), u"line 5: refused: no title"_s);
    // A New row has nothing to report, so its line is empty.
    EXPECT_EQ(peer::previewLine(plan, preview, 2), QString());
}

namespace {

// One mode, what it should leave in Heat 1 (price, year, review), and the updated and unchanged
// counts its report should give.
struct ModeCase {
    peer::ImportMode mode;
    QString heatPrice, heatYear, heatReview;
    qsizetype updated, unchanged;
};

class ImportModes : public testing::TestWithParam<ModeCase> {};

} // namespace

// Append leaves the conflicting record, Merge fills its empty price only, Replace writes
// every mapped value, the empty year too, and the review. New rows come in with every mode.
TEST_P(ImportModes, TreatConflictingRecordsAsTheModeSays) {
    const ModeCase& c = GetParam();
    // Each run starts from a fresh existingCatalog, so one mode never sees another's writes.
    const Imported done = importSource(csv(kIncoming), existingCatalog(), c.mode);
    const QStringList heat = recordOf(done.catalog, u"1"_s);
    // Append keeps "" and 1995. Merge fills only the empty price with $5. Replace writes $5 and
    // also the file's empty year.
    EXPECT_EQ(heat[BookPrice], c.heatPrice);
    EXPECT_EQ(heat[BookYear], c.heatYear);
    // Star is Al both in the catalog and in the file, so no mode changes it.
    EXPECT_EQ(heat[BookStar], u"Al"_s);
    EXPECT_EQ(reviewOf(done.catalog, u"Heat"_s)->first, c.heatReview);
    // In every mode Heat 2 and Ran are added and the untitled row is refused. Alien 3 is always
    // unchanged, and Heat 1 joins it only under Append, so unchanged is 2 or 1.
    EXPECT_EQ(done.report.added, 2);
    EXPECT_EQ(done.report.refused, 1);
    EXPECT_EQ(done.report.updated, c.updated);
    EXPECT_EQ(done.report.unchanged, c.unchanged);
    // There are two Heats because ID 2 is a separate disc, not a change to ID 1.
    EXPECT_EQ(test_support::columnTexts(done.catalog.table(kBooks), BookTitle),
              (QStringList{u"Alien"_s, u"Heat"_s, u"Heat"_s, u"Ran"_s}));
    EXPECT_EQ(recordOf(done.catalog, u"2"_s)[BookStar], u"Bob"_s);
    // The first record the import touched, where it now stands.
    const qsizetype first = done.report.firstRecord;
    // Checked before it is used as a row index for text() below.
    ASSERT_GE(first, 0);
    EXPECT_EQ(done.catalog.table(kBooks).text(first, BookId), c.updated > 0 ? u"1"_s : u"2"_s);
}

// Merge and Replace both count Heat 1 as updated and differ only in the year and the review.
INSTANTIATE_TEST_SUITE_P(
    Modes, ImportModes,
    testing::Values(ModeCase{peer::ImportMode::Append, u""_s, u"1995"_s, u"Old review"_s, 0, 2},
                    ModeCase{peer::ImportMode::Merge, u"$5"_s, u"1995"_s, u"Old review"_s, 1, 1},
                    ModeCase{peer::ImportMode::Replace, u"$5"_s, u""_s, u"New review"_s, 1, 1}));

// A cancel, at any point, and a failure leave the catalog as it was.
TEST(PeerImport, ACancelLeavesTheCatalogAsItWas) {
    const peer::SourceFile source = csv(kIncoming);
    const peer::ImportPlan plan = peer::planImport(source, peer::guessMapping(source));
    DataSet set = existingCatalog();
    // The whole catalog is dumped before the import so that its text can be compared after the
    // cancel.
    const QString before = dumpDataSet(set);
    const peer::Preview preview = peer::previewImport(plan, set, test_support::collation());
    qsizetype told = 0;
    // Replace is the mode that changes Heat 1 the most, so any partial write would show in the
    // dump.
    const peer::ImportReport report = peer::applyImport(
        set, plan, preview, peer::ImportMode::Replace, test_support::collation(), QLocale(),
        [&](qsizetype done, qsizetype total) {
            ++told;
            return done < total; // cancelled when all rows are done, before they are stored
        });
    EXPECT_TRUE(report.cancelled);
    // The lambda returns false only once done equals total. With two calls, the first went on and
    // the second stopped the import.
    EXPECT_EQ(told, 2);
    // The dump matches exactly, so nothing from the rows already counted was kept.
    EXPECT_EQ(dumpDataSet(set), before);
}

// Two rows of one title and ID in one file: the second is compared with the first.
TEST(PeerImport, ARowRepeatedInTheFileConflictsWithTheFirst) {
    // The file goes into an empty catalog in Merge mode. Row 1 differs from row 0 only in price,
    // and row 2 repeats row 0.
    const Imported done = importSource(csv("Title,ID,Price\nHeat,1,$5\nHeat,1,$6\nHeat,1,$5\n"),
                                       newCatalog(), peer::ImportMode::Merge);
    // With nothing in the catalog, row 1 is compared with row 0 of the file, which earlierRow
    // names.
    EXPECT_EQ(done.preview.rows[1].kind, peer::RowClass::Conflicting);
    EXPECT_EQ(done.preview.rows[1].earlierRow, 0);
    // Row 2 equals row 0's $5, so it is Same even though row 1 had $6.
    EXPECT_EQ(done.preview.rows[2].kind, peer::RowClass::Same);
    // There is one record for ID 1, and Merge kept $5: it fills only empty fields, so row 1's $6
    // did not overwrite it.
    ASSERT_EQ(done.catalog.table(kBooks).rowCount(), 1);
    EXPECT_EQ(recordOf(done.catalog, u"1"_s)[BookPrice], u"$5"_s);
}

TEST(PeerMapping, GuessesFromNamesAndTakesTheUsersChanges) {
    // There are seven columns; Colour is the seventh, which "7=Cover Type" picks by number below.
    const peer::SourceFile source =
        csv("Film,Year,Cast,Genres,Notes,Star,Colour\nHeat,1995,A:x|B:y|C:z,Crime; Drama,ok,S,c\n");
    peer::Mapping mapping = peer::guessMapping(source);
    // "Star" is a catalog field, so the cast does not take it (nor the co-star).
    EXPECT_EQ(mapping.targets,
              (QStringList{u"DVD"_s, u"Year Released"_s, QString(), u"Genre + Subgenre"_s,
                           u"Review"_s, u"Star"_s, QString()}));
    // This drops the Star column's target; afterwards the star comes from the cast ("A"), not from
    // "S".
    peer::applyMapping(mapping, source.table.columns, u"star=-");
    // One column can feed two fields: the part before the colon of the first two cast entries, A
    // then B.
    peer::applyMapping(mapping, source.table.columns, u"Cast=star + costar");
    // A column can be named by its position, counted from 1.
    peer::applyMapping(mapping, source.table.columns, u"7=Cover Type");
    // A field that does not exist and a column that does not exist both throw ImportError.
    EXPECT_THROW(peer::applyMapping(mapping, source.table.columns, u"Cast=Actor"),
                 peer::ImportError);
    EXPECT_THROW(peer::applyMapping(mapping, source.table.columns, u"Nope=DVD"), peer::ImportError);
    const peer::ImportPlan plan = peer::planImport(source, mapping);
    const QStringList& book = plan.records[0].book;
    EXPECT_EQ(book[BookStar], u"A"_s);
    EXPECT_EQ(book[BookCoStar], u"B"_s);
    // "Crime; Drama" is split at the semicolon into genre and subgenre.
    EXPECT_EQ(book[BookGenre], u"Crime"_s);
    EXPECT_EQ(book[BookSubgenre], u"Drama"_s);
    EXPECT_EQ(book[BookCoverType], u"c"_s);
    EXPECT_EQ(plan.records[0].review, u"ok"_s);

    // Remembered for the same header, and only for it.
    const QString key = peer::headerKey(source.table.columns);
    // The key is made from the whole header, so dropping the first column gives a different key.
    EXPECT_NE(key, peer::headerKey(source.table.columns.mid(1)));
    // Written out by mappingText and read back against the same header, the mapping gives the same
    // targets.
    EXPECT_EQ(peer::mappingFromText(peer::mappingText(mapping, source.table.columns),
                                    source.table.columns)
                  .targets,
              mapping.targets);
}

TEST(PeerMapping, AFileWithoutATitleColumnIsRefused) {
    const peer::SourceFile source = csv("Year,Price\n1995,$5\n");
    // planImport must throw; reaching FAIL means it planned a file with no title column.
    try {
        peer::planImport(source, peer::guessMapping(source));
        FAIL() << "planned";
    } catch (const peer::ImportError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what())
                        .contains(u"has no column that could be the title (DVD)"_s))
            << error.what();
    }
}
