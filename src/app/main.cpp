// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"
#include "app/desktop.h"
#include "app/form1.h"

#include <QApplication>

#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Writes the text in the locale's 8-bit encoding, as the terminal expects; no newline is added
// here, so the usage text appends its own.
void print(std::FILE* stream, const QString& text) {
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stream);
}

} // namespace

int main(int argc, char* argv[]) {
    // Read before the toolkit starts, which needs a display; answered from the terminal.
    QStringList arguments;
    // Every argument, argv[0] included, is decoded with the locale's encoding before parsing.
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const app::StartOptions options = app::parseCommandLine(arguments);
    switch (options.action) {
    case app::StartOptions::Action::Help:
        print(stdout, app::helpText());
        return 0;
    case app::StartOptions::Action::Version:
        print(stdout, app::versionText());
        return 0;
    case app::StartOptions::Action::Usage:
        print(stderr, u"reelkeeper: "_s + options.message + u'\n' + app::usageLine() +
                          u"Try \"reelkeeper --help\" for more.\n"_s);
        // Status 2 marks a command line that cannot be run, apart from 0 for help and version.
        return 2;
    case app::StartOptions::Action::Run:
        break;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Reelkeeper"));
    QApplication::setDesktopFileName(QStringLiteral("reelkeeper"));
    QtDesktop desktop;
    Form1 window(desktop);
    window.show();
    // A catalog named on the command line is opened once the window is shown; with none given,
    // nothing is opened here.
    if (!options.catalog.isEmpty())
        app::openCatalogAtStart(window, options.catalog);
    // The event loop's own exit code is not passed on; the program returns 0 however the loop
    // ends.
    QApplication::exec();
    return 0;
}
