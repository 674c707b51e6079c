// SPDX-License-Identifier: GPL-3.0-or-later
// find: the records of a catalog that hold every word given, matched as the window's find
// panel matches them (case and accents ignored).

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "records/record_finder.h"

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// One record a line: a value's own line breaks and tabs would split it.
QString oneLine(QStringView text) {
    QString line = text.toString();
    for (QChar& c : line) {
        if (c == u'\t' || c == u'\n' || c == u'\r')
            c = u' ';
    }
    return line;
}

void findCommand(const QStringList& args, std::FILE* out) {
    if (args.size() < 2 || args.first().startsWith(u"--"))
        throw UsageError();
    const catalog::DataSet set = catalog::readCatalogFile(args.first());
    const catalog::DataTable& books = set.table(catalog::kBooks);
    records::RecordFinder finder{catalog::CultureCollation()};
    finder.update(books);
    const std::vector<qsizetype> rows = finder.find(args.mid(1).join(u' '));
    QString text;
    for (const qsizetype row : rows) {
        const catalog::DataRow& record = books.row(row);
        text += oneLine(record.view(catalog::BookTitle)) + u'\t' +
                oneLine(record.view(catalog::BookId)) + u'\t' +
                oneLine(record.view(catalog::BookStar)) + u'\t' +
                oneLine(record.view(catalog::BookYear)) + u'\n';
    }
    print(out, text);
    std::fflush(out);
    if (rows.empty())
        throw QuietExit(1);
}

} // namespace

QList<Command> findCommands() {
    return {
        {u"find"_s,
         u"find CATALOG WORDS..."_s,
         u"print the DVDs that hold every word in some field, case and accents ignored: "
         u"title, ID, star and year, tab-separated, one a line"_s,
         findCommand,
         {},
         u"The exit status is 0 when any DVD matched and 1 when none did."_s},
    };
}

} // namespace tool
