// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/dataset_dump.h"

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

void appendEscaped(QString& out, QStringView text) {
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += u"\\\\";
            break;
        case '\t':
            out += u"\\t";
            break;
        case '\n':
            out += u"\\n";
            break;
        case '\r':
            out += u"\\r";
            break;
        default:
            out += c;
        }
    }
}

} // namespace

QString dumpDataSet(const DataSet& set) {
    QString out = u"# DATASET "_s;
    appendEscaped(out, set.name());
    out += u'\n';
    for (const DataTable& table : set.tables()) {
        out += u"# TABLE "_s;
        appendEscaped(out, table.name());
        out += u'\n';
        for (qsizetype c = 0; c < table.columnCount(); ++c) {
            if (c > 0)
                out += u'\t';
            appendEscaped(out, table.columnName(c));
        }
        out += u'\n';
        for (const DataRow& row : table.rows()) {
            for (qsizetype c = 0; c < table.columnCount(); ++c) {
                if (c > 0)
                    out += u'\t';
                QStringView cell = row.view(c);
                if (!row.isSet(c)) {
                    out += u"\\N";
                    continue;
                }
                if (cell.startsWith(u'#')) {
                    out += u"\\#";
                    cell = cell.sliced(1);
                }
                appendEscaped(out, cell);
            }
            out += u'\n';
        }
    }
    return out;
}

} // namespace catalog
