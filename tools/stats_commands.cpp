// SPDX-License-Identifier: GPL-3.0-or-later
// The collection's statistics, for scripts: the figures the window's Statistics shows.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "loans/loan_terms.h"
#include "reports/collection_stats.h"

using namespace Qt::StringLiterals;

namespace tool {

namespace {

void runStats(const QStringList& args, std::FILE* out) {
    // "--json" is taken only as the second of exactly two arguments; any other shape is a usage
    // error.
    const bool json = args.size() == 2 && args[1] == u"--json";
    if (args.size() != 1 && !json)
        throw UsageError();
    const catalog::DataSet catalog = catalog::readCatalogFile(args[0]);
    reports::StatsOptions options;
    // The overdue test is built for today's date, so the loan figures depend on the day the
    // command runs.
    options.isOverdue = loans::overdueTest(catalog, QDate::currentDate());
    const reports::CollectionStats stats = reports::collectionStats(catalog, options);
    Output output(kStandardOutput.toString(), out);
    // Either format goes to standard output through Output: the JSON as the bytes statsJson
    // returns, the text converted to UTF-8.
    output.write(json ? reports::statsJson(stats) : reports::statsText(stats).toUtf8());
    output.finish();
}

} // namespace

// The stats command has no "-" output path; its result is always printed.
QList<Command> statsCommands() {
    return {
        {u"stats"_s,
         u"stats CATALOG [--json]"_s,
         u"print the collection's totals, money spent per currency, purchases per year, top "
         u"values and loans per borrower"_s,
         runStats,
         {{u"--json"_s, {}, u"print the figures as JSON"_s}},
         u"Prices are read in the forms people type ($14.99, 12,99 \u20ac, 129,00 DKK); a bare "
         u"number is in the currency of the user's locale. Prices that are no price are "
         u"counted and listed apart."_s},
    };
}

} // namespace tool
