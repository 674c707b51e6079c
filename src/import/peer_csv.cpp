// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/peer_csv.h"

#include <QDir>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace peer {

namespace {

// A quoted field that runs to the end of the text.
struct UnclosedQuote {
    // The line the unclosed quote opened on, which parseCsv puts in its error message.
    qsizetype line;
};

// Reads the text one record at a time.
class CsvScanner {
public:
    // The scanner keeps only a view, so `text` must outlive it; the delimiter is held as a raw
    // UTF-16 unit so plainRun can compare it directly with the text's units.
    CsvScanner(QStringView text, QChar delimiter)
        : m_text(text), m_delimiter(delimiter.unicode()) {}

    // The next record into `fields` and the line it begins on; false at the end.
    bool next(QStringList& fields, qsizetype& line) {
        // Line breaks before a record are skipped, so a blank line yields no record; a line
        // holding only spaces is not blank and yields one field.
        skipBlankLines();
        if (m_pos >= m_text.size())
            return false;
        // Taken after the blank lines are skipped, so it is the line the record's first field
        // starts on.
        line = m_line;
        fields.clear();
        for (;;) {
            // A field is read as quoted only when its first character is a quote; a quote anywhere
            // later is ordinary text read by plainField.
            fields.append(m_pos < m_text.size() && m_text[m_pos] == u'"' ? quotedField()
                                                                         : plainField());
            // The end of the text ends the record without a line break; after a trailing delimiter
            // a last empty field is read first, so "a,b," gives three fields.
            if (m_pos >= m_text.size())
                return true;
            // Another field of the same record follows; "a,,b" gives three fields with an empty
            // middle one.
            if (m_text[m_pos] == m_delimiter) {
                ++m_pos;
                continue;
            }
            // Both field readers stop only at the delimiter, a line break or the end, so what is
            // here is a line break.
            skipLineBreak();
            return true;
        }
    }

private:
    bool isLineBreak(char16_t c) const { return c == u'\n' || c == u'\r'; }
    void skipLineBreak() {
        // CR LF is one break, as are a lone CR and a lone LF, so each moves the line count by one.
        if (m_text[m_pos] == u'\r' && m_pos + 1 < m_text.size() && m_text[m_pos + 1] == u'\n')
            ++m_pos;
        ++m_pos;
        ++m_line;
    }
    void skipBlankLines() {
        while (m_pos < m_text.size() && isLineBreak(m_text[m_pos].unicode()))
            skipLineBreak();
    }
    // The field's characters up to the delimiter or the end of the line.
    QStringView plainRun() {
        const char16_t* data = m_text.utf16();
        const qsizetype start = m_pos;
        qsizetype at = m_pos;
        const qsizetype size = m_text.size();
        while (at < size) {
            const char16_t c = data[at];
            // Only the delimiter and the line-break characters end the run; quotes are kept as
            // they are.
            if (c == m_delimiter || c == u'\n' || c == u'\r')
                break;
            ++at;
        }
        // The stop character is left unread, for next() to decide whether the record goes on.
        m_pos = at;
        return m_text.sliced(start, at - start);
    }
    QString plainField() { return plainRun().toString(); }
    QString quotedField() {
        // Kept before countLines advances m_line through breaks inside the field, so the error
        // names the line where the quote opened.
        const qsizetype opened = m_line;
        QString value;
        ++m_pos;
        for (;;) {
            // With no further quote the field never closes, and the whole record fails rather than
            // being cut short.
            const qsizetype quote = m_text.indexOf(u'"', m_pos);
            if (quote < 0)
                throw UnclosedQuote{opened};
            const QStringView part = m_text.sliced(m_pos, quote - m_pos);
            // Breaks inside quotes stay in the value and are counted, so later records still
            // report their true line.
            countLines(part);
            value += part;
            m_pos = quote + 1;
            // A doubled quote is one literal quote and the field goes on: "say ""hi""" reads as
            // say "hi".
            if (m_pos < m_text.size() && m_text[m_pos] == u'"') {
                value += u'"';
                ++m_pos;
                continue;
            }
            break;
        }
        // What follows the closing quote before the delimiter belongs to the field, as
        // spreadsheets read it ("12" single).
        value += plainRun();
        return value;
    }
    // An LF counts, and a CR counts only when no LF follows it, so a CR LF pair inside a field
    // adds one line.
    void countLines(QStringView part) {
        for (qsizetype i = 0; i < part.size(); ++i) {
            if (part[i] == u'\n' ||
                (part[i] == u'\r' && (i + 1 == part.size() || part[i + 1] != u'\n')))
                ++m_line;
        }
    }

    QStringView m_text;
    char16_t m_delimiter;
    qsizetype m_pos = 0;
    qsizetype m_line = 1;
};

// How many records detection reads with each delimiter.
constexpr int kSampleRecords = 20;

} // namespace

// Each candidate splits up to kSampleRecords records; it wins only when every sampled record has
// the same field count and that count beats the best so far. The strict comparison lets the
// earlier candidate win a tie, and starting at one field means a split into one field never wins.
// For "a;b;c\n1;2;3" the comma gives one field per record and the semicolon three, so ';' is
// returned.
QChar detectCsvDelimiter(QStringView text) {
    QChar best = u',';
    qsizetype bestFields = 1;
    for (const QChar candidate : kCsvDelimiters) {
        CsvScanner scanner(text, candidate);
        QStringList fields;
        qsizetype line = 0;
        qsizetype firstCount = -1;
        bool consistent = true;
        try {
            for (int read = 0; read < kSampleRecords && scanner.next(fields, line); ++read) {
                if (firstCount < 0)
                    firstCount = fields.size();
                else if (fields.size() != firstCount)
                    consistent = false;
            }
        } catch (const UnclosedQuote&) {
            // An unclosed quote only rules this delimiter out; parseCsv reports it once the
            // delimiter is chosen.
            consistent = false;
        }
        if (consistent && firstCount > bestFields) {
            best = candidate;
            bestFields = firstCount;
        }
    }
    return best;
}

CsvRecords parseCsv(QStringView text, QChar delimiter, const QString& path) {
    CsvRecords result;
    CsvScanner scanner(text, delimiter);
    QStringList fields;
    qsizetype line = 0;
    try {
        while (scanner.next(fields, line)) {
            // Appended side by side, so lines[i] is always the start line of records[i].
            result.records.append(fields);
            result.lines.append(line);
        }
    } catch (const UnclosedQuote& unclosed) {
        throw ImportError(u'"' + QDir::toNativeSeparators(path) + u"\", line "_s +
                          QString::number(unclosed.line) +
                          u": a quoted field begins there and is never closed (a quote is "
                          u"missing or one too many)."_s);
    }
    return result;
}

// The width is the longest record, header included. With header "a,,c" and a five-field row, the
// columns are a, Column 2, c, 4 and 5. An empty record list gives no columns and no rows.
SourceTable csvTable(CsvRecords records, bool header) {
    SourceTable table;
    table.placeWord = u"line"_s;
    qsizetype width = 0;
    for (const QStringList& record : std::as_const(records.records))
        width = std::max(width, record.size());
    qsizetype first = 0;
    if (header && !records.records.isEmpty()) {
        table.columns = records.records.first();
        for (qsizetype column = 0; column < table.columns.size(); ++column) {
            if (table.columns[column].isEmpty())
                table.columns[column] = u"Column "_s + QString::number(column + 1);
        }
        first = 1;
    }
    for (qsizetype column = table.columns.size(); column < width; ++column)
        table.columns.append(QString::number(column + 1));
    table.rows.reserve(records.records.size() - first);
    table.places.reserve(records.records.size() - first);
    for (qsizetype r = first; r < records.records.size(); ++r) {
        // `records` is taken by value, so each row can be padded in place and moved out.
        QStringList& row = records.records[r];
        while (row.size() < width)
            row.append(QString());
        table.rows.append(std::move(row));
        table.places.append(records.lines[r]);
    }
    return table;
}

} // namespace peer
