// SPDX-License-Identifier: GPL-3.0-or-later
#include "tool_command.h"

#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace tool {

QList<Command> catalogCommands() {
    return {
        {u"dump"_s,
         u"dump FILE [OUT.txt]"_s,
         u"print a catalog or report file as tab-separated text, one line per row"_s,
         [](const QStringList& args, std::FILE* out) {
             if (args.size() != 1 && args.size() != 2)
                 throw UsageError();
             // The input is read in full before the Output is created, so an unreadable file
             // throws before anything is written.
             const catalog::DataSet set = catalog::readDataSetXml(args[0]);
             // Without OUT.txt, kStandardOutput is passed and the text is printed.
             Output output(args.size() == 2 ? args[1] : kStandardOutput.toString(), out);
             catalog::dumpDataSet(set,
                                  [&output](QStringView piece) { output.write(piece.toUtf8()); });
             // Called once, after dumpDataSet has passed every piece to write.
             output.finish();
         },
         {},
         u"Without OUT.txt the text goes to standard output. "_s + kStandardOutputHelp},
        {u"resave"_s,
         u"resave IN OUT"_s,
         u"read a catalog or report file and write it again in the program's own form"_s,
         [](const QStringList& args, std::FILE* out) {
             if (args.size() != 2)
                 throw UsageError();
             // Standard output needs no CatalogTurn: the set is read and written straight to out.
             if (args[1] == kStandardOutput) {
                 writeDataSetTo(catalog::readDataSetXml(args[0]), args[1], out);
                 return;
             }
             // Resaving a file in place rewrites it, and so must not drop another's changes.
             CatalogTurn turn(args[1]);
             // The two paths are compared after writeTarget rather than as given.
             const bool inPlace = catalog::writeTarget(args[0]) == catalog::writeTarget(args[1]);
             // No backup is made, and inPlace is passed on to write.
             turn.write(catalog::readDataSetXml(args[0]), catalog::Backup::None, inPlace);
         },
         {},
         kStandardOutputHelp.toString()},
    };
}

} // namespace tool
