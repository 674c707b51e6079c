// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include "app/form1.h"

#include <QCommandLineParser>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// The options the window toolkit takes from every program's command line; they are its
// business, so they are accepted here (with their values) and left in place for it.
QList<QCommandLineOption> toolkitOptions() {
    // Each name in this list takes a value, so in "-style NAME" the parser also takes NAME, which
    // would otherwise be read as the catalog.
    QList<QCommandLineOption> options;
    for (const QString& name :
         {u"platform"_s, u"platformpluginpath"_s, u"platformtheme"_s, u"plugin"_s,
          u"qwindowgeometry"_s, u"qwindowicon"_s, u"qwindowtitle"_s, u"style"_s, u"stylesheet"_s,
          u"session"_s, u"display"_s, u"geometry"_s})
        options.append(QCommandLineOption(name, QString(), u"value"_s));
    // These are bare switches that take no value.
    for (const QString& name :
         {u"reverse"_s, u"widgetcount"_s, u"nograb"_s, u"dograb"_s, u"sync"_s})
        options.append(QCommandLineOption(name));
    // HiddenFromHelp keeps these options out of any help text the parser builds.
    for (QCommandLineOption& option : options)
        option.setFlags(QCommandLineOption::HiddenFromHelp);
    return options;
}

} // namespace

StartOptions parseCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    // -style is one option, as the toolkit reads it, not -s -t -y -l -e.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{u"h"_s, u"help"_s});
    const QCommandLineOption version(QStringList{u"v"_s, u"version"_s});
    parser.addOption(help);
    parser.addOption(version);
    parser.addOptions(toolkitOptions());
    // The positional argument is registered only for the parser's help text; more than one catalog
    // is caught below.
    parser.addPositionalArgument(u"catalog"_s, QString(), u"[CATALOG]"_s);

    StartOptions options;
    // The branches run in this order: a parse error wins, then help, then version. "-h -v" gives
    // Help, "-h a.dvd b.dvd" also gives Help, and "a.dvd b.dvd" gives Usage.
    if (!parser.parse(arguments)) {
        options.action = StartOptions::Action::Usage;
        options.message = parser.errorText();
    } else if (parser.isSet(help)) {
        options.action = StartOptions::Action::Help;
    } else if (parser.isSet(version)) {
        options.action = StartOptions::Action::Version;
    } else if (parser.positionalArguments().size() > 1) {
        options.action = StartOptions::Action::Usage;
        options.message = u"Only one catalog can be opened at a time."_s;
    } else if (!parser.positionalArguments().isEmpty()) {
        // With no positional argument, the action stays Run and catalog stays empty.
        options.catalog = parser.positionalArguments().constFirst();
    }
    return options;
}

QString usageLine() {
    return u"Usage: reelkeeper [OPTIONS] [CATALOG]\n"_s;
}

QString helpText() {
    return usageLine() +
           u"\nKeeps the catalog of a home DVD collection in one window.\n"
           u"CATALOG is a catalog file (.dvd or .XML) to open at start, as File > Open would.\n"
           u"\nOptions:\n"
           u"  -h, --help     show this help and exit\n"
           u"  -v, --version  show the version and exit\n"
           u"\nThe window also takes the toolkit's own options, such as -style NAME.\n"_s;
}

QString versionText() {
    // REELKEEPER_VERSION has to expand to a string literal, which the compiler joins to its
    // neighbours before _s applies.
    return u"Reelkeeper " REELKEEPER_VERSION "\n"_s;
}

void openCatalogAtStart(Form1& window, const QString& argument) {
    // A relative name is resolved against the working directory at the time of the call, so that
    // directory must not change before then.
    window.openFileDialog1_FileOk(QFileInfo(argument).absoluteFilePath());
}

} // namespace app
