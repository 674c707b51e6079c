// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_dump.h"

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// Collects the listing and passes it on whenever a piece is long enough.
class DumpOutput {
public:
    // Only a reference to the sink is kept, so the sink must outlive this object. The reserve
    // leaves room for a piece to run a little past kPiece.
    explicit DumpOutput(const std::function<void(QStringView)>& sink) : m_sink(sink) {
        m_piece.reserve(kPiece + 16);
    }
    void add(QChar c) {
        m_piece += c;
        if (m_piece.size() >= kPiece)
            flush();
    }
    void add(QStringView text) {
        // A text is appended whole before the length check, so one long text makes a piece longer
        // than kPiece.
        m_piece += text;
        if (m_piece.size() >= kPiece)
            flush();
    }
    void addEscaped(QStringView text) {
        for (const QChar c : text) {
            switch (c.unicode()) {
            case '\\':
                m_piece += u"\\\\";
                break;
            case '\t':
                m_piece += u"\\t";
                break;
            case '\n':
                m_piece += u"\\n";
                break;
            case '\r':
                m_piece += u"\\r";
                break;
            default:
                m_piece += c;
            }
            // The check runs after every character, so an escaped piece overshoots kPiece by at
            // most one escape.
            if (m_piece.size() >= kPiece)
                flush();
        }
    }
    // A piece never ends between the two halves of a character, so that each converts alone.
    void flush() {
        qsizetype length = m_piece.size();
        // A trailing high surrogate is held back for the next piece. A piece of 32768 units ending
        // in one sends 32767 units and keeps 1.
        if (length > 0 && m_piece.back().isHighSurrogate())
            --length;
        if (length > 0)
            m_sink(QStringView(m_piece).first(length));
        m_piece.remove(0, length);
    }
    void finish() {
        // Sends whatever is left, including a lone surrogate, and leaves the piece empty.
        if (!m_piece.isEmpty())
            m_sink(m_piece);
        m_piece.clear();
    }

private:
    static constexpr qsizetype kPiece = 1 << 15;
    const std::function<void(QStringView)>& m_sink;
    QString m_piece;
};

} // namespace

void dumpDataSet(const DataSet& set, const std::function<void(QStringView)>& sink) {
    DumpOutput out(sink);
    out.add(u"# DATASET ");
    out.addEscaped(set.name());
    out.add(u'\n');
    for (const DataTable& table : set.tables()) {
        out.add(u"# TABLE ");
        out.addEscaped(table.name());
        out.add(u'\n');
        for (qsizetype c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out.add(u'\t');
            out.addEscaped(table.columnName(c));
        }
        out.add(u'\n');
        for (const DataRow& row : table.rows()) {
            // Every row is written with the table's column count, so a row narrower than its table
            // ends in \N cells.
            for (qsizetype c = 0; c < table.columnCount(); ++c) {
                if (c > 0)
                    out.add(u'\t');
                QStringView cell = row.view(c);
                // Unset is tested first. A set empty cell writes nothing between its tabs, which
                // keeps it apart from \N.
                if (!row.isSet(c)) {
                    out.add(u"\\N");
                    continue;
                }
                // Header lines begin with #, so a first cell starting with one could pass for a
                // header. The escape is applied to every cell alike.
                if (cell.startsWith(u'#')) {
                    out.add(u"\\#");
                    cell = cell.sliced(1);
                }
                out.addEscaped(cell);
            }
            out.add(u'\n');
        }
    }
    out.finish();
}

QString dumpDataSet(const DataSet& set) {
    QString all;
    dumpDataSet(set, [&all](QStringView piece) { all += piece; });
    return all;
}

} // namespace catalog
