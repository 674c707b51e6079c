// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a file or address: the command a desktop entry gives, the browser the desktop
// prefers, and a failure of the opener told to the user without the window ever waiting.

#include "app/desktop.h"
#include "app/opener.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

} // namespace

TEST(Opener, DesktopEntryCommands) {
    const QUrl page = QUrl::fromLocalFile(u"/usr/share/doc/my guide/index.html"_s);
    const struct {
        QString exec;
        QStringList command;
    } cases[] = {
        {u"browser %u"_s, {u"browser"_s, u"file:///usr/share/doc/my%20guide/index.html"_s}},
        {u"browser %f"_s, {u"browser"_s, u"/usr/share/doc/my guide/index.html"_s}},
        {u"\"/opt/My Browser/run\" --new-window %U"_s,
         {u"/opt/My Browser/run"_s, u"--new-window"_s,
          u"file:///usr/share/doc/my%20guide/index.html"_s}},
        // Field codes that give nothing are dropped; %% is a percent sign.
        {u"browser %i %c --zoom=100%% %F"_s,
         {u"browser"_s, u"--zoom=100%"_s, u"/usr/share/doc/my guide/index.html"_s}},
        {u"sh -c \"say \\\"hi\\\"\" %f"_s,
         {u"sh"_s, u"-c"_s, u"say \"hi\""_s, u"/usr/share/doc/my guide/index.html"_s}},
        {u"\"unclosed %u"_s, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(app::execCommand(c.exec, page), c.command) << c.exec.toStdString();
}

// The default for https addresses wins over what programs announce; a program that needs a
// terminal never shows the guide; with no desktop entry, Debian's x-www-browser does.
TEST(Opener, BrowserIsTheDesktopsGraphicalDefault) {
    QTemporaryDir root;
    const QString config = root.filePath(u"config"_s);
    const QString data = root.filePath(u"data"_s);
    const QString bin = root.filePath(u"bin"_s);
    for (const QString& dir : {config, QString(data + u"/applications"_s), bin})
        ASSERT_TRUE(QDir().mkpath(dir));
    QProcessEnvironment environment;
    environment.insert(u"HOME"_s, root.path());
    environment.insert(u"XDG_CONFIG_HOME"_s, config);
    environment.insert(u"XDG_CONFIG_DIRS"_s, root.filePath(u"none"_s));
    environment.insert(u"XDG_DATA_HOME"_s, root.filePath(u"none"_s));
    environment.insert(u"XDG_DATA_DIRS"_s, data);
    environment.insert(u"PATH"_s, bin);
    const QUrl url(u"https://example.org/"_s);

    EXPECT_TRUE(app::browserCommand(url, environment).isEmpty());
    writeFile(bin + u"/x-www-browser"_s, "#!/bin/sh\n", true);
    EXPECT_EQ(app::browserCommand(url, environment),
              (QStringList{bin + u"/x-www-browser"_s, url.toString()}));

    const QString apps = data + u"/applications/"_s;
    writeFile(apps + u"lynx.desktop"_s,
              "[Desktop Entry]\nType=Application\nExec=lynx %u\nTerminal=true\n");
    writeFile(apps + u"announced.desktop"_s,
              "[Desktop Entry]\nType=Application\nExec=announced %u\n");
    writeFile(apps + u"mimeinfo.cache"_s,
              "[MIME Cache]\nx-scheme-handler/https=lynx.desktop;announced.desktop;\n");
    EXPECT_EQ(app::browserCommand(url, environment), (QStringList{u"announced"_s, url.toString()}));

    writeFile(apps + u"chosen.desktop"_s,
              "[Desktop Entry]\nType=Application\nExec=chosen\\s--new %U\n");
    writeFile(config + u"/mimeapps.list"_s,
              "[Default Applications]\nx-scheme-handler/https=gone.desktop;lynx.desktop;"
              "chosen.desktop\n");
    EXPECT_EQ(app::browserCommand(url, environment),
              (QStringList{u"chosen"_s, u"--new"_s, url.toString()}));
}

namespace {

// Answers every message box the window shows with OK, noting its text.
struct BoxWatcher {
    QStringList texts;
    QTimer timer;
    BoxWatcher() {
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.append(box->text());
                box->accept();
            }
        });
        timer.start(10);
    }
};

} // namespace

// An opener that cannot show the file exits with a status of its own (xdg-open's 3: no
// program for the type). The call returns at once; the message naming the file comes when
// the opener ends, whichever way the file was to be shown.
TEST(Opener, AFailureToShowNamesTheFile) {
    QTemporaryDir root;
    const QString bin = root.filePath(u"bin"_s);
    ASSERT_TRUE(QDir().mkpath(bin));
    for (const QString& name : {u"xdg-open"_s, u"x-www-browser"_s})
        writeFile(bin + u'/' + name, "#!/bin/sh\nsleep 0.2\nexit 3\n", true);
    // No desktop entry anywhere, so the browser is x-www-browser; the other tests get their
    // environment back.
    const char* const names[] = {"PATH", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS", "XDG_DATA_HOME",
                                 "XDG_DATA_DIRS"};
    QList<std::optional<QByteArray>> saved;
    for (const char* name : names)
        saved.append(qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
    const auto restore = qScopeGuard([&] {
        for (qsizetype i = 0; i < saved.size(); ++i) {
            if (saved[i])
                qputenv(names[i], *saved[i]);
            else
                qunsetenv(names[i]);
        }
    });
    qputenv("PATH", bin.toUtf8() + ':' + saved[0].value_or("/usr/bin:/bin"));
    for (const char* name : names)
        if (std::strcmp(name, "PATH") != 0)
            qputenv(name, root.filePath(u"none"_s).toUtf8());

    QWidget window;
    QtDesktop desktop;
    for (const OpenWith with : {OpenWith::AssociatedProgram, OpenWith::Browser}) {
        const QString file = root.filePath(u"varnathreport1.pdf"_s);
        BoxWatcher boxes;
        desktop.openWithAssociatedProgram(&window, QUrl::fromLocalFile(file), with,
                                          {u"Nothing shows "_s + file, u"Report"_s});
        EXPECT_TRUE(boxes.texts.isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !boxes.texts.isEmpty(); }, 10000));
        EXPECT_EQ(boxes.texts, QStringList{u"Nothing shows "_s + file});
    }

    // An opener that succeeds tells nothing.
    writeFile(bin + u"/xdg-open"_s, "#!/bin/sh\nexit 0\n", true);
    BoxWatcher boxes;
    desktop.openWithAssociatedProgram(&window, QUrl::fromLocalFile(root.filePath(u"a.pdf"_s)),
                                      OpenWith::AssociatedProgram, {u"Nothing shows it"_s, {}});
    QTest::qWait(500);
    EXPECT_TRUE(boxes.texts.isEmpty());
}
