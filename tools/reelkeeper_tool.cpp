// reelkeeper-tool: the command-line front to the catalog core, for people who script their
// catalog and reports.

#include "tool_commands.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return tool::run(args, stdout, stderr);
}
