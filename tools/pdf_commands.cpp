// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_command.h"

#include "catalog/dataset_xml.h"
#include "reports/pdf_report.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

QList<Command> pdfCommands() {
    return {
        {u"pdf"_s, u"pdf REPORT.xml OUT.pdf"_s,
         u"print the first table of a report file as a PDF file"_s,
         [](const QStringList& args, std::FILE*) {
             // Exactly the report file and the PDF path.
             if (args.size() != 2)
                 throw UsageError();
             const catalog::DataSet report = catalog::readDataSetXml(args[0]);
             // A report file with no table is a failure (status 1) naming the file; otherwise only
             // the first table is printed and any others are ignored.
             if (report.tableCount() == 0)
                 throw catalog::FileFormatError(u"The report file \""_s +
                                                QDir::toNativeSeparators(args[0]) +
                                                u"\" holds no table."_s);
             reports::writePdfReport(report.table(0), args[1]);
         }},
    };
}

} // namespace tool
