// SPDX-License-Identifier: GPL-3.0-or-later
// Saving never takes a failed write for a success and never damages the file it replaces: on a
// real full disk, with files below and above every buffer's size, and in a folder that refuses
// new files.

#include "catalog/dataset_xml.h"
#include "catalog/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <optional>

using namespace catalog;
using namespace Qt::StringLiterals;

namespace {

// A data set of one table whose XML form is at least `bytes` long.
DataSet setOfSize(qsizetype bytes, const QString& word = u"film"_s) {
    DataSet set(u"NewDataSet"_s);
    DataTable& table = set.addTable(u"Table1"_s);
    table.addColumn(u"DVD"_s);
    const qsizetype rows = std::max<qsizetype>(1, bytes / 40);
    for (qsizetype i = 0; i < rows; ++i) {
        DataRow row = table.newRow();
        row.setText(0, QString(word + u' ' + QString::number(i)));
        table.appendRow(row);
    }
    return set;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void put(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Fills the file system that holds `folder` to the last block.
void fillDisk(const QString& folder) {
    const QByteArray name = QFile::encodeName(folder + u"/filler"_s);
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    static const char block[512] = {};
    while (fd >= 0 && ::write(fd, block, sizeof block) > 0) {
    }
    ::close(fd);
}

// What a check in the child found wrong, one line each.
struct Findings {
    QString text;
    void expect(bool held, const QString& what) {
        if (!held)
            text += what + u'\n';
    }
};

// Runs `scenario` in a child process that mounts a small file system (tmpfs `options`) at
// `mountPoint` in a mount namespace of its own, so that a disk can really be full. Returns what
// the scenario found wrong ("" when everything held), or nothing where mounting is not allowed.
std::optional<QString> onSmallDisk(const QString& mountPoint, const char* options,
                                   const std::function<void(Findings&)>& scenario) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return u"no pipe"_s;
    const QByteArray target = QFile::encodeName(mountPoint);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", target.constData(), "tmpfs", 0, options) != 0)
            ::_exit(77);
        Findings findings;
        try {
            scenario(findings);
        } catch (const std::exception& error) {
            findings.expect(false, u"unexpected error: "_s + QString::fromUtf8(error.what()));
        }
        const QByteArray report = findings.text.toUtf8();
        [[maybe_unused]] const ssize_t sent =
            ::write(pipeEnds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(pipeEnds[1]);
    QByteArray report;
    char buffer[4096];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, got);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        return std::nullopt;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return u"the child ended abnormally"_s;
    return QString::fromUtf8(report);
}

// Runs reelkeeper-tool in the current process's namespace; its exit status.
int runTool(const QStringList& args) {
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        QList<QByteArray> bytes{QByteArray(REELKEEPER_TOOL)};
        for (const QString& arg : args)
            bytes.append(arg.toLocal8Bit());
        std::vector<char*> argv;
        for (QByteArray& b : bytes)
            argv.push_back(b.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(126);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

} // namespace

// A full disk refuses the save whatever the size of the new text: a few hundred bytes stay in
// any buffer until the end, a few hundred kilobytes pass through every one. The old file stays
// byte for byte, no temporary file is left, and the message names the file and the reason.
TEST(SafeFile, AFullDiskRefusesEverySaveAndKeepsTheOldFile) {
    QTemporaryDir dir;
    const QString disk = dir.filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    // The tool reads a small source from outside the small disk.
    writeDataSetXml(setOfSize(300), dir.filePath(u"source.xml"_s));
    const qsizetype sizes[] = {300, 6000, 40000, 400000};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const auto found = onSmallDisk(disk, "size=128k", [&](Findings& check) {
            const QString file = disk + u"/films.dvd"_s;
            const QByteArray old = dataSetXmlBytes(setOfSize(200, u"old"_s));
            put(file, old);
            fillDisk(disk);
            const QStringList before = filesIn(disk);
            QString message;
            try {
                writeDataSetXml(setOfSize(size), file, Backup::KeepPrevious);
            } catch (const FileFormatError& error) {
                message = QString::fromUtf8(error.what());
            }
            check.expect(message.contains(u"No space left on the device"_s),
                         u"reason not told: "_s + message);
            check.expect(message.contains(file), u"file not named: "_s + message);
            check.expect(contents(file) == old, u"the old file changed"_s);
            check.expect(filesIn(disk) == before, u"files left: "_s + filesIn(disk).join(u' '));
            // The tool's writers: a catalog or report, a CSV and a PDF.
            const QString source = dir.filePath(u"source.xml"_s);
            const QString outputs[][2] = {{u"resave"_s, file},
                                          {u"csv"_s, disk + u"/films.csv"_s},
                                          {u"pdf"_s, disk + u"/films.pdf"_s}};
            for (const auto& [command, out] : outputs) {
                const int status = runTool({command, source, out});
                check.expect(status == 1, command + u" exited "_s + QString::number(status));
            }
            check.expect(contents(file) == old, u"the tool changed the old file"_s);
            check.expect(filesIn(disk) == before, u"tool left: "_s + filesIn(disk).join(u' '));
        });
        if (!found)
            GTEST_SKIP() << "no permission to mount a small file system here";
        EXPECT_EQ(*found, QString()) << found->toStdString();
    }
}

// Where the folder refuses new files but the file may be written, the file is written in place:
// room is reserved first, so a full disk leaves it whole, and a smaller text fits in the room
// it had.
TEST(SafeFile, InPlaceWritesReserveRoomFirst) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755); // the ordinary user passes through
    const QString disk = dir.filePath(u"disk"_s);
    ASSERT_TRUE(QDir().mkpath(disk));
    const auto found = onSmallDisk(disk, "size=128k", [&](Findings& check) {
        const QString locked = disk + u"/locked"_s;
        QDir().mkpath(locked);
        const QString file = locked + u"/films.dvd"_s;
        const QByteArray old = dataSetXmlBytes(setOfSize(30000, u"old"_s));
        put(file, old);
        ::chmod(QFile::encodeName(file).constData(), 0666);
        ::chmod(QFile::encodeName(locked).constData(), 0555);
        fillDisk(disk);
        // Root may make files anywhere: the rest runs as an ordinary user.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            check.expect(false, u"cannot become an ordinary user"_s);
            return;
        }
        QString message;
        try {
            writeDataSetXml(setOfSize(90000), file, Backup::KeepPrevious);
        } catch (const FileFormatError& error) {
            message = QString::fromUtf8(error.what());
        }
        check.expect(message.contains(u"No space left on the device"_s),
                     u"reason not told: "_s + message);
        check.expect(contents(file) == old, u"the old file changed"_s);

        const DataSet smaller = setOfSize(10000, u"new"_s);
        writeDataSetXml(smaller, file, Backup::KeepPrevious);
        check.expect(contents(file) == dataSetXmlBytes(smaller), u"the smaller text is wrong"_s);
        check.expect(filesIn(locked) == QStringList{u"films.dvd"_s},
                     u"files: "_s + filesIn(locked).join(u' '));
    });
    if (!found)
        GTEST_SKIP() << "no permission to mount a small file system here";
    EXPECT_EQ(*found, QString()) << found->toStdString();
}

// The file a save replaces is kept as NAME~, one generation; a link stays a link and the file
// keeps its permissions.
TEST(SafeFile, TheReplacedFileIsKeptAsABackup) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"films.dvd"_s);
    const DataSet first = setOfSize(100, u"first"_s);
    const DataSet second = setOfSize(100, u"second"_s);
    const DataSet third = setOfSize(100, u"third"_s);
    writeDataSetXml(first, file, Backup::KeepPrevious);
    EXPECT_FALSE(QFileInfo::exists(file + u'~'));
    ::chmod(QFile::encodeName(file).constData(), 0640);
    writeDataSetXml(second, file, Backup::KeepPrevious);
    EXPECT_EQ(contents(file + u'~'), dataSetXmlBytes(first));
    writeDataSetXml(third, file, Backup::KeepPrevious);
    EXPECT_EQ(contents(file), dataSetXmlBytes(third));
    EXPECT_EQ(contents(file + u'~'), dataSetXmlBytes(second));
    EXPECT_EQ(QFileInfo(file).permissions() & QFile::ReadOther, 0);
    EXPECT_TRUE(QFileInfo(file).permissions() & QFile::ReadGroup);

    const QString report = dir.filePath(u"report.xml"_s);
    writeDataSetXml(first, report);
    writeDataSetXml(second, report);
    EXPECT_FALSE(QFileInfo::exists(report + u'~'));

    const QString link = dir.filePath(u"link.dvd"_s);
    ASSERT_TRUE(QFile::link(file, link));
    writeDataSetXml(first, link, Backup::KeepPrevious);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(contents(file), dataSetXmlBytes(first));
    EXPECT_EQ(filesIn(dir.path()),
              (QStringList{u"films.dvd"_s, u"films.dvd~"_s, u"link.dvd"_s, u"report.xml"_s}));
}

// A write that failed before the commit leaves nothing behind, and the commit says so.
TEST(SafeFile, NothingIsCommittedAfterAFailedWrite) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"out.txt"_s);
    put(file, "old");
    {
        SafeFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        EXPECT_EQ(out.write("new"), 3);
        out.cancelWriting();
    }
    EXPECT_EQ(contents(file), "old");
    EXPECT_EQ(filesIn(dir.path()), QStringList{u"out.txt"_s});
    SafeFile folder(dir.path());
    EXPECT_FALSE(folder.open(QIODevice::WriteOnly));
    EXPECT_EQ(folder.failureReason(), u"it is a folder, not a file"_s);
}
