// The report designer's build, the loan reports and the count wizard's count, for scripts.

#include "tool_command.h"

#include "catalog/catalog_schema.h"
#include "catalog/culture_collation.h"
#include "catalog/dataset_xml.h"
#include "loans/loan_reports.h"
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

void runReport(const QStringList& args, std::FILE*) {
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
    const QStringList chosen = chosenFields(*fields);
    const catalog::DataSet report =
        reports::buildReport(openCatalog(args[0]), chosen, filter, catalog::CultureCollation());
    catalog::writeDataSetXml(report, args[1]);
}

void runLoans(const QStringList& args, std::FILE*) {
    if (args.size() != 2 && !(args.size() == 3 && args[2] == u"--history"))
        throw UsageError();
    const loans::LoanReport which =
        args.size() == 3 ? loans::LoanReport::History : loans::LoanReport::Outstanding;
    catalog::writeDataSetXml(loans::buildLoanReport(openCatalog(args[0]), which), args[1]);
}

void runCount(const QStringList& args, std::FILE* out) {
    if (args.size() != 2 && args.size() != 3)
        throw UsageError();
    const QString value = args.size() == 3 ? args[2] : QString();
    print(out,
          QString::number(reports::countRecords(openCatalog(args[0]), args[1], value)) + u'\n');
}

} // namespace

QList<Command> reportCommands() {
    return {
        // The usage stays within the help's first column; the summary tells of --filter.
        {u"report"_s, u"report CATALOG OUT.xml --fields F1,F2,..."_s,
         u"build a report of the chosen fields and write it as a report file; "
         u"[--filter FIELD=VALUE] keeps the records whose FIELD equals VALUE"_s,
         runReport},
        {u"loans"_s, u"loans CATALOG OUT.xml [--history]"_s,
         u"write the outstanding-loans report, or with --history every loan, as a report file"_s,
         runLoans},
        {u"count"_s, u"count CATALOG FIELD [VALUE]"_s,
         u"print how many records hold VALUE in FIELD (All or Select: every record)"_s, runCount},
    };
}

} // namespace tool
