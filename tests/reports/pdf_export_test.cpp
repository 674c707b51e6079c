// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf_probe.h"
#include "reports/pdf_report.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QFontMetricsF>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdftest;
using namespace reports;
using namespace Qt::StringLiterals;
using test_support::writeFile;

namespace {

// Row 0 gives "R001" and row 41 gives "R042": a four-character marker that pageWords reads back as
// one word, so the tests can see which rows reach which page.
QString rowMarker(qsizetype row) {
    return u"R"_s + QString::number(row + 1).rightJustified(3, u'0');
}

// A marker in the first column, and a second column long enough to wrap to two lines.
QString twoLineCell(qsizetype row, qsizetype column) {
    if (column == 0)
        return rowMarker(row);
    if (column == 1)
        return u"a rather long title that has to wrap onto a second line here"_s;
    return u"x"_s;
}

// Hidden and system entries are listed too, so a leftover temporary file would still be counted.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// The width in points of one space of the font pdf::deviceFont gives for Verdana at that size; the
// label gap and the notice indent are checked as multiples of it, and dividing by kUnitsPerPoint
// turns device units into points.
double spaceWidth(double points) {
    const QFont font = pdf::deviceFont({u"Verdana"_s, points, true});
    return QFontMetricsF(font).horizontalAdvance(u' ') / pdf::kUnitsPerPoint;
}

} // namespace

// Up to five columns the pages are A4 portrait, 595.3 by 841.9 points; from six columns on they
// are US Letter landscape, 792 by 612.
TEST(PdfExport, PageFormatFollowsTheColumnCount) {
    const struct {
        qsizetype columns;
        QSizeF size;
    } cases[] = {{1, {595.3, 841.9}}, {5, {595.3, 841.9}}, {6, {792, 612}}, {8, {792, 612}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.columns);
        QTemporaryDir dir;
        // Enough rows for several pages, so that every page is seen to keep the format.
        const QString path = createpdfreport(
            makeReport(c.columns, 90, [](qsizetype r, qsizetype) { return rowMarker(r); }),
            c.columns, dir.path());
        const QList<QSizeF> sizes = pageSizes(path);
        // Ninety one-line rows must fill at least two pages, so the format is checked beyond the
        // first page.
        ASSERT_GE(sizes.size(), 2);
        for (const QSizeF& size : sizes) {
            EXPECT_NEAR(size.width(), c.size.width(), 1.0);
            EXPECT_NEAR(size.height(), c.size.height(), 1.0);
        }
    }
}

TEST(PdfExport, EveryPageHasTitleLabelAndNoticeAndRowsContinueAcrossPages) {
    // Five and six columns put one layout on each side of the switch to landscape.
    for (const qsizetype columns : {5, 6}) {
        SCOPED_TRACE(columns);
        QTemporaryDir dir;
        const QString path =
            createpdfreport(makeReport(columns, 40, twoLineCell), columns, dir.path());
        const QList<QSizeF> sizes = pageSizes(path);
        ASSERT_GE(sizes.size(), 2) << "two-line rows should not all fit on one page";
        const bool landscape = columns >= 6;

        QStringList markers;
        for (int page = 1; page <= sizes.size(); ++page) {
            SCOPED_TRACE(page);
            const QList<Word> words = pageWords(path, page);
            const QList<Word> title = lineStartingWith(words, u"Reelkeeper"_s);
            // The title line is the two words "Reelkeeper Report"; the midpoint between the first
            // word's left edge and the second's right edge is its centre.
            ASSERT_EQ(title.size(), 2);
            EXPECT_EQ(title[1].text, u"Report");
            // Centred over the first 595 points of the page on both layouts.
            EXPECT_NEAR((title[0].box.left() + title[1].box.right()) / 2, 297.5, 2.0);

            // "Page " p, nine spaces, the row count and " Books", centred on its line.
            const QList<Word> label = lineStartingWith(words, u"Page"_s);
            ASSERT_EQ(label.size(), 4);
            EXPECT_EQ(label[1].text, QString::number(page));
            EXPECT_EQ(label[2].text, u"40");
            EXPECT_EQ(label[3].text, u"Books");
            // The nine spaces between the page number and the row count show as a gap of nine
            // space widths, within 2 points.
            const double gap = label[2].box.left() - label[1].box.right();
            EXPECT_NEAR(gap, 9 * spaceWidth(8), 2.0);
            // The label sits at y 805 on portrait pages and at 590 on landscape pages; the notice
            // is 15 points lower on both, at 820 and 605.
            EXPECT_NEAR(label[0].box.center().y(), landscape ? 590 : 805, 2.0);

            // The notice starts after eighteen spaces, one line below the label.
            const QList<Word> notice = lineStartingWith(words, u"Printed"_s);
            ASSERT_FALSE(notice.isEmpty());
            EXPECT_NEAR(notice[0].box.left(), 18 * spaceWidth(8), 2.0);
            EXPECT_NEAR(notice[0].box.center().y(), landscape ? 605 : 820, 2.0);
            QStringList noticeWords;
            for (const Word& word : notice)
                noticeWords.append(word.text);
            EXPECT_EQ(noticeWords.join(u' '),
                      u"Printed with Reelkeeper " REELKEEPER_VERSION ", the home DVD catalogue"_s);

            // The header row repeats, and the table stays inside its area.
            EXPECT_FALSE(lineStartingWith(words, u"C1"_s).isEmpty());
            // Header words C1, C2 and so on have two characters, so only the four-character R
            // words are taken as row markers; gathered over all pages, they must read R001 to
            // R040.
            for (const Word& word : words) {
                if (word.text.startsWith(u'R') && word.text.size() == 4)
                    markers.append(word.text);
            }
        }
        QStringList expected;
        for (qsizetype row = 0; row < 40; ++row)
            expected.append(rowMarker(row));
        EXPECT_EQ(markers, expected) << "each row once, in order, across the pages";
    }
}

// Two rows of three columns fit on one page, so the label reads page 1 and a row count of 2.
TEST(PdfExport, ShortReportIsOnePageNumberedOne) {
    QTemporaryDir dir;
    const QString path = createpdfreport(
        makeReport(3, 2, [](qsizetype, qsizetype) { return u"cell"_s; }), 3, dir.path());
    ASSERT_EQ(pageSizes(path).size(), 1);
    const QList<Word> label = lineStartingWith(pageWords(path, 1), u"Page"_s);
    ASSERT_EQ(label.size(), 4);
    EXPECT_EQ(label[1].text, u"1");
    EXPECT_EQ(label[2].text, u"2");
}

TEST(PdfExport, TableColoursAlternateUnderANavyHeader) {
    QTemporaryDir dir;
    const QString path = createpdfreport(
        makeReport(2, 5, [](qsizetype, qsizetype) { return u"x"_s; }), 2, dir.path());
    const QImage page = pageImage(path, 1);
    ASSERT_FALSE(page.isNull());
    // Down the table's left edge, just inside it, the cell backgrounds in order; black pixels
    // are the grid's lines.
    QList<QRgb> backgrounds;
    // The scan runs down x 50 from y 118 to 249, one pixel per point, and collapses each run of
    // one colour into one entry, so the list holds the order of the backgrounds, not their
    // heights.
    for (int y = 118; y < 250; ++y) {
        // RGB_MASK drops alpha, so only the colour is compared.
        const QRgb pixel = page.pixel(50, y) & RGB_MASK;
        // Dark pixels with little blue are the grid lines; navy has blue 128 and so passes this
        // filter.
        if (qGray(pixel) < 40 && qBlue(pixel) < 60)
            continue;
        if (backgrounds.isEmpty() || backgrounds.last() != pixel)
            backgrounds.append(pixel);
    }
    const QRgb navy = qRgb(0, 0, 128) & RGB_MASK;
    const QRgb white = qRgb(255, 255, 255) & RGB_MASK;
    const QRgb gainsboro = qRgb(220, 220, 220) & RGB_MASK;
    // White above the table, the header, five body rows, white below.
    const QList<QRgb> expected{white, navy, white, gainsboro, white, gainsboro, white};
    EXPECT_EQ(backgrounds, expected);
}

TEST(PdfExport, LongTextsStayInsideTheirCells) {
    // The long word has 102 letters and fits in no column, so it must be broken; the twelve
    // repeats of three short words must wrap.
    const QString longWord = u"Supercalifragilisticexpialidocious"_s.repeated(3);
    const QString longWords = u"many short words "_s.repeated(12);
    QTemporaryDir dir;
    const QString path =
        createpdfreport(makeReport(5, 2,
                                   [&](qsizetype row, qsizetype column) {
                                       if (column == 1)
                                           return row == 0 ? longWord : longWords;
                                       // Column 2 holds NEIGHBOUR in both rows, so its left edge
                                       // marks where column 1's text must stop.
                                       return column == 2 ? u"NEIGHBOUR"_s : u"x"_s;
                                   }),
                        5, dir.path());
    const QList<Word> words = pageWords(path, 1);
    QList<Word> neighbours;
    for (const Word& word : words) {
        if (word.text == u"NEIGHBOUR")
            neighbours.append(word);
    }
    ASSERT_EQ(neighbours.size(), 2);
    QString longWordSeen;
    for (const Word& word : words) {
        if (word.text == u"many" || word.text == u"short" || word.text == u"words" ||
            (word.text.size() > 1 && longWord.contains(word.text))) {
            EXPECT_LT(word.box.right(), neighbours[0].box.left()) << word.text.toStdString();
        }
        // Joined in reading order, the pieces must rebuild the whole word.
        if (word.text.size() > 1 && longWord.contains(word.text))
            longWordSeen += word.text;
        // Nothing reaches past the table area's right edge at 48 + 500 points.
        EXPECT_LE(word.box.right(), 548.5) << word.text.toStdString();
    }
    EXPECT_EQ(longWordSeen, longWord) << "the long word is broken, not cut short";
}

// A 2,000-word review goes on over the next pages from the line where each page ends, under
// the repeated header: every word once, in order; the rows around it keep their own pages.
TEST(PdfExport, RowTallerThanThePageGoesOnOverTheNextPages) {
    QTemporaryDir dir;
    QStringList review;
    // The words w0001 to w2000 are five characters long, unique and in sorting order, so each
    // printed word can be found and its order checked.
    for (int i = 1; i <= 2000; ++i)
        review.append(u"w"_s + QString::number(i).rightJustified(4, u'0'));
    const QString path =
        createpdfreport(makeReport(2, 3,
                                   [&](qsizetype row, qsizetype column) {
                                       if (column == 0)
                                           return rowMarker(row);
                                       return row == 1 ? review.join(u' ') : u"short"_s;
                                   }),
                        2, dir.path());
    const qsizetype pages = pageSizes(path).size();
    // Two thousand words in one cell take at least four pages.
    ASSERT_GE(pages, 4);
    QStringList printed;
    for (int page = 1; page <= pages; ++page) {
        SCOPED_TRACE(page);
        QStringList texts;
        for (const Word& word : pageWords(path, page)) {
            texts.append(word.text);
            if (word.text.size() == 5 && word.text.startsWith(u'w'))
                printed.append(word.text);
        }
        EXPECT_TRUE(texts.contains(u"C1"_s) && texts.contains(u"C2"_s)) << "header";
        // Every page repeats the header; R001 shows only on page 1, R002 only on page 2 and R003
        // only on the last page.
        EXPECT_EQ(texts.contains(u"R001"_s), page == 1);
        EXPECT_EQ(texts.contains(u"R002"_s), page == 2) << "the marker's one line, first";
        EXPECT_EQ(texts.contains(u"R003"_s), page == pages);
    }
    // All 2,000 words appear in order across the pages, none lost or repeated at a page break.
    EXPECT_EQ(printed, review);
    // The continued row ends at the table area and leaves the band above the page label clear.
    const QImage page = pageImage(path, 3);
    ASSERT_FALSE(page.isNull());
    int inked = 0;
    // Rows 793 to 798 of page 3 lie just above the portrait label at y 805; no pixel in that band
    // across the table's width may be darker than grey 200.
    for (int y = 793; y < 799; ++y) {
        for (int x = 40; x < 560; ++x)
            inked += qGray(page.pixel(x, y)) < 200 ? 1 : 0;
    }
    EXPECT_EQ(inked, 0);
}

// Report files are numbered from 1 and take the lowest number not yet used, so a gap is filled:
// with only number 2 present, number 1 is written.
TEST(PdfExport, FileNameTakesTheFirstFreeNumber) {
    const struct {
        QStringList present;
        QString expected;
    } cases[] = {
        {{}, u"varnathreport1.pdf"_s},
        {{u"varnathreport1.pdf"_s, u"varnathreport2.pdf"_s}, u"varnathreport3.pdf"_s},
        {{u"varnathreport2.pdf"_s}, u"varnathreport1.pdf"_s},
        {{u"varnathreport1.pdf"_s, u"varnathreport3.pdf"_s}, u"varnathreport2.pdf"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.present.join(u' ').toStdString());
        QTemporaryDir dir;
        for (const QString& name : c.present)
            ASSERT_TRUE(writeFile(dir.filePath(name), name.toUtf8()));
        const QString path = createpdfreport(
            makeReport(2, 1, [](qsizetype, qsizetype) { return u"x"_s; }), 2, dir.path());
        // The returned path uses the platform's native separators.
        EXPECT_EQ(path, QDir::toNativeSeparators(dir.filePath(c.expected)));
        EXPECT_EQ(pageSizes(path).size(), 1);
        // Earlier reports are kept as they were, and nothing else is left in the folder.
        for (const QString& name : c.present) {
            QFile file(dir.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), name.toUtf8());
        }
        // Exactly one file is added: the new report.
        EXPECT_EQ(filesIn(dir.path()).size(), c.present.size() + 1);
    }
}

TEST(PdfExport, EmptyReportWritesNothing) {
    QTemporaryDir dir;
    // An empty cell function is fine here because with zero rows makeReport never calls it.
    const catalog::DataTable empty = makeReport(4, 0, {});
    try {
        createpdfreport(empty, 4, dir.path());
        FAIL() << "no error for an empty report";
    } catch (const EmptyReportError& error) {
        // An empty table raises EmptyReportError with this message and caption, and the folder
        // must still be empty afterwards.
        EXPECT_STREQ(error.what(), "You must have some cds entered before you can view reports");
        EXPECT_EQ(error.caption(), u"Report Generation Error");
    }
    EXPECT_TRUE(filesIn(dir.path()).isEmpty());
}

TEST(PdfExport, UnusableReportFolderIsNamedAndNothingIsWritten) {
    QTemporaryDir dir;
    const QString notAFolder = dir.filePath(u"plain-file"_s);
    ASSERT_TRUE(writeFile(notAFolder, "x"));
    const QString folders[] = {
        // A folder cannot be made below a plain file.
        notAFolder + u"/reports"_s,
        notAFolder,
        // Nobody, not even root, can make a file here.
        u"/proc"_s,
    };
    const catalog::DataTable report = makeReport(2, 1, [](qsizetype, qsizetype) { return u"x"_s; });
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        try {
            createpdfreport(report, 2, folder);
            FAIL() << "no error";
        } catch (const PdfReportError& error) {
            // The message must carry the folder path in double quotes, so the user sees which
            // folder failed.
            EXPECT_TRUE(QString::fromUtf8(error.what()).contains(u'"' + folder + u'"'))
                << error.what();
            EXPECT_EQ(error.caption(), u"Report Generation Error");
        }
    }
    // Only the plain file remains, so no folder and no partial report were made for any of the
    // three cases.
    EXPECT_EQ(filesIn(dir.path()), QStringList{u"plain-file"_s});
}

// A fresh account has no data folder yet: the export makes the whole path.
TEST(PdfExport, MissingReportFolderIsMade) {
    QTemporaryDir dir;
    // Three levels that do not exist yet, all of which the export must make.
    const QString folder = dir.filePath(u"home/.local/share"_s);
    const catalog::DataTable report = makeReport(2, 1, [](qsizetype, qsizetype) { return u"x"_s; });
    const QString path = createpdfreport(report, 2, folder);
    EXPECT_EQ(path, QDir::toNativeSeparators(folder + u"/varnathreport1.pdf"_s));
    EXPECT_EQ(filesIn(folder), QStringList{u"varnathreport1.pdf"_s});
}

TEST(PdfExport, ReportFolderIsTheXdgDataHomeAndIsNotCreated) {
    QTemporaryDir dir;
    // The variable is saved here and restored below so later tests see the environment they
    // started with; an empty saved value is unset again, because qgetenv gives an empty array for
    // an unset variable.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    for (const QString& folder : {dir.path(), dir.filePath(u"not-yet"_s)}) {
        qputenv("XDG_DATA_HOME", QFile::encodeName(folder));
        // getmydatapath returns XDG_DATA_HOME with native separators, whether or not that folder
        // exists.
        EXPECT_EQ(getmydatapath(), QDir::toNativeSeparators(folder));
    }
    if (saved.isEmpty())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", saved);
    // Asking for the path must not create the folder.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(u"not-yet"_s)));
}
