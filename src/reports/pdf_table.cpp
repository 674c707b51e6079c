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

void TablePage::paint(QPainter& painter) const {
    const detail::TableLayout& layout = *m_layout;
    const std::size_t columns = layout.columnWidths.size();
    const double border = m_style.borderWidth;
    const double inset = m_style.cellPadding + border / 2;
    std::vector<double> left(columns + 1, m_area.x());
    for (std::size_t c = 0; c < columns; ++c)
        left[c + 1] = left[c] + layout.columnWidths[c];
    const double bottom = m_area.y() + height();

    const QFont font = deviceFont(m_style.font);
    const QFontMetricsF metrics(font);
    const double lineHeight = metrics.height() / kUnitsPerPoint;
    const double ascent = metrics.ascent() / kUnitsPerPoint;
    const Qt::Alignment horizontal = m_style.alignment & Qt::AlignHorizontal_Mask;
    const Qt::Alignment vertical = m_style.alignment & Qt::AlignVertical_Mask;
    // On the pages of an over-tall row its lines run from the top, taking up where the last
    // page left off.
    const bool partial = m_lineCount >= 0;
    const auto rowHeight = [&](qsizetype i) {
        if (i < 0)
            return layout.rowHeights.front();
        if (partial)
            return double(m_lineCount) * lineHeight + layout.margin;
        return layout.rowHeights[std::size_t(m_firstRow + i + 1)];
    };

    painter.save();
    // Only a row taller than the whole area reaches past it; cut it off at the area's edge.
    painter.setClipRect(toDevice(m_area.adjusted(-border, -border, border, border)));
    painter.setFont(font);
    double top = m_area.y();
    for (qsizetype i = -1; i < m_rowCount && top < bottom; ++i) {
        const bool header = i < 0;
        const qsizetype row = header ? 0 : m_firstRow + i + 1;
        const double height = rowHeight(i);
        const QStringList& cells = header ? m_contents->header : m_contents->rows[row - 1];
        // A row cut off at the area's edge shows its beginning rather than its middle.
        const Qt::Alignment rowVertical = !header && partial             ? Qt::AlignTop
                                          : top + height > bottom + 1e-6 ? Qt::AlignTop
                                                                         : vertical;
        const QColor background = header               ? m_style.headerBackground
                                  : (row - 1) % 2 == 0 ? m_style.bodyBackground
                                                       : m_style.alternateBackground;
        painter.fillRect(toDevice({left.front(), top, left.back() - left.front(), height}),
                         background);
        painter.setPen(header ? m_style.headerText : m_style.bodyText);
        for (std::size_t c = 0; c < columns; ++c) {
            const QString& text = cells[qsizetype(c)];
            if (text.isEmpty())
                continue;
            const QRectF inner(left[c] + inset, top + inset, layout.columnWidths[c] - 2 * inset,
                               height - 2 * inset);
            const std::size_t cell = std::size_t(row) * columns + c;
            if (!header && partial && m_firstLine > 0 && !layout.wrapped[cell])
                continue; // its one line was on the row's first page
            if (!layout.wrapped[cell]) {
                // Placed by hand from the width measured for the layout: much cheaper than
                // letting the painter lay out a rectangle for each of thousands of cells.
                const double advance = double(layout.advances[cell]);
                double x = inner.left();
                if (horizontal & Qt::AlignHCenter)
                    x += (inner.width() - advance) / 2;
                else if (horizontal & Qt::AlignRight)
                    x += inner.width() - advance;
                double baseline = inner.top() + ascent;
                if (rowVertical & Qt::AlignVCenter)
                    baseline += (inner.height() - lineHeight) / 2;
                else if (rowVertical & Qt::AlignBottom)
                    baseline += inner.height() - lineHeight;
                painter.drawText(QPointF(x, baseline) * kUnitsPerPoint, text);
                continue;
            }
            QStringList lines = wrapLines(text, font, inner.width() * kUnitsPerPoint);
            if (!header && partial)
                lines = lines.mid(m_firstLine, m_lineCount);
            const double block = double(lines.size()) * lineHeight;
            double y = inner.y();
            if (rowVertical & Qt::AlignVCenter)
                y += (inner.height() - block) / 2;
            else if (rowVertical & Qt::AlignBottom)
                y += inner.height() - block;
            painter.save();
            painter.setClipRect(toDevice(inner), Qt::IntersectClip);
            for (const QString& line : lines) {
                if (y > bottom)
                    break;
                painter.drawText(toDevice({inner.x(), y, inner.width(), lineHeight}),
                                 int(horizontal | Qt::AlignVCenter), line);
                y += lineHeight;
            }
            painter.restore();
        }
        top += height;
    }

    if (border > 0) {
        QPen pen(m_style.borderColor, border * kUnitsPerPoint);
        pen.setCapStyle(Qt::SquareCap);
        painter.setPen(pen);
        double y = m_area.y();
        for (qsizetype i = -1; i < m_rowCount && y < bottom; ++i) {
            painter.drawLine(QPointF(left.front(), y) * kUnitsPerPoint,
                             QPointF(left.back(), y) * kUnitsPerPoint);
            y += rowHeight(i);
        }
        painter.drawLine(QPointF(left.front(), bottom) * kUnitsPerPoint,
                         QPointF(left.back(), bottom) * kUnitsPerPoint);
        for (const double x : left)
            painter.drawLine(QPointF(x, m_area.y()) * kUnitsPerPoint,
                             QPointF(x, bottom) * kUnitsPerPoint);
    }
    painter.restore();
}

} // namespace pdf
