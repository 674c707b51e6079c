// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's command line: `reelkeeper [OPTIONS] [CATALOG]`. It is read before the window
// toolkit starts, so that --help, --version and a mistyped option work without a display.

#include <QString>
#include <QStringList>

class Form1;

namespace app {

struct StartOptions {
    enum class Action {
        Run,     // start the window, opening `catalog` when one is named
        Help,    // print helpText() and exit 0
        Version, // print versionText() and exit 0
        Usage,   // print `message` and the usage line on stderr and exit 2
    };
    Action action = Action::Run;
    QString catalog;
    QString message;
};

// `arguments` as the program got them, its own name first. The toolkit's own options
// (-style NAME, -platform NAME, -reverse, ...) are let through for the toolkit to take.
StartOptions parseCommandLine(const QStringList& arguments);

QString helpText();
QString usageLine();
QString versionText(); // "Reelkeeper 2.0\n"

// Opens a catalog named on the command line exactly as File > Open opens a confirmed file,
// a relative name being taken from the working directory. Call it once the window is shown.
void openCatalogAtStart(Form1& window, const QString& argument);

} // namespace app
