// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A ruled table under a header row, cut into table pages: each table page takes the next rows
// that fit into a rectangle, continuing where the previous one stopped. Long cell texts wrap
// within their cell (at word boundaries where they can, anywhere where a word alone is too
// wide), so no text runs over its neighbours. A row taller than the rectangle starts on a
// table page of its own and goes on over the next ones, each taking the next lines of its
// cells under the header, so that every line is printed once and cutting always ends.

#include "catalog/data_set.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QPainter;

namespace pdf {

// A font by family and size in points. A family the system lacks falls back to DejaVu Sans,
// which shares the metrics of the common screen sans-serif faces.
struct Font {
    QString family;
    double points = 12;
    bool bold = false;
};

// Device units to a point, for measuring and drawing alike: text is measured at the size it is
// drawn, so a line that fits when the table is cut into pages also fits when it is drawn.
inline constexpr double kUnitsPerPoint = 10;

// The font to measure and draw with, sized in device units.
QFont deviceFont(const Font& font);

struct TableStyle {
    Font font;
    double cellPadding = 1.0;
    QColor headerText = Qt::black;
    QColor headerBackground = Qt::white;
    QColor bodyText = Qt::black;
    QColor bodyBackground = Qt::white;
    QColor alternateBackground = Qt::white;
    QColor borderColor = Qt::black;
    double borderWidth = 0; // 0: no lines
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

namespace detail {

// The table's texts, shared by the table and its pages and never changed once shared.
struct TableContents {
    QStringList header;
    QList<QStringList> rows;
};

// Column widths and row heights for one table width, in points. Row 0 is the header row.
struct TableLayout {
    double width = -1;
    std::vector<double> columnWidths;
    std::vector<double> rowHeights;
    std::vector<qsizetype> rowLines; // the lines of each row's tallest cell
    double lineHeight = 0;
    double margin = 0; // padding and border within a cell, above and below its lines
    // Per cell, by (row * columns + column): the width of its widest line, and whether it
    // takes more than one line.
    std::vector<float> advances;
    std::vector<bool> wrapped;
};

class PagePainter;

} // namespace detail

class TablePage {
public:
    // The body rows this page holds, [firstRow, firstRow + rowCount), counted from 0.
    qsizetype firstRow() const { return m_firstRow; }
    qsizetype rowCount() const { return m_rowCount; }
    // A page that holds part of a row taller than the area: the lines [firstLine,
    // firstLine + lineCount) of its one row. lineCount is -1 on a page of whole rows.
    qsizetype firstLine() const { return m_firstLine; }
    qsizetype lineCount() const { return m_lineCount; }
    const QRectF& area() const { return m_area; }
    // The height the header and rows take, at most the area's.
    double height() const;

    // Draws the page on a painter whose device has kUnitsPerPoint units to a point.
    void paint(QPainter& painter) const;

private:
    friend class Table;
    friend class detail::PagePainter;

    std::shared_ptr<const detail::TableContents> m_contents;
    std::shared_ptr<const detail::TableLayout> m_layout;
    TableStyle m_style;
    QRectF m_area;
    qsizetype m_firstRow = 0;
    qsizetype m_rowCount = 0;
    qsizetype m_firstLine = 0;
    qsizetype m_lineCount = -1;
};

class Table {
public:
    Table(const Font& font, qsizetype rows, qsizetype columns, double cellPadding);

    qsizetype rowCount() const { return m_contents->rows.size(); }
    qsizetype columnCount() const { return m_contents->header.size(); }

    void setHeaderText(qsizetype column, const QString& text);
    void setCellText(qsizetype row, qsizetype column, const QString& text);
    // The column names become the header and the rows' texts the body, as far as the table
    // reaches; a cell without a value shows empty.
    void importDataTable(const catalog::DataTable& table);

    void setHeaderColors(const QColor& text, const QColor& background);
    // Body rows alternate between the two backgrounds, the first row taking `background`.
    void setColors(const QColor& text, const QColor& background, const QColor& alternateBackground);
    // Lines around every cell.
    void setBorders(const QColor& color, double width);
    void setContentAlignment(Qt::Alignment alignment);
    const TableStyle& style() const { return m_style; }

    bool allTablePagesCreated() const { return m_nextRow >= rowCount(); }
    // The header and the next rows that fit into `area` (in points); at least one row, or
    // the next lines of a row taller than the area, while rows remain. The table spans the
    // area's width.
    TablePage createTablePage(const QRectF& area);

private:
    void detach();
    std::shared_ptr<const detail::TableLayout> layoutFor(double width);

    std::shared_ptr<detail::TableContents> m_contents;
    std::shared_ptr<const detail::TableLayout> m_layout;
    TableStyle m_style;
    qsizetype m_nextRow = 0;
    qsizetype m_nextLine = 0; // within m_nextRow, when an over-tall row is under way
};

} // namespace pdf
