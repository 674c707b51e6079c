// SPDX-License-Identifier: GPL-3.0-or-later
// The report designer's build, the loan reports and the count wizard's count, for scripts.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/dataset_xml.h"
#include "import/peer_mapping.h"
#include "loans/loan_reports.h"
#include "reports/html_catalog.h"
#include "reports/record_count.h"
#include "reports/report_builder.h"

using namespace Qt::StringLiterals;

namespace tool {

namespace {

catalog::DataSet openCatalog(const QString& path) {
    return catalog::readCatalogFile(path);
}

// "--fields" names fields as the designer lists them; any letter case is taken.
QStringList chosenFields(const QString& list) {
    // An empty list gives no fields without an error; otherwise each comma-separated name is
    // matched with findName and stored in the designer's own spelling, not as it was typed.
    QStringList fields;
    if (list.isEmpty())
        return fields;
    for (const QString& name : list.split(u',')) {
        const qsizetype index = catalog::findName(reports::availableFields(), name);
        if (index < 0)
            throw reports::UnknownFieldError(u"There is no report field \""_s + name +
                                             u"\"; the fields are: "_s +
                                             reports::availableFields().join(u", "_s) + u'.');
        fields.append(reports::availableFields()[index]);
    }
    return fields;
}

// After the two paths, options come in pairs of name and value: a name without a value, a repeated
// option or an unknown one is a usage error, and "--fields" is required.
void runReport(const QStringList& args, std::FILE* out) {
    if (args.size() < 2)
        throw UsageError();
    std::optional<QString> fields;
    std::optional<reports::ReportFilter> filter;
    for (qsizetype i = 2; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            throw UsageError();
        if (args[i] == u"--fields" && !fields) {
            fields = args[i + 1];
        } else if (args[i] == u"--filter" && !filter) {
            // Split at the first "=", so "Genre=Sci=Fi" filters Genre for "Sci=Fi", and "Genre="
            // filters for an empty value; text with no "=" is a usage error.
            const qsizetype equals = args[i + 1].indexOf(u'=');
            if (equals < 0)
                throw UsageError();
            filter = reports::ReportFilter{args[i + 1].left(equals), args[i + 1].mid(equals + 1)};
        } else {
            throw UsageError();
        }
    }
    if (!fields)
        throw UsageError();
    // The field names are checked before the catalog is read, so a misspelled field fails without
    // opening the file.
    const QStringList chosen = chosenFields(*fields);
    const catalog::DataSet catalog = openCatalog(args[0]);
    // The designer picks its filter field from a list; a command line can misspell it, and
    // the build would only say that no report could be made.
    if (filter && reports::fieldColumn(catalog.table(catalog::kBooks), filter->field.trimmed()) < 0)
        throw reports::UnknownFieldError(u"There is no filter field \""_s +
                                         filter->field.trimmed() + u"\"; the fields are: "_s +
                                         reports::filterFields().join(u", "_s) + u'.');
    // The filter field is checked above with its surrounding spaces trimmed, against the Books
    // table's columns, but the error lists the filter fields.
    const catalog::DataSet report =
        reports::buildReport(catalog, chosen, filter, catalog::CultureCollation());
    // "-" as the output path writes the report's XML to standard output.
    writeDataSetTo(report, args[1], out);
}

void runLoans(const QStringList& args, std::FILE* out) {
    // "--history" is taken only as the third argument; two arguments give the outstanding-loans
    // report.
    if (args.size() != 2 && !(args.size() == 3 && args[2] == u"--history"))
        throw UsageError();
    const loans::LoanReport which =
        args.size() == 3 ? loans::LoanReport::History : loans::LoanReport::Outstanding;
    writeDataSetTo(loans::buildLoanReport(openCatalog(args[0]), which, QDate::currentDate()),
                   args[1], out);
}

void runCount(const QStringList& args, std::FILE* out) {
    if (args.size() != 2 && args.size() != 3)
        throw UsageError();
    // Without a VALUE an empty text is passed to countRecords.
    const QString value = args.size() == 3 ? args[2] : QString();
    qsizetype count = 0;
    try {
        // Only the unknown-field error is replaced, by one that lists the count fields; any other
        // failure passes through with its own message.
        count = reports::countRecords(openCatalog(args[0]), args[1], value);
    } catch (const reports::UnknownFieldError&) {
        // The window's message points at its list; here the list is part of the message.
        throw reports::UnknownFieldError(u"There is no field \""_s + args[1] +
                                         u"\" to count; the fields are: "_s +
                                         reports::countFields().join(u", "_s) + u'.');
    }
    print(out, QString::number(count) + u'\n');
}

// The names other commands take, for scripts and the shell's completion: the lists the
// window's designer, filter and count wizard offer, the import's catalog fields, and the
// catalog's tables.
void runFields(const QStringList& args, std::FILE* out) {
    // Exactly one word picks the list; each name is printed on its own line, and an unknown word
    // is a usage error.
    if (args.size() != 1)
        throw UsageError();
    QStringList names;
    if (args[0] == u"report") {
        names = reports::availableFields();
    } else if (args[0] == u"filter") {
        names = reports::filterFields();
    } else if (args[0] == u"count") {
        names = reports::countFields();
    } else if (args[0] == u"import") {
        names = peer::targetNames();
    } else if (args[0] == u"html") {
        names = reports::htmlFields();
    } else if (args[0] == u"tables") {
        // "tables" lists the name of each catalog table rather than fields.
        for (const catalog::CatalogTable table : catalog::catalogTables())
            names.append(catalog::tableName(table));
    } else {
        throw UsageError();
    }
    for (const QString& name : names)
        print(out, name + u'\n');
}

} // namespace

// The option help texts join the field lists when this list is built, so each command's --help
// shows the current names.
QList<Command> reportCommands() {
    return {
        // The usage stays within the help's first column; the summary tells of --filter.
        {u"report"_s,
         u"report CATALOG OUT.xml --fields F1,F2,..."_s,
         u"build a report of the chosen fields and write it as a report file; "
         u"[--filter FIELD=VALUE] keeps the records whose FIELD equals VALUE"_s,
         runReport,
         {{u"--fields"_s, u"F1,F2,..."_s,
           u"the report's columns, in order: "_s + reports::availableFields().join(u", "_s)},
          {u"--filter"_s, u"FIELD=VALUE"_s,
           u"only the records whose FIELD holds VALUE (any letter case, spaces around ignored); "
           u"FIELD is one of "_s +
               reports::filterFields().join(u", "_s)}},
         kStandardOutputHelp.toString()},
        {u"loans"_s,
         u"loans CATALOG OUT.xml [--history]"_s,
         u"write the outstanding-loans report, or with --history every loan, as a report file"_s,
         runLoans,
         {{u"--history"_s, {}, u"every loan, returned or not"_s}},
         kStandardOutputHelp.toString()},
        {u"count"_s,
         u"count CATALOG FIELD [VALUE]"_s,
         u"print how many records hold VALUE in FIELD (All or Select: every record)"_s,
         runCount,
         {},
         u"FIELD is one of: "_s + reports::countFields().join(u", "_s) + u'.'},
        {u"fields"_s, u"fields report|filter|count|html|tables"_s,
         u"print the names that report --fields, report --filter, count, html --fields and "
         u"csv --table take, one a line"_s,
         runFields},
    };
}

} // namespace tool
