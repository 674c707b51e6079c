// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A small PDF document model: a document in one page format, pages that hold table pages and
// text areas, saved to the document in order and written as one file. Everything is laid
// out in points (1/72 inch) from the page's top-left corner, y growing downward; nothing is
// drawn until the document is written, so a document can be built, inspected and thrown away
// without touching the disk.

#include "reports/pdf_table.h"

#include <QColor>
#include <QList>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QString>

#include <stdexcept>
#include <variant>

class QIODevice;

namespace pdf {

// A PDF file that could not be written; what() names the file.
class WriteError : public std::runtime_error {
public:
    explicit WriteError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class PageFormat {
public:
    // A page of the given width and height in centimetres; the orientation follows from them.
    static PageFormat inCentimeters(double width, double height);
    // US Letter turned on its side: 11 by 8.5 inches.
    static PageFormat letterLandscape();

    QSizeF sizeInPoints() const { return m_layout.fullRect(QPageLayout::Point).size(); }
    const QPageLayout& layout() const { return m_layout; }

private:
    explicit PageFormat(QPageLayout layout) : m_layout(std::move(layout)) {}

    QPageLayout m_layout;
};

// One line of text placed in a rectangle by its alignment. The rectangle may reach past the
// page; what falls outside is not seen.
struct TextArea {
    Font font;
    QColor color;
    QRectF area;
    Qt::Alignment alignment;
    QString text;
};

class Document;

class Page {
public:
    void add(TablePage tablePage) { m_items.append(std::move(tablePage)); }
    void add(TextArea text) { m_items.append(std::move(text)); }
    // Appends the page to its document, after the pages saved before it.
    void saveToDocument();

    using Item = std::variant<TablePage, TextArea>;
    const QList<Item>& items() const { return m_items; }

private:
    friend class Document;
    explicit Page(Document* document) : m_document(document) {}

    Document* m_document;
    QList<Item> m_items;
};

class Document {
public:
    explicit Document(PageFormat format) : m_format(std::move(format)) {}

    const PageFormat& format() const { return m_format; }
    // The title readers show in their window and document properties.
    void setTitle(const QString& title) { m_title = title; }

    // A table of `rows` body rows and `columns` columns under a header row.
    Table newTable(const Font& font, qsizetype rows, qsizetype columns, double cellPadding) const {
        return Table(font, rows, columns, cellPadding);
    }
    // A blank page of the document's format; it belongs to the document once saved to it.
    Page newPage() { return Page(this); }
    qsizetype pageCount() const { return m_pages.size(); }
    const QList<Page>& pages() const { return m_pages; }

    // Writes the whole document as PDF with its fonts embedded. A document without pages
    // still gets one blank page, since a PDF file cannot be empty.
    void write(QIODevice* device) const;
    QByteArray toBytes() const;
    // Writes to the path, replacing a file there only once the whole document is written.
    void saveToFile(const QString& path) const;

private:
    friend class Page;

    PageFormat m_format;
    QString m_title;
    QList<Page> m_pages;
};

} // namespace pdf
