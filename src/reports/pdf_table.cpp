// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/pdf_table.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <numeric>

using namespace Qt::StringLiterals;

namespace pdf {

QFont deviceFont(const Font& font) {
    QFont result;
    result.setFamilies({font.family, u"DejaVu Sans"_s});
    result.setPixelSize(std::max(1, qRound(font.points * kUnitsPerPoint)));
    result.setBold(font.bold);
    // Outline metrics without hinting, so widths scale exactly with the size. No ligatures
    // for scripts that can do without shaping, so that "fi" is found and copied as typed.
    result.setHintingPreference(QFont::PreferNoHinting);
    result.setStyleStrategy(QFont::StyleStrategy(QFont::PreferOutline | QFont::PreferNoShaping));
    return result;
}

namespace {

// Cell texts are drawn line by line: tabs become spaces and every kind of line end one '\n'.
QString cellText(const QString& text) {
    if (!text.contains(u'\r') && !text.contains(u'\t'))
        return text;
    QString result = text;
    result.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n').replace(u'\t', u' ');
    return result;
}

// The lines `text` takes in `width` device units: its own lines, each broken at word
// boundaries where it can and anywhere where a word alone is wider.
QStringList wrapLines(const QString& text, const QFont& font, double width) {
    QStringList lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    for (const QString& paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            QString part = paragraph.mid(line.textStart(), line.textLength());
            while (part.endsWith(u' '))
                part.chop(1);
            lines.append(part);
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    return lines;
}

// The widest line of `text`, in device units.
double naturalWidth(const QFontMetricsF& metrics, const QString& text) {
    if (!text.contains(u'\n'))
        return metrics.horizontalAdvance(text);
    double widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

// Shares `width` among columns that would like `natural` widths: if all fit, each grows in
// proportion; otherwise the narrow ones keep their width and the rest share what is left
// equally, so one long column cannot squeeze the others to nothing.
std::vector<double> divideWidth(const std::vector<double>& natural, double width) {
    const std::size_t count = natural.size();
    std::vector<double> widths(count, count ? width / double(count) : 0.0);
    const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
    if (count == 0 || total <= 0)
        return widths;
    if (total <= width) {
        for (std::size_t c = 0; c < count; ++c)
            widths[c] = natural[c] * width / total;
        return widths;
    }
    std::vector<bool> fixed(count, false);
    double left = width;
    std::size_t open = count;
    for (bool changed = true; changed && open > 0;) {
        changed = false;
        const double share = left / double(open);
        for (std::size_t c = 0; c < count; ++c) {
            if (!fixed[c] && natural[c] <= share) {
                fixed[c] = true;
                widths[c] = natural[c];
                left -= natural[c];
                --open;
                changed = true;
            }
        }
    }
    for (std::size_t c = 0; c < count; ++c) {
        if (!fixed[c])
            widths[c] = left / double(open);
    }
    return widths;
}

QRectF toDevice(const QRectF& points) {
    return {points.x() * kUnitsPerPoint, points.y() * kUnitsPerPoint,
            points.width() * kUnitsPerPoint, points.height() * kUnitsPerPoint};
}

} // namespace

Table::Table(const Font& font, qsizetype rows, qsizetype columns, double cellPadding)
    : m_contents(std::make_shared<detail::TableContents>()) {
    m_style.font = font;
    m_style.cellPadding = cellPadding;
    m_contents->header = QStringList(std::max<qsizetype>(columns, 0), QString());
    m_contents->rows = QList<QStringList>(std::max<qsizetype>(rows, 0), m_contents->header);
}

void Table::detach() {
    if (m_contents.use_count() > 1)
        m_contents = std::make_shared<detail::TableContents>(*m_contents);
    m_layout.reset();
}

void Table::setHeaderText(qsizetype column, const QString& text) {
    detach();
    m_contents->header[column] = cellText(text);
}

void Table::setCellText(qsizetype row, qsizetype column, const QString& text) {
    detach();
    m_contents->rows[row][column] = cellText(text);
}

void Table::importDataTable(const catalog::DataTable& table) {
    detach();
    const qsizetype columns = std::min(columnCount(), table.columnCount());
    for (qsizetype c = 0; c < columns; ++c)
        m_contents->header[c] = cellText(table.columnName(c));
    const qsizetype rows = std::min(rowCount(), table.rowCount());
    for (qsizetype r = 0; r < rows; ++r) {
        const catalog::DataRow& source = table.row(r);
        QStringList& target = m_contents->rows[r];
        for (qsizetype c = 0; c < columns; ++c)
            target[c] = cellText(source.text(c));
    }
}

void Table::setHeaderColors(const QColor& text, const QColor& background) {
    m_style.headerText = text;
    m_style.headerBackground = background;
}

void Table::setColors(const QColor& text, const QColor& background,
                      const QColor& alternateBackground) {
    m_style.bodyText = text;
    m_style.bodyBackground = background;
    m_style.alternateBackground = alternateBackground;
}

void Table::setBorders(const QColor& color, double width) {
    m_style.borderColor = color;
    m_style.borderWidth = std::max(0.0, width);
    m_layout.reset();
}

void Table::setContentAlignment(Qt::Alignment alignment) {
    m_style.alignment = alignment;
}

std::shared_ptr<const detail::TableLayout> Table::layoutFor(double width) {
    if (m_layout && m_layout->width == width)
        return m_layout;
    auto layout = std::make_shared<detail::TableLayout>();
    layout->width = width;

    const QFont font = deviceFont(m_style.font);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height() / kUnitsPerPoint;
    // Padding inside the cell plus the half of each border line that lies within it.
    const double margin = 2 * m_style.cellPadding + m_style.borderWidth;
    layout->lineHeight = lineHeight;
    layout->margin = margin;
    const std::size_t columns = std::size_t(columnCount());
    const std::size_t rows = std::size_t(rowCount()) + 1;
    auto text = [this](std::size_t row, std::size_t column) -> const QString& {
        const QStringList& cells =
            row == 0 ? m_contents->header : m_contents->rows[qsizetype(row - 1)];
        return cells[qsizetype(column)];
    };

    // Columns would like a little air beyond the padding, half a space on either side.
    const double air = metrics.horizontalAdvance(u' ') / kUnitsPerPoint;
    std::vector<float>& advances = layout->advances;
    advances.resize(rows * columns);
    std::vector<double> natural(columns, margin + air);
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            const double advance = naturalWidth(metrics, text(r, c)) / kUnitsPerPoint;
            advances[r * columns + c] = float(advance);
            natural[c] = std::max(natural[c], advance + margin + air);
        }
    }
    layout->columnWidths = divideWidth(natural, width);

    layout->rowHeights.resize(rows);
    layout->rowLines.resize(rows);
    layout->wrapped.resize(rows * columns);
    for (std::size_t r = 0; r < rows; ++r) {
        qsizetype lines = 1;
        for (std::size_t c = 0; c < columns; ++c) {
            const QString& cell = text(r, c);
            const double inner = layout->columnWidths[c] - margin;
            // A hair of slack, since the fitting width itself was measured as a float.
            const bool fits = advances[r * columns + c] <= inner + 1e-3;
            if (fits && !cell.contains(u'\n'))
                continue;
            layout->wrapped[r * columns + c] = true;
            lines = std::max(lines, fits ? cell.count(u'\n') + 1
                                         : wrapLines(cell, font, inner * kUnitsPerPoint).size());
        }
        layout->rowLines[r] = lines;
        layout->rowHeights[r] = double(lines) * lineHeight + margin;
    }
    m_layout = layout;
    return m_layout;
}

TablePage Table::createTablePage(const QRectF& area) {
    TablePage page;
    page.m_contents = m_contents;
    page.m_layout = layoutFor(area.width());
    page.m_style = m_style;
    page.m_area = area;
    page.m_firstRow = m_nextRow;
    const detail::TableLayout& layout = *page.m_layout;
    const std::vector<double>& heights = layout.rowHeights;
    double used = heights[0];
    const std::size_t next = std::size_t(m_nextRow) + 1;
    if (m_nextRow < rowCount() && (m_nextLine > 0 || used + heights[next] > area.height() + 1e-6)) {
        // A row taller than the area alone: as many of its lines as fit, at least one.
        const double room = (area.height() - used - layout.margin) / layout.lineHeight;
        const qsizetype fit = std::max<qsizetype>(1, qsizetype(std::floor(room + 1e-6)));
        page.m_rowCount = 1;
        page.m_firstLine = m_nextLine;
        page.m_lineCount = std::min(fit, layout.rowLines[next] - m_nextLine);
        m_nextLine += page.m_lineCount;
        if (m_nextLine >= layout.rowLines[next]) {
            m_nextLine = 0;
            ++m_nextRow;
        }
        return page;
    }
    while (m_nextRow < rowCount()) {
        const double height = heights[std::size_t(m_nextRow) + 1];
        if (page.m_rowCount > 0 && used + height > area.height() + 1e-6)
            break;
        used += height;
        ++page.m_rowCount;
        ++m_nextRow;
    }
    return page;
}

double TablePage::height() const {
    if (m_lineCount >= 0)
        return std::min(m_layout->rowHeights.front() + double(m_lineCount) * m_layout->lineHeight +
                            m_layout->margin,
                        m_area.height());
    const auto first = m_layout->rowHeights.begin() + m_firstRow + 1;
    const double rows = std::accumulate(first, first + m_rowCount, m_layout->rowHeights.front());
    return std::min(rows, m_area.height());
}

namespace detail {

// One table page being drawn: what every row needs is worked out once, and each part of the
// page (a row, a cell of one line, a wrapped cell, the rules) is drawn by a member of its own.
class PagePainter {
public:
    PagePainter(const TablePage& page, QPainter& painter)
        : m_page(page), m_layout(*page.m_layout), m_style(page.m_style), m_painter(painter),
          m_columns(m_layout.columnWidths.size()), m_border(m_style.borderWidth),
          m_inset(m_style.cellPadding + m_border / 2), m_left(m_columns + 1, page.m_area.x()),
          m_bottom(page.m_area.y() + page.height()), m_font(deviceFont(m_style.font)),
          m_horizontal(m_style.alignment & Qt::AlignHorizontal_Mask),
          m_vertical(m_style.alignment & Qt::AlignVertical_Mask),
          // On the pages of an over-tall row its lines run from the top, taking up where the
          // last page left off.
          m_partial(page.m_lineCount >= 0) {
        for (std::size_t c = 0; c < m_columns; ++c)
            m_left[c + 1] = m_left[c] + m_layout.columnWidths[c];
        const QFontMetricsF metrics(m_font);
        m_lineHeight = metrics.height() / kUnitsPerPoint;
        m_ascent = metrics.ascent() / kUnitsPerPoint;
    }

    void paint() {
        m_painter.save();
        // Only a row taller than the whole area reaches past it; cut it off at the area's edge.
        m_painter.setClipRect(
            toDevice(m_page.m_area.adjusted(-m_border, -m_border, m_border, m_border)));
        m_painter.setFont(m_font);
        double top = m_page.m_area.y();
        for (qsizetype i = -1; i < m_page.m_rowCount && top < m_bottom; ++i) {
            const double height = rowHeight(i);
            paintRow(i, top, height);
            top += height;
        }
        if (m_border > 0)
            paintRules();
        m_painter.restore();
    }

private:
    // The height of the page's row `i`; -1 is the header row.
    double rowHeight(qsizetype i) const {
        if (i < 0)
            return m_layout.rowHeights.front();
        if (m_partial)
            return double(m_page.m_lineCount) * m_lineHeight + m_layout.margin;
        return m_layout.rowHeights[std::size_t(m_page.m_firstRow + i + 1)];
    }

    // A row cut off at the area's edge shows its beginning rather than its middle.
    Qt::Alignment rowVertical(bool header, double top, double height) const {
        if ((!header && m_partial) || top + height > m_bottom + 1e-6)
            return Qt::AlignTop;
        return m_vertical;
    }

    // `row` counts the header as 0.
    const QColor& rowBackground(bool header, qsizetype row) const {
        if (header)
            return m_style.headerBackground;
        return (row - 1) % 2 == 0 ? m_style.bodyBackground : m_style.alternateBackground;
    }

    void paintRow(qsizetype i, double top, double height) {
        const bool header = i < 0;
        const qsizetype row = header ? 0 : m_page.m_firstRow + i + 1;
        const QStringList& cells =
            header ? m_page.m_contents->header : m_page.m_contents->rows[row - 1];
        const Qt::Alignment vertical = rowVertical(header, top, height);
        m_painter.fillRect(toDevice({m_left.front(), top, m_left.back() - m_left.front(), height}),
                           rowBackground(header, row));
        m_painter.setPen(header ? m_style.headerText : m_style.bodyText);
        // A row's later pages show only its wrapped cells' further lines.
        const bool laterPage = !header && m_partial && m_page.m_firstLine > 0;
        for (std::size_t c = 0; c < m_columns; ++c) {
            const QString& text = cells[qsizetype(c)];
            const std::size_t cell = std::size_t(row) * m_columns + c;
            if (text.isEmpty() || (laterPage && !m_layout.wrapped[cell]))
                continue;
            const QRectF inner(m_left[c] + m_inset, top + m_inset,
                               m_layout.columnWidths[c] - 2 * m_inset, height - 2 * m_inset);
            if (m_layout.wrapped[cell])
                paintWrapped(text, inner, header, vertical);
            else
                paintLine(text, inner, double(m_layout.advances[cell]), vertical);
        }
    }

    // Placed by hand from the width measured for the layout: much cheaper than letting the
    // painter lay out a rectangle for each of thousands of cells.
    void paintLine(const QString& text, const QRectF& inner, double advance,
                   Qt::Alignment vertical) {
        double x = inner.left();
        if (m_horizontal & Qt::AlignHCenter)
            x += (inner.width() - advance) / 2;
        else if (m_horizontal & Qt::AlignRight)
            x += inner.width() - advance;
        double baseline = inner.top() + m_ascent;
        if (vertical & Qt::AlignVCenter)
            baseline += (inner.height() - m_lineHeight) / 2;
        else if (vertical & Qt::AlignBottom)
            baseline += inner.height() - m_lineHeight;
        m_painter.drawText(QPointF(x, baseline) * kUnitsPerPoint, text);
    }

    void paintWrapped(const QString& text, const QRectF& inner, bool header,
                      Qt::Alignment vertical) {
        QStringList lines = wrapLines(text, m_font, inner.width() * kUnitsPerPoint);
        if (!header && m_partial)
            lines = lines.mid(m_page.m_firstLine, m_page.m_lineCount);
        const double block = double(lines.size()) * m_lineHeight;
        double y = inner.y();
        if (vertical & Qt::AlignVCenter)
            y += (inner.height() - block) / 2;
        else if (vertical & Qt::AlignBottom)
            y += inner.height() - block;
        m_painter.save();
        m_painter.setClipRect(toDevice(inner), Qt::IntersectClip);
        for (const QString& line : lines) {
            if (y > m_bottom)
                break;
            m_painter.drawText(toDevice({inner.x(), y, inner.width(), m_lineHeight}),
                               int(m_horizontal | Qt::AlignVCenter), line);
            y += m_lineHeight;
        }
        m_painter.restore();
    }

    // The lines between the rows and the columns, and around the table.
    void paintRules() {
        QPen pen(m_style.borderColor, m_border * kUnitsPerPoint);
        pen.setCapStyle(Qt::SquareCap);
        m_painter.setPen(pen);
        const double top = m_page.m_area.y();
        double y = top;
        for (qsizetype i = -1; i < m_page.m_rowCount && y < m_bottom; ++i) {
            m_painter.drawLine(QPointF(m_left.front(), y) * kUnitsPerPoint,
                               QPointF(m_left.back(), y) * kUnitsPerPoint);
            y += rowHeight(i);
        }
        m_painter.drawLine(QPointF(m_left.front(), m_bottom) * kUnitsPerPoint,
                           QPointF(m_left.back(), m_bottom) * kUnitsPerPoint);
        for (const double x : m_left)
            m_painter.drawLine(QPointF(x, top) * kUnitsPerPoint,
                               QPointF(x, m_bottom) * kUnitsPerPoint);
    }

    const TablePage& m_page;
    const TableLayout& m_layout;
    const TableStyle& m_style;
    QPainter& m_painter;
    const std::size_t m_columns;
    const double m_border;
    const double m_inset;
    std::vector<double> m_left; // each column's left edge, and the table's right edge last
    const double m_bottom;
    const QFont m_font;
    double m_lineHeight = 0;
    double m_ascent = 0;
    const Qt::Alignment m_horizontal;
    const Qt::Alignment m_vertical;
    const bool m_partial;
};

} // namespace detail

void TablePage::paint(QPainter& painter) const {
    detail::PagePainter(*this, painter).paint();
}

} // namespace pdf
