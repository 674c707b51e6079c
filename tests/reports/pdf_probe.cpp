// SPDX-License-Identifier: GPL-3.0-or-later
#include "pdf_probe.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace pdftest {

namespace {

// Runs a poppler tool and returns its standard output; if the tool does not finish within 60
// seconds or exits with a non-zero code, it adds a test failure with the tool's error text and
// returns an empty array, so the caller then parses nothing.
QByteArray runPoppler(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " failed on " << args.join(u' ').toStdString()
                      << ": " << process.readAllStandardError().toStdString();
        return {};
    }
    return process.readAllStandardOutput();
}

} // namespace

QList<QSizeF> pageSizes(const QString& pdf) {
    // The page range -f 1 -l 9999 makes pdfinfo print a size line for each page, not only the
    // first; the pattern takes the width and height from each "Page N size: W x H pts" line.
    const QString info =
        QString::fromUtf8(runPoppler(u"pdfinfo"_s, {u"-f"_s, u"1"_s, u"-l"_s, u"9999"_s, pdf}));
    static const QRegularExpression size(u"^Page\\s+\\d+ size:\\s+([\\d.]+) x ([\\d.]+) pts"_s,
                                         QRegularExpression::MultilineOption);
    QList<QSizeF> sizes;
    for (const QRegularExpressionMatch& match : size.globalMatch(info))
        sizes.append(QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()));
    return sizes;
}

QList<Word> pageWords(const QString& pdf, int page) {
    // With -bbox, pdftotext writes HTML with one word element per word, giving its box in points;
    // "-" sends the HTML to standard output.
    const QString html = QString::fromUtf8(
        runPoppler(u"pdftotext"_s, {u"-bbox"_s, u"-f"_s, QString::number(page), u"-l"_s,
                                    QString::number(page), pdf, u"-"_s}));
    static const QRegularExpression word(
        u"<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" "
        u"yMax=\"([\\d.]+)\">([^<]*)</word>"_s);
    QList<Word> words;
    for (const QRegularExpressionMatch& match : word.globalMatch(html)) {
        const QPointF topLeft(match.captured(1).toDouble(), match.captured(2).toDouble());
        const QPointF bottomRight(match.captured(3).toDouble(), match.captured(4).toDouble());
        QString text = match.captured(5);
        // Undoes the HTML escaping of &, < and > in the word's text.
        text.replace(u"&amp;"_s, u"&"_s).replace(u"&lt;"_s, u"<"_s).replace(u"&gt;"_s, u">"_s);
        words.append({text, QRectF(topLeft, bottomRight)});
    }
    return words;
}

QImage pageImage(const QString& pdf, int page) {
    QTemporaryDir dir;
    // With -singlefile, pdftoppm writes exactly prefix.png; the image is loaded before the
    // temporary folder is removed, and a failed run leaves a null image.
    const QString prefix = dir.filePath(u"page"_s);
    runPoppler(u"pdftoppm"_s, {u"-png"_s, u"-r"_s, u"72"_s, u"-singlefile"_s, u"-f"_s,
                               QString::number(page), u"-l"_s, QString::number(page), pdf, prefix});
    return QImage(prefix + u".png"_s);
}

QList<Word> lineStartingWith(const QList<Word>& words, const QString& first) {
    // Only the first word equal to `first` is used; every word whose vertical centre is within 1
    // point of it counts as on the same line, and the line is sorted by left edge.
    for (const Word& start : words) {
        if (start.text != first)
            continue;
        QList<Word> line;
        for (const Word& word : words) {
            if (qAbs(word.box.center().y() - start.box.center().y()) < 1.0)
                line.append(word);
        }
        std::sort(line.begin(), line.end(),
                  [](const Word& a, const Word& b) { return a.box.left() < b.box.left(); });
        return line;
    }
    return {};
}

catalog::DataTable makeReport(qsizetype columns, qsizetype rows,
                              const std::function<QString(qsizetype, qsizetype)>& cell) {
    // Columns are named C1, C2 and so on; cell(r, c) is called once per cell, row by row, and
    // never when there are no rows.
    catalog::DataTable table(u"Table1"_s);
    for (qsizetype c = 0; c < columns; ++c)
        table.addColumn(u"C"_s + QString::number(c + 1));
    for (qsizetype r = 0; r < rows; ++r) {
        catalog::DataRow row = table.newRow();
        for (qsizetype c = 0; c < columns; ++c)
            row.setText(c, cell(r, c));
        table.appendRow(row);
    }
    return table;
}

} // namespace pdftest
