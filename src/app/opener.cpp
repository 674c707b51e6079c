// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/opener.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

namespace app {

namespace {

// Splits an Exec value into arguments: blanks separate them, double quotes group them, and
// inside quotes a backslash keeps the next character.
std::optional<QStringList> splitExec(const QString& exec) {
    QStringList args;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec[i];
        if (quoted) {
            if (c == u'\\' && i + 1 < exec.size())
                current += exec[++i];
            else if (c == u'"')
                quoted = false;
            else
                current += c;
        } else if (c == u'"') {
            quoted = true;
            inArgument = true;
        } else if (c == u' ' || c == u'\t') {
            if (inArgument)
                args.append(current);
            current.clear();
            inArgument = false;
        } else {
            current += c;
            inArgument = true;
        }
    }
    if (quoted)
        return std::nullopt;
    if (inArgument)
        args.append(current);
    return args;
}

// `text` with every `lead` and the character after it replaced by what `expand` makes of that
// character; a `lead` at the very end stays as it is.
QString expandEscapes(QStringView text, QChar lead, const std::function<QString(QChar)>& expand) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != lead || i + 1 == text.size())
            out += text[i];
        else
            out += expand(text[++i]);
    }
    return out;
}

QString expandFieldCodes(const QString& argument, const QUrl& url) {
    return expandEscapes(argument, u'%', [&url](QChar code) {
        if (code == u'u' || code == u'U')
            return url.isLocalFile() ? url.toString(QUrl::FullyEncoded) : url.toString();
        if (code == u'f' || code == u'F')
            return url.isLocalFile() ? url.toLocalFile() : url.toString();
        return code == u'%' ? u"%"_s : QString();
    });
}

QStringList pathList(const QProcessEnvironment& environment, const QString& name,
                     const QString& fallback) {
    const QString value = environment.value(name);
    return (value.isEmpty() ? fallback : value).split(u':', Qt::SkipEmptyParts);
}

// The folders where desktop entries and their mimeapps.list files live, most important first.
struct Places {
    QStringList listFiles;       // mimeapps.list files in order of precedence
    QStringList applicationDirs; // folders of desktop entries
};

Places placesOf(const QProcessEnvironment& environment) {
    const QString home = environment.value(u"HOME"_s);
    const QString configHome = environment.value(u"XDG_CONFIG_HOME"_s, home + u"/.config"_s);
    const QString dataHome = environment.value(u"XDG_DATA_HOME"_s, home + u"/.local/share"_s);
    const QStringList configDirs = pathList(environment, u"XDG_CONFIG_DIRS"_s, u"/etc/xdg"_s);
    const QStringList dataDirs =
        pathList(environment, u"XDG_DATA_DIRS"_s, u"/usr/local/share:/usr/share"_s);
    QStringList desktops;
    for (const QString& name :
         environment.value(u"XDG_CURRENT_DESKTOP"_s).split(u':', Qt::SkipEmptyParts))
        desktops.append(name.toLower());

    Places places;
    const auto addLists = [&](const QString& folder) {
        for (const QString& desktop : desktops)
            places.listFiles.append(folder + u'/' + desktop + u"-mimeapps.list"_s);
        places.listFiles.append(folder + u"/mimeapps.list"_s);
    };
    addLists(configHome);
    for (const QString& dir : configDirs)
        addLists(dir);
    places.applicationDirs.append(dataHome + u"/applications"_s);
    for (const QString& dir : dataDirs)
        places.applicationDirs.append(dir + u"/applications"_s);
    for (const QString& dir : places.applicationDirs)
        addLists(dir);
    return places;
}

// A desktop entry's file by its id ("firefox.desktop"; "org-x-y.desktop" may live in org/x/).
QString entryFile(const QString& id, const QStringList& applicationDirs) {
    for (const QString& dir : applicationDirs) {
        const QString direct = dir + u'/' + id;
        if (QFileInfo(direct).isFile())
            return direct;
        const QString nested = dir + u'/' + QString(id).replace(u'-', u'/');
        if (QFileInfo(nested).isFile())
            return nested;
    }
    return {};
}

// The keys of one group of a desktop entry or mimeapps.list file, their values unescaped
// (\s, \n, \t, \r and \\). Localised keys are kept as they are written.
// A desktop entry's value with its escapes (\s, \n, \t, \r, \\) read.
QString entryValue(QStringView raw) {
    return expandEscapes(raw, u'\\', [](QChar code) {
        return code == u's'   ? u" "_s
               : code == u'n' ? u"\n"_s
               : code == u't' ? u"\t"_s
               : code == u'r' ? u"\r"_s
                              : QString(code);
    });
}

QHash<QString, QString> readGroup(const QString& path, QStringView group) {
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return keys;
    const QString header = u'[' + group.toString() + u']';
    bool inGroup = false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.startsWith(u'['))
            inGroup = line == header;
        else if (const qsizetype equals = line.indexOf(u'=');
                 inGroup && equals > 0 && !line.startsWith(u'#'))
            keys.insert(line.left(equals).trimmed(),
                        entryValue(QStringView(line).mid(equals + 1).trimmed()));
    }
    return keys;
}

// The command of a desktop entry that can show `url` in a window of its own, or nothing.
QStringList entryCommand(const QString& file, const QUrl& url) {
    const QHash<QString, QString> entry = readGroup(file, u"Desktop Entry");
    if (entry.value(u"Terminal"_s) == u"true" || entry.value(u"Hidden"_s) == u"true")
        return {};
    return execCommand(entry.value(u"Exec"_s), url);
}

QStringList listedIds(const QString& listFile, QStringView group, const QString& type) {
    return readGroup(listFile, group).value(type).split(u';', Qt::SkipEmptyParts);
}

} // namespace

QStringList execCommand(const QString& exec, const QUrl& url) {
    const std::optional<QStringList> args = splitExec(exec);
    if (!args)
        return {};
    QStringList command;
    for (const QString& arg : *args) {
        // A field code standing alone that gives nothing is dropped, not passed as "".
        const QString expanded = expandFieldCodes(arg, url);
        if (!expanded.isEmpty() || !arg.startsWith(u'%'))
            command.append(expanded);
    }
    return command;
}

QStringList browserCommand(const QUrl& url, const QProcessEnvironment& environment) {
    const QString type = u"x-scheme-handler/https"_s;
    const Places places = placesOf(environment);
    QStringList candidates;
    for (const QStringView group : {u"Default Applications", u"Added Associations"}) {
        for (const QString& file : places.listFiles)
            candidates += listedIds(file, group, type);
    }
    for (const QString& dir : places.applicationDirs)
        candidates += listedIds(dir + u"/mimeinfo.cache"_s, u"MIME Cache", type);
    for (const QString& id : candidates) {
        const QString file = entryFile(id, places.applicationDirs);
        if (file.isEmpty())
            continue;
        const QStringList command = entryCommand(file, url);
        if (!command.isEmpty())
            return command;
    }
    const QString fallback = QStandardPaths::findExecutable(
        u"x-www-browser"_s, pathList(environment, u"PATH"_s, u"/usr/bin:/bin"_s));
    if (!fallback.isEmpty())
        return {fallback, url.isLocalFile() ? url.toLocalFile() : url.toString()};
    return {};
}

void startWatched(const QStringList& command, QObject* context, std::function<void()> onFailure) {
    Q_ASSERT(context);
    if (command.isEmpty()) {
        QMetaObject::invokeMethod(context, std::move(onFailure), Qt::QueuedConnection);
        return;
    }
    // Unowned on purpose: destroying a QProcess kills its program, and the viewer the user
    // asked for must not close with the window. It deletes itself once the program ends.
    auto* process = new QProcess;
    process->setProgram(command.first());
    process->setArguments(command.mid(1));
    // The program's output is the user's terminal's business, as if started from the shell.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setStandardInputFile(QProcess::nullDevice());
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    const auto failed = std::make_shared<std::function<void()>>(std::move(onFailure));
    QObject::connect(process, &QProcess::finished, context,
                     [failed](int status, QProcess::ExitStatus how) {
                         if (how != QProcess::NormalExit || status != 0)
                             (*failed)();
                     });
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [failed](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             (*failed)();
                     });
    process->start();
}

} // namespace app
