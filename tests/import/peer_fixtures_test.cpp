// SPDX-License-Identifier: GPL-3.0-or-later
// Imports of the real files Tellico 3.4.6 wrote of one collection of 30 discs: each into an
// empty catalog, then the awkward records checked by hand, and the formats held to each other.

#include "catalog/dataset_dump.h"
#include "loans/loan_records.h"
#include "loans/loan_terms.h"
#include "peer_import_support.h"

#include <gtest/gtest.h>

using namespace catalog;
using namespace peer_test;
using namespace Qt::StringLiterals;

namespace {

struct FixtureCase {
    const char* file;
    peer::Format format;
    qsizetype loans;
    QChar delimiter; // CSV only
};

void PrintTo(const FixtureCase& c, std::ostream* os) {
    *os << c.file;
}

class PeerFixture : public testing::TestWithParam<FixtureCase> {};

const Imported& referenceImport() {
    static const Imported reference = importFile(peerFixture(u"tellico-videos.csv"_s));
    return reference;
}

QString tableDump(const DataSet& set, QStringView table) {
    DataSet one;
    one.addTable(set.table(table));
    return dumpDataSet(one);
}

} // namespace

// Every file: 30 discs, IDs 1 to 30 each once, the two "Blue Harbour" as a possible duplicate
// of each other, one review for each of the 29 titles, and the loans the file holds.
TEST_P(PeerFixture, ImportsThirtyDiscsIntoAnEmptyCatalog) {
    const FixtureCase& c = GetParam();
    const Imported done = importFile(peerFixture(QString::fromLatin1(c.file)));
    EXPECT_EQ(done.source.format, c.format);
    EXPECT_EQ(done.source.encoding, u"UTF-8"_s);
    if (c.format == peer::Format::Csv) {
        EXPECT_EQ(done.source.delimiter, c.delimiter);
        EXPECT_TRUE(done.source.header);
    }
    EXPECT_EQ(done.preview.count(peer::RowClass::New), 29);
    EXPECT_EQ(done.preview.count(peer::RowClass::PossibleDuplicate), 1);
    EXPECT_EQ(done.report.added, 30);
    const DataTable& books = done.catalog.table(kBooks);
    ASSERT_EQ(books.rowCount(), 30);
    QStringList ids = test_support::columnTexts(books, BookId);
    std::sort(ids.begin(), ids.end(),
              [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    for (int id = 1; id <= 30; ++id)
        EXPECT_EQ(ids[id - 1], QString::number(id));
    EXPECT_EQ(done.catalog.table(kRating).rowCount(), 29);
    EXPECT_EQ(done.catalog.table(kLoanedTo).rowCount(), c.loans);
    EXPECT_EQ(done.report.loans, c.loans);
}

INSTANTIATE_TEST_SUITE_P(
    Files, PeerFixture,
    testing::Values(FixtureCase{"tellico-videos.csv", peer::Format::Csv, 0, u','},
                    FixtureCase{"tellico-videos-semicolon.csv", peer::Format::Csv, 0, u';'},
                    FixtureCase{"tellico-videos-formatted.csv", peer::Format::Csv, 0, u','},
                    FixtureCase{"tellico-videos.xml", peer::Format::Tellico, 0, {}},
                    FixtureCase{"tellico-videos-export.tc", peer::Format::Tellico, 0, {}},
                    FixtureCase{"tellico-videos-saved.tc", peer::Format::Tellico, 3, {}},
                    FixtureCase{"tellico-videos-gcstar.gcs", peer::Format::Gcstar, 0, {}}));

// The records of the default CSV that are hard to carry, as checked by hand once.
TEST(PeerFixtures, AwkwardRecordsArriveAsTyped) {
    const DataSet& set = referenceImport().catalog;
    struct Expected {
        const char* id;
        qsizetype column;
        QString text;
    };
    const Expected expected[] = {
        {"1", BookTitle, u"The Lantern Keeper"_s},
        {"1", BookStar, u"Thomas Reed"_s},
        {"1", BookCoStar, u"Hannah Voss"_s},
        {"1", BookDirector, u"Margaret Ellison"_s},
        {"1", BookProducer, QString()},
        {"4", BookProducer, u"Keira Dunmore; Simon Achterberg"_s},
        {"1", BookStudio, u"Northlight Pictures"_s},
        {"1", BookYear, u"2004"_s},
        {"1", BookLength, u"112"_s},
        {"1", BookGenre, u"Drama"_s},
        {"1", BookSubgenre, u"Mystery"_s},
        {"1", BookPurchaseDate, u"2009-06-14"_s},
        {"1", BookCountry, u"USA"_s},
        {"3", BookTitle, u"Blue Harbour"_s},
        {"3", BookYear, u"1998"_s},
        {"4", BookTitle, u"Blue Harbour"_s},
        {"4", BookYear, u"2019"_s},
        {"4", BookStudio, u"Gullwing Films; Harbourlight Media"_s},
        {"4", BookCountry, u"United Kingdom; USA"_s},
        {"5", BookTitle, u"東京の夜 (Tokyo Nights)"_s},
        {"5", BookStar, u"佐藤 美咲"_s},
        {"5", BookStudio, u"東映"_s},
        {"7", BookCoStar, u"Jin-woo Park"_s},
        {"10", BookDirector, u"Lisa Chang; Peter Okafor"_s},
        {"14", BookStar, QString()}, // a documentary: no cast
        {"16", BookTitle, u"Summer Holidays 2009 (home video)"_s},
        {"16", BookYear, u"2009"_s},
        {"16", BookGenre, QString()},
        {"19", BookTitle, u"Bread & Roses & Bullets"_s},
        {"20", BookTitle, u"Signal/Noise"_s},
        {"22", BookTitle, u"Kommissar Öztürk: Tod am Rhein"_s},
        {"23", BookTitle, u"The Long Weekend, Part II"_s},
        {"24", BookTitle, u"A Ghost Called \"Henry\""_s},
        {"25", BookTitle, u"Red Meridian"_s},
        {"25", BookStudio, QString()},
        {"26", BookYear, QString()},
        {"26", BookGenre, u"Comedy"_s},
        {"26", BookSubgenre, QString()},
        // Prices as they were typed, decimal commas and currency signs included.
        {"2", BookPrice, u"129,00 DKK"_s},
        {"3", BookPrice, u"£7.99"_s},
        {"5", BookPrice, u"¥3,800"_s},
        {"6", BookPrice, u"12,99 €"_s},
        {"17", BookPrice, u"NZ$19.95"_s},
        {"20", BookPrice, u"CA$22.99"_s},
        {"28", BookPrice, u"39,99 zł"_s},
        {"29", BookPrice, u"€29.99"_s},
        {"16", BookPrice, QString()},
    };
    for (const Expected& e : expected) {
        const QStringList record = recordOf(set, QString::fromLatin1(e.id));
        ASSERT_EQ(record.size(), BooksColumnCount) << "ID " << e.id;
        EXPECT_EQ(record[e.column], e.text) << "ID " << e.id << ", column " << e.column;
    }

    // Reviews: several lines, quotes, emoji; the first "Blue Harbour" keeps the title's one.
    EXPECT_EQ(reviewOf(set, u"Winter in Århus"_s)->first,
              u"Danish with English subtitles.\nDirector's commentary is Danish only — no subs."_s);
    EXPECT_EQ(reviewOf(set, u"東京の夜 (Tokyo Nights)"_s)->first,
              u"Import from Japan 🇯🇵 — region 2 NTSC, plays fine on the multi-region player.\n"
              u"日本語字幕あり。"_s);
    EXPECT_EQ(reviewOf(set, u"Fjordlys"_s)->first,
              u"Nature documentary — no cast.\nNarrated in Norwegian (bokmål), English "
              u"subtitles.\nBest seen on a big screen 🌊🏔️"_s);
    EXPECT_EQ(reviewOf(set, u"Starfall Protocol"_s)->first,
              u"Steelbook edition, \"limited to 5,000 copies\", #1337."_s);
    EXPECT_EQ(*reviewOf(set, u"Blue Harbour"_s),
              std::pair(u"The original. Grainy transfer, 4:3 letterboxed."_s, u"3"_s));
    EXPECT_EQ(reviewOf(set, u"Red Meridian"_s)->first, QString());
    const QStringList& notes = referenceImport().report.notes;
    ASSERT_EQ(notes.size(), 1);
    EXPECT_TRUE(
        notes[0].startsWith(u"line 6: the review of \"Blue Harbour\" (ID 4) was not taken"_s))
        << notes[0].toStdString();
    EXPECT_EQ(referenceImport().preview.rows[3].kind, peer::RowClass::PossibleDuplicate);
    EXPECT_EQ(referenceImport().preview.rows[3].earlierRow, 2);
}

// The semicolon CSV, the XML and both zips hold the same data as the default CSV and give the
// same catalog, table for table.
TEST(PeerFixtures, TheOtherTellicoFilesGiveTheSameCatalog) {
    const DataSet& reference = referenceImport().catalog;
    for (const QString& file : {u"tellico-videos-semicolon.csv"_s, u"tellico-videos.xml"_s,
                                u"tellico-videos-export.tc"_s, u"tellico-videos-saved.tc"_s}) {
        const Imported done = importFile(peerFixture(file));
        for (const QStringView table : {kBooks, kPublishers, kRating, kStore})
            EXPECT_EQ(tableDump(done.catalog, table), tableDump(reference, table))
                << file.toStdString() << ", " << table.toString().toStdString();
    }
}

// "Format all fields" rewrote titles and names as Tellico shows them; every other value agrees
// with the default CSV.
TEST(PeerFixtures, TheFormattedCsvDiffersOnlyWhereTellicoRewroteValues) {
    const DataSet& reference = referenceImport().catalog;
    const DataSet formatted = importFile(peerFixture(u"tellico-videos-formatted.csv"_s)).catalog;
    const qsizetype agreeing[] = {BookId,    BookYear,    BookLength,       BookGenre,
                                  BookPrice, BookCountry, BookPurchaseDate, BookSubgenre};
    for (int id = 1; id <= 30; ++id) {
        const QStringList mine = recordOf(formatted, QString::number(id));
        const QStringList theirs = recordOf(reference, QString::number(id));
        ASSERT_EQ(mine.size(), BooksColumnCount) << id;
        for (const qsizetype column : agreeing)
            EXPECT_EQ(mine[column], theirs[column]) << "ID " << id << ", column " << column;
    }
    const QStringList first = recordOf(formatted, u"1"_s);
    EXPECT_EQ(first[BookTitle], u"Lantern Keeper, The"_s);
    EXPECT_EQ(first[BookStar], u"Reed, Thomas"_s);
    EXPECT_EQ(first[BookDirector], u"Ellison, Margaret"_s);
    EXPECT_EQ(recordOf(formatted, u"5"_s)[BookDirector], u"健二, 山田"_s);
    EXPECT_EQ(recordOf(formatted, u"7"_s)[BookCoStar], u"Park, Jin-Woo"_s);
    EXPECT_EQ(recordOf(formatted, u"22"_s)[BookTitle], u"Kommissar Öztürk: Tod Am Rhein"_s);
    EXPECT_EQ(recordOf(formatted, u"29"_s)[BookStudio], u"Studio Haguruma; Les Films Du Lierre"_s);
}

// GCstar's file keeps the same titles, people, genres, prices and dates, and changes what its
// mapping changes: running times in minutes, ratings on 0-10, lists joined its own way, no
// studio.
TEST(PeerFixtures, TheGcstarFileAgreesWhereItsMappingKeepsValues) {
    const DataSet& reference = referenceImport().catalog;
    const DataSet gcstar = importFile(peerFixture(u"tellico-videos-gcstar.gcs"_s)).catalog;
    const qsizetype agreeing[] = {BookTitle, BookId,       BookYear,  BookStar,        BookCoStar,
                                  BookGenre, BookSubgenre, BookPrice, BookPurchaseDate};
    for (int id = 1; id <= 30; ++id) {
        const QStringList mine = recordOf(gcstar, QString::number(id));
        const QStringList theirs = recordOf(reference, QString::number(id));
        ASSERT_EQ(mine.size(), BooksColumnCount) << id;
        for (const qsizetype column : agreeing)
            EXPECT_EQ(mine[column], theirs[column]) << "ID " << id << ", column " << column;
        EXPECT_EQ(mine[BookStudio], QString()) << id;
        EXPECT_EQ(mine[BookCoverPicture], QString()) << id; // the image folder is no picture
    }
    EXPECT_EQ(recordOf(gcstar, u"1"_s)[BookLength], u"112 min"_s);
    EXPECT_EQ(recordOf(gcstar, u"4"_s)[BookCountry], u"United Kingdom / USA"_s);
    EXPECT_EQ(recordOf(gcstar, u"10"_s)[BookDirector], u"Lisa Chang, Peter Okafor"_s);
    EXPECT_EQ(reviewOf(gcstar, u"The Lantern Keeper"_s)->second, u"8"_s);
    EXPECT_EQ(reviewOf(gcstar, u"Winter in Århus"_s)->first,
              reviewOf(reference, u"Winter in Århus"_s)->first);
}

// The three loans of the saved .tc: borrower, disc ID, the loan day as the catalog stamps a
// loan, still out, with its due date and note as the loan's terms.
TEST(PeerFixtures, TheSavedCollectionBringsItsLoans) {
    const Imported done = importFile(peerFixture(u"tellico-videos-saved.tc"_s));
    const DataTable& loaned = done.catalog.table(kLoanedTo);
    const QLocale english(u"en_US"_s);
    const auto stamp = [&](int y, int m, int d) {
        return loans::loanTimeText(QDateTime(QDate(y, m, d), QTime(0, 0)), english);
    };
    const QList<QStringList> expected = {
        {u"Jonas Petersen"_s, u"7"_s, stamp(2026, 11, 20)},
        {u"Jonas Petersen"_s, u"10"_s, stamp(2026, 10, 3)},
        {u"Zoë Müller-Lüdenscheidt"_s, u"9"_s, stamp(2026, 9, 15)},
    };
    ASSERT_EQ(loaned.rowCount(), expected.size());
    for (qsizetype row = 0; row < loaned.rowCount(); ++row) {
        EXPECT_EQ(loaned.text(row, LoanName), expected[row][0]);
        EXPECT_EQ(loaned.text(row, LoanId), expected[row][1]);
        EXPECT_EQ(loaned.text(row, LoanDate), expected[row][2]);
        EXPECT_EQ(loaned.text(row, LoanReturned), kStillOut.toString());
        EXPECT_EQ(loaned.text(row, LoanAddress), QString());
    }
    // Their due dates and notes are the loans' terms; the loan without either has none.
    const QList<std::optional<loans::LoanTerms>> terms = loans::termsOfLoans(done.catalog);
    ASSERT_EQ(terms.size(), 3);
    EXPECT_FALSE(terms[0].has_value()); // ID 7
    ASSERT_TRUE(terms[1].has_value());
    EXPECT_EQ(terms[1]->due, u"2026-11-03"_s);
    EXPECT_EQ(terms[1]->note, u"For his kids"_s);
    ASSERT_TRUE(terms[2].has_value());
    EXPECT_EQ(terms[2]->due, u"2026-10-15"_s);
    EXPECT_EQ(terms[2]->note, u"Promised back after the holidays, she said \"definitely\"."_s);
}

// The HTML export shows only what Tellico's list view shows (no cast, no comments, no
// loans): it is refused, with a word on what to import instead.
TEST(PeerFixtures, TheHtmlExportIsRefused) {
    try {
        peer::readSourceFile(peerFixture(u"tellico-videos.html"_s));
        FAIL() << "read";
    } catch (const peer::ImportError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u"is a web page"_s)) << error.what();
    }
}
