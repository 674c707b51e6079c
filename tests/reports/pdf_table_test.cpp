// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf_probe.h"
#include "reports/pdf_document.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace pdftest;
using namespace Qt::StringLiterals;

namespace {

pdf::Table tableOf(const catalog::DataTable& report) {
    pdf::Table table({u"Verdana"_s, 12}, report.rowCount(), report.columnCount(), 1.0);
    table.importDataTable(report);
    table.setBorders(Qt::black, 1.0);
    return table;
}

} // namespace

// Whatever the area, cutting ends, every page holds at least one row or a part of one, and
// every row lands in order on one page, or (when taller than the area) line by line on
// consecutive pages that hold each of its lines once.
TEST(PdfTable, TablePagesCoverEveryRowOnceWhateverTheAreaHeight) {
    const QString tall = u"line\n"_s.repeated(30) + u"end"_s; // 31 lines
    const catalog::DataTable report =
        makeReport(3, 25, [&](qsizetype row, qsizetype column) -> QString {
            if (row % 7 == 3 && column == 1)
                return tall;
            return u"cell "_s + QString::number(row);
        });
    for (const double height : {1.0, 10.0, 40.0, 200.0, 670.0, 5000.0}) {
        SCOPED_TRACE(height);
        pdf::Table table = tableOf(report);
        const QRectF area(48, 120, 500, height);
        qsizetype next = 0;
        qsizetype linesDone = 0; // of the row under way
        int pages = 0;
        while (!table.allTablePagesCreated()) {
            ASSERT_LT(++pages, 2000);
            const pdf::TablePage page = table.createTablePage(area);
            EXPECT_EQ(page.firstRow(), next);
            EXPECT_GE(page.rowCount(), 1);
            if (page.lineCount() < 0) {
                EXPECT_EQ(linesDone, 0) << "a part of a row was left out";
                EXPECT_LE(page.height(), height + 1e-6);
                next += page.rowCount();
                continue;
            }
            EXPECT_EQ(page.rowCount(), 1);
            EXPECT_EQ(page.firstLine(), linesDone);
            EXPECT_GE(page.lineCount(), 1);
            linesDone += page.lineCount();
            const qsizetype rowLines = page.firstRow() % 7 == 3 ? 31 : 1;
            ASSERT_LE(linesDone, rowLines);
            if (linesDone == rowLines) {
                linesDone = 0;
                ++next;
            }
        }
        EXPECT_EQ(next, report.rowCount());
        EXPECT_EQ(linesDone, 0);
        if (height == 5000.0) {
            EXPECT_EQ(pages, 1);
        }
    }
}

TEST(PdfTable, ARowOfManyLinesIsTallerThanOneOfOne) {
    const catalog::DataTable report = makeReport(2, 2, [](qsizetype row, qsizetype) {
        return row == 0 ? u"one"_s : u"one\r\ntwo\rthree"_s;
    });
    pdf::Table table = tableOf(report);
    const QRectF area(0, 0, 300, 1000);
    pdf::Table oneRow = tableOf(makeReport(2, 1, [](qsizetype, qsizetype) { return u"one"_s; }));
    const double oneLineRow = oneRow.createTablePage(area).height() / 2;
    const double margin = 2 * 1.0 + 1.0; // padding on both sides and the border line
    const double line = oneLineRow - margin;
    // The header and a row of one line, then a row of three lines.
    EXPECT_NEAR(table.createTablePage(area).height(), 2 * oneLineRow + 3 * line + margin, 0.01);
}

TEST(PdfTable, DocumentWritesPagesInTheOrderSaved) {
    pdf::Document document(pdf::PageFormat::inCentimeters(10.0, 5.0));
    for (const QString& text : {u"first"_s, u"second"_s, u"third"_s}) {
        pdf::Page page = document.newPage();
        page.add(
            pdf::TextArea{{u"Verdana"_s, 10}, Qt::black, {0, 0, 283, 142}, Qt::AlignCenter, text});
        page.saveToDocument();
    }
    QTemporaryDir dir;
    const QString path = dir.filePath(u"doc.pdf"_s);
    document.saveToFile(path);
    const QList<QSizeF> sizes = pageSizes(path);
    ASSERT_EQ(sizes.size(), 3);
    // 10 by 5 centimetres is a landscape page.
    EXPECT_NEAR(sizes[0].width(), 283.5, 1.0);
    EXPECT_NEAR(sizes[0].height(), 141.7, 1.0);
    const QStringList expected{u"first"_s, u"second"_s, u"third"_s};
    for (int page = 1; page <= 3; ++page) {
        const QList<Word> words = pageWords(path, page);
        ASSERT_EQ(words.size(), 1);
        EXPECT_EQ(words[0].text, expected[page - 1]);
    }
}

TEST(PdfTable, SaveToFileNamesAPathItCannotWrite) {
    pdf::Document document(pdf::PageFormat::letterLandscape());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"missing/out.pdf"_s);
    try {
        document.saveToFile(path);
        FAIL() << "no error";
    } catch (const pdf::WriteError& error) {
        EXPECT_TRUE(QString::fromUtf8(error.what()).contains(path)) << error.what();
    }
}
