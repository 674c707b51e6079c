#include "tool_command.h"

#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"

using namespace Qt::StringLiterals;

namespace tool {

QList<Command> catalogCommands() {
    return {
        {u"dump"_s, u"dump FILE"_s,
         u"print a catalog or report file as tab-separated text, one line per row"_s,
         [](const QStringList& args, std::FILE* out) {
             if (args.size() != 1)
                 throw UsageError();
             catalog::dumpDataSet(catalog::readDataSetXml(args[0]), [out](QStringView piece) {
                 const QByteArray bytes = piece.toUtf8();
                 std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), out);
             });
         }},
        {u"resave"_s, u"resave IN OUT"_s,
         u"read a catalog or report file and write it again in the program's own form"_s,
         [](const QStringList& args, std::FILE*) {
             if (args.size() != 2)
                 throw UsageError();
             catalog::writeDataSetXml(catalog::readDataSetXml(args[0]), args[1]);
         }},
    };
}

} // namespace tool
