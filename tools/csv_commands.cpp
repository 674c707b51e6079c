// SPDX-License-Identifier: GPL-3.0-or-later
// csv: one table of a catalog or report file as comma-separated values (RFC 4180, UTF-8,
// a header row of column names, lines ending in CR LF), for spreadsheets and scripts.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// A field is quoted when it holds a comma, a quote or a line break, its quotes doubled. A
// set but empty cell is written "" so that it reads apart from an unset one, which is
// written as nothing.
void appendField(QByteArray& line, QStringView text, bool set) {
    if (!set)
        return;
    const QByteArray bytes = text.toUtf8();
    const bool quoted = bytes.isEmpty() || bytes.contains(',') || bytes.contains('"') ||
                        bytes.contains('\r') || bytes.contains('\n');
    if (!quoted) {
        line += bytes;
        return;
    }
    line += '"';
    for (const char c : bytes) {
        if (c == '"')
            line += '"';
        line += c;
    }
    line += '"';
}

void endRecord(QByteArray& out, qsizetype recordStart) {
    // A record of one empty field would be a blank line, which readers skip.
    if (out.size() == recordStart)
        out += "\"\"";
    out += "\r\n";
}

const catalog::DataTable& chosenTable(const catalog::DataSet& set, const QString& name,
                                      const QString& path) {
    if (!name.isEmpty())
        return set.table(name);
    // A catalog's records, or a report file's report.
    if (set.findTable(catalog::kBooks) >= 0)
        return set.table(catalog::kBooks);
    if (set.tableCount() == 0)
        throw catalog::FileFormatError(u"The file \""_s + QDir::toNativeSeparators(path) +
                                       u"\" holds no table."_s);
    return set.table(0);
}

void writeCsv(const catalog::DataTable& table, const QString& path, std::FILE* standardOutput) {
    Output output(path, standardOutput);
    QByteArray out;
    const auto flush = [&] {
        output.write(out);
        out.clear();
    };
    for (qsizetype column = 0; column < table.columnCount(); ++column) {
        if (column > 0)
            out += ',';
        appendField(out, table.columnName(column), true);
    }
    endRecord(out, 0);
    for (const catalog::DataRow& row : table.rows()) {
        const qsizetype recordStart = out.size();
        for (qsizetype column = 0; column < table.columnCount(); ++column) {
            if (column > 0)
                out += ',';
            appendField(out, row.view(column), row.isSet(column));
        }
        endRecord(out, recordStart);
        if (out.size() >= (1 << 20))
            flush();
    }
    flush();
    output.finish();
}

void csvCommand(const QStringList& args, std::FILE* out) {
    QStringList files;
    QString tableName;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--table" && i + 1 < args.size() && !args[i + 1].isEmpty())
            tableName = args[++i];
        else if (args[i].startsWith(u"--"))
            throw UsageError();
        else
            files.append(args[i]);
    }
    if (files.size() != 2)
        throw UsageError();
    // Everything is read before the output is opened: a file that cannot be read leaves no
    // output file behind.
    const catalog::DataSet set = catalog::readDataSetXml(files[0]);
    writeCsv(chosenTable(set, tableName, files[0]), files[1], out);
}

} // namespace

QList<Command> csvCommands() {
    return {
        {u"csv"_s,
         u"csv FILE OUT.csv [--table NAME]"_s,
         u"write a catalog's Books table (or the table NAME, or a report file's first table) "
         u"as CSV with a header row"_s,
         csvCommand,
         {{u"--table"_s, u"NAME"_s,
           u"the table to write: Books, Publishers, Rating, Store or \"Loaned to\""_s}},
         kStandardOutputHelp.toString()},
    };
}

} // namespace tool
