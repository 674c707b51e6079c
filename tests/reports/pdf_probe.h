// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Reads written PDF files back through poppler's command-line tools, as a reader would see
// them: page sizes, the words of a page with their boxes, and a page as a picture.

#include "catalog/data_set.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>

namespace pdftest {

struct Word {
    QString text;
    QRectF box; // points from the page's top-left corner
};

// The size of every page in points, in page order.
QList<QSizeF> pageSizes(const QString& pdf);
// The words of one page (counted from 1), in reading order.
QList<Word> pageWords(const QString& pdf, int page);
// The page rendered at 72 dots per inch, so one pixel is one point.
QImage pageImage(const QString& pdf, int page);

// The words of one line that starts with `first`, in order; empty if there is no such line.
QList<Word> lineStartingWith(const QList<Word>& words, const QString& first);

// A report table of `columns` columns named C1, C2, ... and `rows` rows of cell(row, column).
catalog::DataTable makeReport(qsizetype columns, qsizetype rows,
                              const std::function<QString(qsizetype, qsizetype)>& cell);

} // namespace pdftest
