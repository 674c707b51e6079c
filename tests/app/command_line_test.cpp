// SPDX-License-Identifier: GPL-3.0-or-later
// The window's command line, the catalog it names, and Help's fall-back to the user guide.

#include "app/command_line.h"
#include "app/user_guide.h"
#include "catalog/dataset_xml.h"
#include "form_fixture.h"
#include "test_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using test_support::writeFile;
using Action = app::StartOptions::Action;

// Each case lists only the arguments after the program name, with the action, the catalog and a
// piece of the message expected; an empty messageHas skips the message check, so only the usage
// errors check it.
TEST(CommandLine, ParsesAsTheWindowExpects) {
    struct Case {
        QStringList args;
        Action action;
        QString catalog;
        QString messageHas;
    };
    // Toolkit options consume their value: "-style fusion my.dvd -reverse" leaves only my.dvd as
    // the catalog, while "-style" with nothing after it is a usage error naming style. After "--",
    // "-odd name.dvd" is taken as a catalog even though it starts with a dash.
    const Case cases[] = {
        {{}, Action::Run, {}, {}},
        {{u"my.dvd"_s}, Action::Run, u"my.dvd"_s, {}},
        {{u"--help"_s}, Action::Help, {}, {}},
        {{u"-h"_s, u"my.dvd"_s}, Action::Help, {}, {}},
        {{u"--version"_s}, Action::Version, {}, {}},
        {{u"-v"_s}, Action::Version, {}, {}},
        // The toolkit's own options and their values are not catalogs.
        {{u"-style"_s, u"fusion"_s, u"my.dvd"_s, u"-reverse"_s}, Action::Run, u"my.dvd"_s, {}},
        {{u"--platform"_s, u"xcb"_s}, Action::Run, {}, {}},
        {{u"--"_s, u"-odd name.dvd"_s}, Action::Run, u"-odd name.dvd"_s, {}},
        {{u"--bogus"_s}, Action::Usage, {}, u"bogus"_s},
        {{u"-x"_s, u"my.dvd"_s}, Action::Usage, {}, u"x"_s},
        {{u"a.dvd"_s, u"b.dvd"_s}, Action::Usage, {}, u"one catalog"_s},
        {{u"-style"_s}, Action::Usage, {}, u"style"_s},
    };
    for (const Case& c : cases) {
        // Names a failing case by its joined arguments; the case with no arguments traces an empty
        // text.
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        const app::StartOptions options =
            app::parseCommandLine(QStringList{u"reelkeeper"_s} + c.args);
        EXPECT_EQ(options.action, c.action);
        EXPECT_EQ(options.catalog, c.catalog);
        if (!c.messageHas.isEmpty()) {
            EXPECT_TRUE(options.message.contains(c.messageHas)) << options.message.toStdString();
        }
    }
}

// Run as a user would from a terminal with no display at all: anything that started the
// window toolkit would abort instead of answering.
TEST(CommandLine, ProgramsAnswerWithoutADisplay) {
    // out is compared exactly, and only when status is 0; each part of errHas must appear
    // somewhere in standard error.
    struct Case {
        QString program;
        QStringList args;
        int status;
        QString out; // exact, when given
        QStringList errHas;
    };
    // The two program paths come from the macros REELKEEPER_WINDOW and REELKEEPER_TOOL.
    const QString window = QStringLiteral(REELKEEPER_WINDOW);
    const QString tool = QStringLiteral(REELKEEPER_TOOL);
    // The help case compares against app::helpText() itself, so the printed help and that function
    // must stay one text; usage errors end with status 2.
    const Case cases[] = {
        {window, {u"--version"_s}, 0, u"Reelkeeper 2.0\n"_s, {}},
        {window, {u"-v"_s}, 0, u"Reelkeeper 2.0\n"_s, {}},
        {window, {u"--help"_s}, 0, app::helpText(), {}},
        {window, {u"--bogus"_s}, 2, {}, {u"'bogus'"_s, u"Usage: reelkeeper"_s}},
        {window, {u"a.dvd"_s, u"b.dvd"_s}, 2, {}, {u"Usage: reelkeeper"_s}},
        {tool, {u"--version"_s}, 0, u"reelkeeper-tool (Reelkeeper) 2.0\n"_s, {}},
    };
    // Works on a copy of this process's environment with the variables that point a toolkit at a
    // display removed, so only the child loses them.
    QProcessEnvironment noDisplay = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        noDisplay.remove(QString::fromLatin1(name));
    for (const Case& c : cases) {
        SCOPED_TRACE(
            QString(QFileInfo(c.program).fileName() + u' ' + c.args.join(u' ')).toStdString());
        QProcess process;
        process.setProcessEnvironment(noDisplay);
        process.start(c.program, c.args);
        // Waits at most 30000 ms; a timeout fails the assertion, which returns from the test and
        // skips the remaining cases.
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString out = QString::fromUtf8(process.readAllStandardOutput());
        const QString err = QString::fromUtf8(process.readAllStandardError());
        // An abort from starting the toolkit would show as a crash exit here, not as a wrong
        // status.
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process.exitCode(), c.status) << err.toStdString();
        // A successful run writes its answer to standard output and nothing to standard error; a
        // failing run writes nothing to standard output.
        if (c.status == 0) {
            EXPECT_EQ(out, c.out);
            EXPECT_TRUE(err.isEmpty()) << err.toStdString();
        } else {
            EXPECT_TRUE(out.isEmpty());
        }
        for (const QString& part : c.errHas)
            EXPECT_TRUE(err.contains(part)) << err.toStdString();
    }
}

// Tests of this fixture change the working folder; TearDown puts back the folder recorded when the
// fixture was built, before the temporary directory is removed with the fixture.
class CatalogAtStart : public FormTest {
protected:
    QTemporaryDir dir;
    QString workingFolder = QDir::currentPath();
    void TearDown() override {
        QDir::setCurrent(workingFolder);
        FormTest::TearDown();
    }
};

// The relative name resolves against the working folder, so the form keeps the absolute path of
// the file; the catalog opens unchanged, with Autosave shown, no message and only panel8 visible.
TEST_F(CatalogAtStart, ARelativeNameOpensLikeFileOpen) {
    catalog::writeDataSetXml(catalogWithTitles({u"Alpha"_s, u"Beta"_s}), dir.filePath(u"my.dvd"_s));
    QDir::setCurrent(dir.path());
    app::openCatalogAtStart(*form, u"my.dvd"_s);
    EXPECT_EQ(bookCount(), 2);
    EXPECT_EQ(form->catalogFileName(), dir.filePath(u"my.dvd"_s));
    EXPECT_FALSE(form->autosave->isHidden());
    EXPECT_FALSE(form->changed);
    EXPECT_TRUE(desktop.boxes.isEmpty());
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
}

// Three ways to fail: no such file, XML cut off inside Books, and a file that is not XML at all.
// Each must give exactly one message naming the full path, and leave no books, no file name and
// Autosave hidden.
TEST_F(CatalogAtStart, AFileThatCannotBeOpenedIsNamedAndTheEmptyCatalogStays) {
    ASSERT_TRUE(writeFile(dir.filePath(u"broken.dvd"_s), "<Catalog_x0020_of_x0020_Books><Books>"));
    ASSERT_TRUE(writeFile(dir.filePath(u"notes.txt"_s), "just some words\n"));
    for (const QString& name : {u"missing.dvd"_s, u"broken.dvd"_s, u"notes.txt"_s}) {
        SCOPED_TRACE(name.toStdString());
        // Cleared each round so the message count belongs to this name alone.
        desktop.boxes.clear();
        app::openCatalogAtStart(*form, dir.filePath(name));
        ASSERT_EQ(desktop.messageCount(), 1);
        EXPECT_TRUE(desktop.boxes.first().text.contains(dir.filePath(name)))
            << desktop.boxes.first().text.toStdString();
        EXPECT_EQ(bookCount(), 0);
        EXPECT_TRUE(form->catalogFileName().isEmpty());
        EXPECT_TRUE(form->autosave->isHidden());
        EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    }
}

// For a program folder root/bin, the installed guide under root/share/doc/reelkeeper/guide comes
// before the one in bin/guide; findUserGuide returns the first of these that exists as a file, and
// empty text when the folders exist but neither file does.
TEST(UserGuide, InstalledGuideFirstThenTheOneBesideTheProgram) {
    QTemporaryDir root;
    const QString program = root.filePath(u"bin"_s);
    const QString installed = root.filePath(u"share/doc/reelkeeper/guide/index.html"_s);
    const QString beside = root.filePath(u"bin/guide/index.html"_s);
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"bin/guide"_s)));
    ASSERT_TRUE(QDir().mkpath(root.filePath(u"share/doc/reelkeeper/guide"_s)));
    EXPECT_EQ(app::userGuideLocations(program), (QStringList{installed, beside}));

    EXPECT_EQ(app::findUserGuide(program), QString());
    ASSERT_TRUE(writeFile(beside, "<html></html>"));
    EXPECT_EQ(app::findUserGuide(program), beside);
    ASSERT_TRUE(writeFile(installed, "<html></html>"));
    EXPECT_EQ(app::findUserGuide(program), installed);
}

// F10 without a help file in the working directory: the guide beside this test program
// stands in for it; only without either is there a message.
TEST_F(FormTest, HelpKeyOpensTheUserGuideWhenThereIsNoHelpFile) {
    // The working folder is empty, so the help file the form looks for there is missing; MyPath is
    // given a trailing slash.
    QTemporaryDir workingFolder;
    form->MyPath = workingFolder.path() + u'/';
    const QString guideFolder = QCoreApplication::applicationDirPath() + u"/guide"_s;
    // Removes any guide left beside the test program so the first key press finds neither file.
    ASSERT_TRUE(QDir(guideFolder).removeRecursively());

    QTest::keyClick(form.get(), Qt::Key_F10);
    // Without either file the only result is a message naming the missing help file in the working
    // folder.
    ASSERT_EQ(desktop.messageCount(), 1);
    EXPECT_TRUE(desktop.boxes.first().text.contains(workingFolder.filePath(u"reelkeeper.chm"_s)))
        << desktop.boxes.first().text.toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());

    ASSERT_TRUE(QDir().mkpath(guideFolder));
    ASSERT_TRUE(writeFile(guideFolder + u"/index.html"_s, "<html></html>"));
    QTest::keyClick(form.get(), Qt::Key_F10);
    // The count is still 1: the second press opens the guide and shows no further message.
    EXPECT_EQ(desktop.messageCount(), 1);
    EXPECT_EQ(desktop.opened, QList<QUrl>{QUrl::fromLocalFile(guideFolder + u"/index.html"_s)});
    // A web page goes to a browser: the program associated with HTML may be a text editor.
    EXPECT_TRUE(desktop.openedWith == QList<OpenWith>{OpenWith::Browser});
    EXPECT_EQ(shownViews(), QStringList{u"panel8"_s});
    // Removed again so the guide beside the test program does not reach other tests.
    QDir(guideFolder).removeRecursively();
}
