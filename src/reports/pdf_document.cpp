// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/pdf_document.h"
#include "catalog/safe_file.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPdfWriter>

using namespace Qt::StringLiterals;

namespace pdf {

// Example: 29.7 by 21 gives Landscape with a portrait size of 210 by 297 millimetres. Equal sides
// give Portrait.
PageFormat PageFormat::inCentimeters(double width, double height) {
    const QPageLayout::Orientation orientation =
        width > height ? QPageLayout::Landscape : QPageLayout::Portrait;
    // QPageSize takes the portrait size and turns it for a landscape layout.
    const QSizeF portrait(std::min(width, height) * 10, std::max(width, height) * 10);
    // Margins are zero, so no part of the page is reserved around the content.
    return PageFormat(QPageLayout(QPageSize(portrait, QPageSize::Millimeter), orientation,
                                  QMarginsF(), QPageLayout::Point));
}

PageFormat PageFormat::letterLandscape() {
    return PageFormat(QPageLayout(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(),
                                  QPageLayout::Point));
}

void Page::saveToDocument() {
    // The page is appended by value, so changes made to this Page later do not reach the document.
    // Saving it twice adds it twice.
    m_document->m_pages.append(*this);
}

namespace {

void paintText(QPainter& painter, const TextArea& text) {
    painter.setFont(deviceFont(text.font));
    painter.setPen(text.color);
    const QRectF area = text.area;
    // Areas are in points. Multiplying by kUnitsPerPoint gives the writer's device units, which
    // match the resolution set in write.
    painter.drawText(QRectF(area.topLeft() * kUnitsPerPoint, area.size() * kUnitsPerPoint),
                     int(text.alignment | Qt::TextSingleLine), text.text);
}

} // namespace

void Document::write(QIODevice* device) const {
    QPdfWriter writer(device);
    // The resolution is 72 × kUnitsPerPoint dots per inch, so one point is exactly kUnitsPerPoint
    // device units, the scale paintText uses.
    writer.setResolution(qRound(72 * kUnitsPerPoint));
    writer.setPageLayout(m_format.layout());
    writer.setTitle(m_title);
    writer.setCreator(u"Reelkeeper"_s);
    QPainter painter;
    if (!painter.begin(&writer))
        throw WriteError(u"The PDF writer could not start."_s);
    for (qsizetype i = 0; i < m_pages.size(); ++i) {
        // The painter starts on the first page, and newPage is called only between pages. So n
        // saved pages give n pages in the file.
        if (i > 0)
            writer.newPage();
        for (const Page::Item& item : m_pages[i].items()) {
            // Items are painted in the order they were added, so a later item covers an earlier
            // one where they overlap.
            if (const auto* table = std::get_if<TablePage>(&item))
                table->paint(painter);
            else
                paintText(painter, std::get<TextArea>(item));
        }
    }
    painter.end();
}

QByteArray Document::toBytes() const {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The buffer writes into bytes, which hold the whole PDF once write returns. A WriteError from
    // write passes straight out of this call.
    write(&buffer);
    return bytes;
}

void Document::saveToFile(const QString& path) const {
    catalog::SafeFile file(path);
    // The message is built only when a step fails, so it carries the failure reason the file gives
    // at that moment.
    const auto failed = [&] {
        return WriteError(u"Cannot write the PDF file \""_s + QDir::toNativeSeparators(path) +
                          u"\": "_s + file.failureReason());
    };
    if (!file.open(QIODevice::WriteOnly))
        throw failed();
    write(&file);
    // A failed commit throws the same kind of message as a failed open.
    if (!file.commit())
        throw failed();
}

} // namespace pdf
