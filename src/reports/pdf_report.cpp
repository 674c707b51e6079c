// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/pdf_report.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

using namespace Qt::StringLiterals;

namespace reports {

namespace {

// Where things go on a page, in points from its top-left corner.
struct PageLayout {
    QRectF table;
    QRectF pageLabel;
    QRectF notice;
    QRectF title;
};

const PageLayout& pageLayout(bool landscape) {
    static const PageLayout portrait{
        {48, 120, 500, 670}, {0, 595, 710, 420}, {0, 610, 710, 420}, {0, 20, 595, 120}};
    // The landscape page label is centred 590 points down, where a full table would end: the
    // table stops 8 points short so that the label never sits on its last row.
    static const PageLayout wide{
        {48, 120, 700, 462}, {0, 380, 710, 420}, {0, 395, 710, 420}, {0, 20, 595, 120}};
    return landscape ? wide : portrait;
}

// The program that printed the page, and which version of it: the project keeps no web site
// that a printed page could point to.
const QString& noticeText() {
    static const QString text =
        u"Printed with Reelkeeper " REELKEEPER_VERSION ", the home DVD catalogue"_s;
    return text;
}

const QColor kNavy(0, 0, 128);
const QColor kGainsboro(220, 220, 220);
const QColor kDarkBlue(0, 0, 139);

QString shown(const QString& path) {
    return u'"' + QDir::toNativeSeparators(path) + u'"';
}

// A fresh account has no report folder yet, so a missing one is made. One that cannot be
// made, is no folder or is read-only is said before any work is done.
void checkFolder(const QString& folder) {
    const QString notWritten = u" The PDF report was not written."_s;
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder))
        throw PdfReportError(u"The report folder "_s + shown(folder) +
                             u" does not exist and cannot be created."_s + notWritten);
    const QFileInfo info(folder);
    if (!info.isDir())
        throw PdfReportError(u"The report folder "_s + shown(folder) + u" is not a folder."_s +
                             notWritten);
    if (!info.isWritable())
        throw PdfReportError(u"The report folder "_s + shown(folder) + u" cannot be written to."_s +
                             notWritten);
}

} // namespace

QString getmydatapath() {
    const QString local = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!local.isEmpty())
        return QDir::toNativeSeparators(local);
    return QDir::toNativeSeparators(QDir(QDir::currentPath()).rootPath());
}

pdf::Document buildPdfReport(const catalog::DataTable& report, qsizetype columnCount) {
    const qsizetype rows = report.rowCount();
    if (rows <= 0)
        throw EmptyReportError();
    const QString labelTail = QString(9, u' ') + QString::number(rows) + u" Books"_s;

    const bool landscape = columnCount >= 6;
    const PageLayout& layout = pageLayout(landscape);
    pdf::Document document(landscape ? pdf::PageFormat::letterLandscape()
                                     : pdf::PageFormat::inCentimeters(21.0, 29.7));
    document.setTitle(u"Reelkeeper Report"_s);

    pdf::Table table = document.newTable({u"Verdana"_s, 12}, rows, report.columnCount(), 1.0);
    table.importDataTable(report);
    table.setHeaderColors(Qt::white, kNavy);
    table.setColors(Qt::black, Qt::white, kGainsboro);
    table.setBorders(Qt::black, 1.0);
    table.setContentAlignment(Qt::AlignCenter);

    const pdf::Font small{u"Verdana"_s, 8, true};
    for (int page = 1; !table.allTablePagesCreated(); ++page) {
        pdf::Page pdfPage = document.newPage();
        pdf::TablePage tablePage = table.createTablePage(layout.table);
        pdf::TextArea notice{small, Qt::black, layout.notice, Qt::AlignLeft | Qt::AlignVCenter,
                             QString(18, u' ') + noticeText()};
        pdf::TextArea label{small, Qt::black, layout.pageLabel, Qt::AlignCenter,
                            u"Page "_s + QString::number(page) + labelTail};
        pdf::TextArea title{{u"Verdana"_s, 26, true},
                            kDarkBlue,
                            layout.title,
                            Qt::AlignCenter,
                            u"Reelkeeper Report"_s};
        pdfPage.add(std::move(tablePage));
        pdfPage.add(std::move(title));
        pdfPage.add(std::move(notice));
        pdfPage.add(std::move(label));
        pdfPage.saveToDocument();
    }
    return document;
}

QString firstFreeReportPath(const QString& folder) {
    const QDir dir(folder);
    for (qsizetype k = 1;; ++k) {
        const QString path = dir.filePath(u"varnathreport"_s + QString::number(k) + u".pdf"_s);
        if (!QFileInfo::exists(path))
            return QDir::toNativeSeparators(path);
    }
}

QString createpdfreport(const catalog::DataTable& report, qsizetype columnCount,
                        const QString& folder) {
    if (report.rowCount() <= 0)
        throw EmptyReportError();
    checkFolder(folder);
    const pdf::Document document = buildPdfReport(report, columnCount);

    // Written under a temporary name and then given its own, so that a failed write leaves
    // nothing behind and a name taken meanwhile is never replaced.
    QTemporaryFile file(QDir(folder).filePath(u".varnathreport-XXXXXX.part"_s));
    if (!file.open())
        throw PdfReportError(u"Cannot write a PDF report in the report folder "_s + shown(folder) +
                             u": "_s + file.errorString());
    document.write(&file);
    if (!file.flush() || file.error() != QFileDevice::NoError)
        throw PdfReportError(u"Cannot write the PDF report in the report folder "_s +
                             shown(folder) + u": "_s + file.errorString());
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                        QFile::ReadGroup | QFile::ReadOther);
    for (;;) {
        const QString path = firstFreeReportPath(folder);
        if (file.rename(path)) {
            file.setAutoRemove(false);
            return path;
        }
        if (!QFileInfo::exists(path))
            throw PdfReportError(u"Cannot write the PDF report "_s + shown(path) + u": "_s +
                                 file.errorString());
    }
}

void writePdfReport(const catalog::DataTable& report, const QString& path) {
    const pdf::Document document = buildPdfReport(report, report.columnCount());
    try {
        document.saveToFile(path);
    } catch (const pdf::WriteError& error) {
        throw PdfReportError(QString::fromUtf8(error.what()));
    }
}

} // namespace reports
