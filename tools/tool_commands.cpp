#include "tool_commands.h"

#include "catalog/dataset_dump.h"
#include "catalog/dataset_xml.h"

#include <functional>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tool {

namespace {

struct Command {
    QString name;
    QString usage;
    QString summary;
    int argumentCount;
    std::function<void(const QStringList&, std::FILE*)> run;
};

void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

const QList<Command>& commands() {
    static const QList<Command> all = {
        {u"dump"_s, u"dump FILE"_s,
         u"print a catalog or report file as tab-separated text, one line per row"_s, 1,
         [](const QStringList& a, std::FILE* out) {
             print(out, catalog::dumpDataSet(catalog::readDataSetXml(a[0])));
         }},
        {u"resave"_s, u"resave IN OUT"_s,
         u"read a catalog or report file and write it again in the program's own form"_s, 2,
         [](const QStringList& a, std::FILE*) {
             catalog::writeDataSetXml(catalog::readDataSetXml(a[0]), a[1]);
         }},
    };
    return all;
}

QString helpText() {
    QString text = u"Usage: reelkeeper-tool COMMAND [ARGUMENTS]\n\nCommands:\n"_s;
    for (const Command& command : commands())
        text += u"  "_s + command.usage.leftJustified(28) + command.summary + u'\n';
    text += u"  "_s + u"--help"_s.leftJustified(28) + u"show this help\n"_s;
    return text;
}

} // namespace

int run(const QStringList& args, std::FILE* out, std::FILE* err) {
    if (args.isEmpty()) {
        print(err, helpText());
        return 2;
    }
    if (args.first() == u"--help" || args.first() == u"-h") {
        print(out, helpText());
        return 0;
    }
    for (const Command& command : commands()) {
        if (command.name != args.first())
            continue;
        const QStringList rest = args.mid(1);
        if (rest.size() != command.argumentCount) {
            print(err, u"Usage: reelkeeper-tool "_s + command.usage + u'\n');
            return 2;
        }
        try {
            command.run(rest, out);
            return 0;
        } catch (const std::exception& e) {
            print(err, QString::fromUtf8(e.what()) + u'\n');
            return 1;
        }
    }
    print(err, u"Unknown command \""_s + args.first() + u"\".\n\n"_s + helpText());
    return 2;
}

} // namespace tool
