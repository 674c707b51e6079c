// SPDX-License-Identifier: GPL-3.0-or-later
// html: the catalog as one web page to share, written as every output is, safely.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "reports/cover_thumbnail.h"
#include "reports/html_catalog.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

namespace {

// Arguments other than options are the two paths, catalog then page; "--fields" counts once, so a
// second one, or one given last with no value, falls to the "--" branch and is a usage error, as
// is any unknown option.
void htmlCommand(const QStringList& args, std::FILE* out) {
    QStringList files;
    std::optional<QString> fields;
    bool covers = false;
    for (qsizetype i = 0; i < args.size(); ++i) {
        if (args[i] == u"--fields" && i + 1 < args.size() && !fields)
            fields = args[++i];
        else if (args[i] == u"--covers")
            covers = true;
        else if (args[i].startsWith(u"--"))
            throw UsageError();
        else
            files.append(args[i]);
    }
    if (files.size() != 2)
        throw UsageError();
    // Without "--fields" the default columns are used; with it the list is checked and turned into
    // columns by chosenHtmlFields before anything is read.
    const QStringList chosen =
        fields ? reports::chosenHtmlFields(*fields) : reports::defaultHtmlFields();
    // Read and built before the output is opened: a catalog that cannot be read leaves no
    // page behind.
    const catalog::DataSet set = catalog::readCatalogFile(files[0]);
    // Left default-constructed unless "--covers" is given; only then does the page build get a
    // function that turns a cover path into a thumbnail.
    reports::CoverThumbnail thumbnail;
    if (covers)
        thumbnail = [](const QString& path) {
            return reports::coverThumbnail(path);
        };
    const reports::HtmlPage page =
        reports::buildHtmlCatalog(set, chosen, catalog::CultureCollation(), thumbnail);
    // The output is opened only now, after the page is built; finish replaces the file, or flushes
    // standard output when the path is "-".
    Output output(files[1], out);
    output.write(page.bytes);
    output.finish();
    // The warning comes after finish, so the page is already written and the exit status stays 0;
    // it goes to standard error so that a page written to standard output is not mixed with it.
    if (page.coversLeftOut > 0)
        print(stderr, u"Warning: %1 cover picture(s) could not be read and were left out.\n"_s.arg(
                          page.coversLeftOut));
}

} // namespace

QList<Command> htmlCommands() {
    return {
        {u"html"_s,
         u"html CATALOG OUT.html [--fields LIST] [--covers]"_s,
         u"write the catalog as one self-contained web page to share: every DVD, a filter "
         u"box, columns sorted by a click, on-loan marks"_s,
         htmlCommand,
         {{u"--fields"_s, u"F1,F2,..."_s,
           u"the columns, from: "_s + reports::htmlFields().join(u", "_s) + u" (default: "_s +
               reports::defaultHtmlFields().join(u", "_s) + u')'},
          {u"--covers"_s, u""_s,
           u"embed each DVD's cover picture as a thumbnail; pictures that cannot be read are "
           u"left out and counted"_s}},
         kStandardOutputHelp.toString()},
    };
}

} // namespace tool
