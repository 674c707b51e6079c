// SPDX-License-Identifier: GPL-3.0-or-later
// reelkeeper-tool: the command-line front to the catalog core, for people who script their
// catalog and reports.

#include "tool_commands.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    // The toolkit's own notices (a missing runtime folder, font fallbacks while drawing a
    // PDF) mean nothing to someone scripting a catalog; the tool says what failed itself.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    });
    // Laying out PDF text needs the fonts of a GUI application; it never shows a window, so
    // it runs without a display unless told otherwise.
    const bool drawsPdf = argc > 1 && std::strcmp(argv[1], "pdf") == 0;
    if (drawsPdf && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app =
        drawsPdf ? std::make_unique<QGuiApplication>(argc, argv)
                 : std::make_unique<QCoreApplication>(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    return tool::run(args, stdout, stderr);
}
