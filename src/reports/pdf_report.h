// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The report shown in the viewer as a PDF file: one ruled table over as many pages as it
// needs, each page with the title, a page label and the publisher's notice line, written
// under the first free name varnathreport<k>.pdf in the report folder.

#include "catalog/data_set.h"
#include "reports/pdf_document.h"

#include <QString>

#include <stdexcept>

namespace reports {

inline constexpr QStringView kReportErrorCaption = u"Report Generation Error";
inline constexpr QStringView kEmptyReportMessage =
    u"You must have some cds entered before you can view reports";

// A report that could not be made into a PDF file. what() is the message box's text and
// caption() its caption; nothing was written.
class PdfReportError : public std::runtime_error {
public:
    explicit PdfReportError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString caption() const { return kReportErrorCaption.toString(); }
};

// The report has no rows: an information for the user rather than a failure.
class EmptyReportError : public PdfReportError {
public:
    EmptyReportError() : PdfReportError(kEmptyReportMessage.toString()) {}
};

// The report folder: the user's local application-data folder (the XDG data home), else the
// root of the working directory. Not created here: the export makes it when it writes.
QString getmydatapath();

// The pages of the report, laid out for `columnCount` columns: A4 portrait below 6, US
// Letter landscape from 6. Throws EmptyReportError for a report without rows.
pdf::Document buildPdfReport(const catalog::DataTable& report, qsizetype columnCount);

// The first path folder/varnathreport<k>.pdf, k = 1, 2, ..., without a file.
QString firstFreeReportPath(const QString& folder);

// Writes the report into the report folder under the first free name and returns the path
// written; a missing report folder is created first. Throws EmptyReportError for a report
// without rows, and PdfReportError naming the folder or file when the folder cannot be made
// or the file cannot be written; a failed write leaves no file behind, and no earlier report
// is ever replaced.
QString createpdfreport(const catalog::DataTable& report, qsizetype columnCount,
                        const QString& folder);

// Writes the report to `path`, replacing a file there once the whole document is written.
void writePdfReport(const catalog::DataTable& report, const QString& path);

} // namespace reports
