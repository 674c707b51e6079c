// SPDX-License-Identifier: GPL-3.0-or-later
// `cmake --install` into a scratch root: every file a desktop needs is there and passes the
// desktop's own validators, and the catalog's file type is recognised from what it installs.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

struct Outcome {
    int status = -1;
    QString out;
    QString err;
};

Outcome run(const QString& program, const QStringList& args,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    if (!process.waitForFinished(120000))
        return {-1, {}, program + u" did not finish"_s};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Width and height from a PNG's header.
QSize pngSize(const QByteArray& png) {
    if (png.size() < 24 || !png.startsWith("\x89PNG\r\n\x1a\n"))
        return {};
    const auto number = [&](qsizetype at) {
        int value = 0;
        for (qsizetype i = at; i < at + 4; ++i)
            value = value * 256 + static_cast<unsigned char>(png[i]);
        return value;
    };
    return {number(16), number(20)};
}

class Install : public ::testing::Test {
protected:
    static inline std::unique_ptr<QTemporaryDir> root;
    static inline Outcome install;
    static inline Outcome mimeUpdate;

    // One install for every test; the file type database is read from it before anything
    // in this program asks for a file type.
    static void SetUpTestSuite() {
        root = std::make_unique<QTemporaryDir>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"DESTDIR"_s, root->path());
        install =
            run(QStringLiteral(CMAKE_COMMAND),
                {u"--install"_s, QStringLiteral(BUILD_DIR), u"--prefix"_s, u"/usr"_s}, environment);
        // The file type database as a system holds it once the package is installed: the
        // system's types and ours in one cache.
        const QString share = root->filePath(u"system/share"_s);
        QDir().mkpath(share + u"/mime/packages"_s);
        const QDir systemPackages(u"/usr/share/mime/packages"_s);
        for (const QString& name : systemPackages.entryList({u"*.xml"_s}, QDir::Files))
            QFile::copy(systemPackages.filePath(name), share + u"/mime/packages/"_s + name);
        QFile::copy(root->filePath(u"usr/share/mime/packages/reelkeeper.xml"_s),
                    share + u"/mime/packages/reelkeeper.xml"_s);
        mimeUpdate = run(u"update-mime-database"_s, {share + u"/mime"_s});
        qputenv("XDG_DATA_HOME", root->filePath(u"nothing"_s).toUtf8());
        qputenv("XDG_DATA_DIRS", share.toUtf8());
    }
    static void TearDownTestSuite() { root.reset(); }

    static QString installed(const QString& path) { return root->filePath(u"usr/"_s + path); }
};

} // namespace

TEST_F(Install, PutsEveryFileInPlace) {
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    for (const QString& program : {u"bin/reelkeeper"_s, u"bin/reelkeeper-tool"_s})
        EXPECT_TRUE(QFileInfo(installed(program)).isExecutable()) << program.toStdString();
    for (const QString& file :
         {u"share/applications/reelkeeper.desktop"_s, u"share/mime/packages/reelkeeper.xml"_s,
          u"share/metainfo/internal.reelkeeper.Reelkeeper.metainfo.xml"_s,
          u"share/icons/hicolor/scalable/apps/reelkeeper.svg"_s,
          u"share/icons/hicolor/scalable/mimetypes/application-x-reelkeeper-catalog.svg"_s,
          u"share/bash-completion/completions/reelkeeper-tool"_s,
          u"share/man/man1/reelkeeper.1.gz"_s, u"share/man/man1/reelkeeper-tool.1.gz"_s,
          u"share/doc/reelkeeper/guide/index.html"_s})
        EXPECT_TRUE(QFileInfo(installed(file)).isFile()) << file.toStdString();
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        for (const QString& icon :
             {u"apps/reelkeeper"_s, u"mimetypes/application-x-reelkeeper-catalog"_s}) {
            const QString png =
                u"share/icons/hicolor/%1x%1/%2.png"_s.arg(QString::number(size), icon);
            EXPECT_EQ(pngSize(contents(installed(png))), QSize(size, size)) << png.toStdString();
        }
    }
    // Every picture the guide shows is installed with it.
    const QString guide = installed(u"share/doc/reelkeeper/guide/"_s);
    const QString page = QString::fromUtf8(contents(guide + u"index.html"_s));
    qsizetype pictures = 0;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(u"<img src=\"([^\"]+)\""_s).globalMatch(page)) {
        ++pictures;
        EXPECT_TRUE(pngSize(contents(guide + match.captured(1))).isValid())
            << match.captured(1).toStdString();
    }
    EXPECT_GE(pictures, 1);
}

TEST_F(Install, DesktopFilesPassTheirValidators) {
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    const QString desktopFile = installed(u"share/applications/reelkeeper.desktop"_s);
    const Outcome desktop = run(u"desktop-file-validate"_s, {desktopFile});
    EXPECT_EQ(desktop.status, 0) << desktop.out.toStdString() << desktop.err.toStdString();
    EXPECT_TRUE(desktop.out.isEmpty()) << desktop.out.toStdString();
    const QString entry = QString::fromUtf8(contents(desktopFile));
    EXPECT_TRUE(entry.contains(u"\nExec=reelkeeper %f\n"_s));
    EXPECT_TRUE(entry.contains(u"\nMimeType=application/x-reelkeeper-catalog;\n"_s));

    const Outcome metainfo =
        run(u"appstreamcli"_s,
            {u"validate"_s, u"--no-net"_s,
             installed(u"share/metainfo/internal.reelkeeper.Reelkeeper.metainfo.xml"_s)});
    EXPECT_EQ(metainfo.status, 0) << metainfo.out.toStdString() << metainfo.err.toStdString();

    for (const QString& page : {u"reelkeeper.1.gz"_s, u"reelkeeper-tool.1.gz"_s}) {
        const QString shell =
            u"gzip -dc '%1' | groff -man -ww -z"_s.arg(installed(u"share/man/man1/"_s + page));
        const Outcome man = run(u"sh"_s, {u"-c"_s, shell});
        EXPECT_EQ(man.status, 0) << page.toStdString();
        EXPECT_TRUE(man.err.isEmpty()) << page.toStdString() << ": " << man.err.toStdString();
    }
}

TEST_F(Install, TheToolsManPageDescribesEveryCommand) {
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    const Outcome help = run(installed(u"bin/reelkeeper-tool"_s), {u"--help"_s});
    const Outcome page =
        run(u"sh"_s,
            {u"-c"_s, u"gzip -dc '%1'"_s.arg(installed(u"share/man/man1/reelkeeper-tool.1.gz"_s))});
    qsizetype commands = 0;
    for (const QRegularExpressionMatch& match :
         QRegularExpression(u"^  ([a-z][a-z0-9-]*) "_s, QRegularExpression::MultilineOption)
             .globalMatch(help.out)) {
        ++commands;
        const QString name = match.captured(1);
        const QString roffName = QString(name).replace(u"-"_s, u"\\-"_s);
        EXPECT_TRUE(page.out.contains(u"\\fB"_s + roffName + u"\\fP"_s) ||
                    page.out.contains(u".BI "_s + roffName + u' '))
            << name.toStdString() << " is not in reelkeeper-tool.1";
    }
    EXPECT_GE(commands, 8);
}

// A catalog is known by its name (*.dvd) or, whatever its name, by its document element.
// Desktops go by a name they know first, so a catalog named *.XML shows as XML to them and
// as a catalog to a look at its content; claiming every *.xml name would mislabel the
// XML files of other programs.
TEST_F(Install, CatalogFilesAreTheirOwnFileType) {
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    ASSERT_EQ(mimeUpdate.status, 0) << mimeUpdate.err.toStdString();
    const QByteArray catalog = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                               "<Catalog_x0020_of_x0020_Books>\r\n  <xs:schema id=\"x\" />\r\n"
                               "</Catalog_x0020_of_x0020_Books>\r\n";
    const QByteArray report = "<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                              "<NewDataSet>\r\n</NewDataSet>\r\n";
    const QString ours = u"application/x-reelkeeper-catalog"_s;
    const QString xml = u"application/xml"_s;
    struct Case {
        QString fileName;
        QByteArray bytes;
        QString byFile;    // name and content, as a file manager asks
        QString byContent; // content alone
    };
    const Case cases[] = {
        {u"movies.dvd"_s, catalog, ours, ours},
        {u"empty.dvd"_s, {}, ours, u"application/x-zerosize"_s},
        {u"movies.XML"_s, catalog, xml, ours},
        {u"movies"_s, catalog, ours, ours},
        {u"movies.backup"_s, catalog, ours, ours},
        {u"report.xml"_s, report, xml, xml},
    };
    const QMimeDatabase types;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fileName.toStdString());
        const QString path = root->filePath(c.fileName);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        EXPECT_EQ(types.mimeTypeForFile(path).name().toStdString(), c.byFile.toStdString());
        EXPECT_EQ(types.mimeTypeForFile(path, QMimeDatabase::MatchContent).name().toStdString(),
                  c.byContent.toStdString());
    }
    EXPECT_TRUE(types.mimeTypeForName(ours).inherits(xml));
}

// The installed completion is read by bash as it is and completes what a user starts typing:
// commands, options, and field names with their spaces kept, which it asks the installed tool.
TEST_F(Install, BashCompletesCommandsOptionsAndFields) {
    ASSERT_EQ(install.status, 0) << install.err.toStdString();
    const QString script = installed(u"share/bash-completion/completions/reelkeeper-tool"_s);
    const Outcome syntax = run(u"bash"_s, {u"-n"_s, script});
    EXPECT_EQ(syntax.status, 0) << syntax.err.toStdString();

    const struct {
        QStringList words; // the command line, the last word being completed
        QString offered;   // every candidate, one a line
    } cases[] = {
        {{u"co"_s}, u"count\n"_s},
        {{u"loans"_s, u"a.dvd"_s, u"out.xml"_s, u"--h"_s}, u"--help\n--history\n"_s},
        {{u"count"_s, u"a.dvd"_s, u"Ye"_s}, u"Year\n"_s},
        {{u"report"_s, u"a.dvd"_s, u"o.xml"_s, u"--fields"_s, u"DVD,Year"_s},
         u"DVD\\,Year\\ Published\n"_s},
        {{u"report"_s, u"a.dvd"_s, u"o.xml"_s, u"--filter"_s, u"Gen"_s}, u"Genre=\n"_s},
        {{u"csv"_s, u"a.dvd"_s, u"o.csv"_s, u"--table"_s, u"Lo"_s}, u"Loaned\\ to\n"_s},
        {{u"fields"_s, u"ta"_s}, u"tables\n"_s},
        {{u"stats"_s, u"a.dvd"_s, u"--j"_s}, u"--json\n"_s},
        {{u"import"_s, u"v.tc"_s, u"a.dvd"_s, u"--mode"_s, u"me"_s}, u"merge\n"_s},
        {{u"import"_s, u"f.csv"_s, u"a.dvd"_s, u"--map"_s, u"Notes=Genre"_s},
         u"Notes=Genre\nNotes=Genre\\ +\\ Subgenre\n"_s},
        {{u"ov"_s}, u"overdue\n"_s},
        {{u"overdue"_s, u"a.dvd"_s, u"--"_s}, u"--help\n--on\n"_s},
    };
    const QString tool = installed(u"bin/reelkeeper-tool"_s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words.join(u' ').toStdString());
        const QString shell = u"source \"$0\"; COMP_WORDS=(\"$@\"); "
                              u"COMP_CWORD=$(($# - 1)); _reelkeeper_tool; "
                              u"printf '%s\\n' \"${COMPREPLY[@]}\""_s;
        const Outcome completed =
            run(u"bash"_s, QStringList{u"-c"_s, shell, script, tool} + c.words);
        EXPECT_EQ(completed.status, 0) << completed.err.toStdString();
        EXPECT_EQ(completed.out.toStdString(), c.offered.toStdString());
    }
}

// Every source file states its licence in its first lines; scripts/spdx-headers.sh adds the
// line to files that lack it.
TEST(Licence, EverySourceFileCarriesTheLicenceLine) {
    const Outcome check =
        run(u"bash"_s, {QStringLiteral(SOURCE_DIR "/scripts/spdx-headers.sh"), u"--check"_s});
    EXPECT_EQ(check.status, 0) << "without the licence line (run scripts/spdx-headers.sh):\n"
                               << check.out.toStdString() << check.err.toStdString();
    EXPECT_TRUE(QFile::exists(QStringLiteral(SOURCE_DIR "/LICENSE")));
}
