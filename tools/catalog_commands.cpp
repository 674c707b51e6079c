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
             const catalog::DataSet set = catalog::readDataSetXml(args[0]);
             if (args.size() == 1 || args[1] == kStandardOutput) {
                 catalog::dumpDataSet(set, [out](QStringView piece) {
                     const QByteArray bytes = piece.toUtf8();
                     std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
                 });
                 return;
             }
             catalog::SafeFile file(args[1]);
             const auto failed = [&] {
                 return std::runtime_error(QString(u"Cannot write \""_s +
                                                   QDir::toNativeSeparators(args[1]) + u"\": "_s +
                                                   file.failureReason())
                                               .toStdString());
             };
             if (!file.open(QIODevice::WriteOnly))
                 throw failed();
             bool written = true;
             catalog::dumpDataSet(set, [&](QStringView piece) {
                 const QByteArray bytes = piece.toUtf8();
                 written = written && file.write(bytes) == bytes.size();
             });
             if (!written || !file.commit())
                 throw failed();
         },
         {},
         u"Without OUT.txt the text goes to standard output. "_s + kStandardOutputHelp},
        {u"resave"_s,
         u"resave IN OUT"_s,
         u"read a catalog or report file and write it again in the program's own form"_s,
         [](const QStringList& args, std::FILE* out) {
             if (args.size() != 2)
                 throw UsageError();
             writeDataSetTo(catalog::readDataSetXml(args[0]), args[1], out);
         },
         {},
         kStandardOutputHelp.toString()},
    };
}

} // namespace tool
