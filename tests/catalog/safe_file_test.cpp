// SPDX-License-Identifier: GPL-3.0-or-later
// Saving never takes a failed write for a success and never damages the file it replaces: on a
// real full disk, with files below and above every buffer's size, and in a folder that refuses
// new files. A save keeps the file as the user set it up, never replaces a file changed since
// it was read, and leaves no temporary files behind, even when killed.

#include "catalog/catalog_file.h"
#include "catalog/catalog_lock.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "catalog/safe_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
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

// Runs `scenario` in a child process once `prepare` has set it up. Returns what the scenario
// found wrong ("" when everything held), or nothing where `prepare` is not allowed here.
std::optional<QString> inChild(const std::function<bool()>& prepare,
                               const std::function<void(Findings&)>& scenario) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return u"no pipe"_s;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        if (!prepare())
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

// Runs `scenario` in a child process that mounts a small file system (tmpfs `options`) at
// `mountPoint` in a mount namespace of its own, so that a disk can really be full.
std::optional<QString> onSmallDisk(const QString& mountPoint, const char* options,
                                   const std::function<void(Findings&)>& scenario) {
    const QByteArray target = QFile::encodeName(mountPoint);
    return inChild(
        [&] {
            return ::unshare(CLONE_NEWNS) == 0 &&
                   ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                   ::mount("tmpfs", target.constData(), "tmpfs", 0, options) == 0;
        },
        scenario);
}

// The user nobody, whom permissions bind as they bind a user at a desktop; root passes them.
constexpr uid_t kNobody = 65534;

std::optional<QString> asOrdinaryUser(const std::function<void(Findings&)>& scenario) {
    return inChild([] { return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0; }, scenario);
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
            // A whole file of the same size, as the web page and a chart's picture are written.
            const std::optional<QString> failure =
                writeWholeFile(disk + u"/shelf.html"_s, QByteArray(size, 'x'));
            check.expect(failure && failure->contains(u"No space left on the device"_s),
                         u"whole file: "_s + failure.value_or(u"written"_s));
            check.expect(filesIn(disk) == before,
                         u"whole file left: "_s + filesIn(disk).join(u' '));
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

namespace {

struct stat statOf(const QString& path) {
    struct stat info {};
    ::lstat(QFile::encodeName(path).constData(), &info);
    return info;
}

// A folder below `dir` that the ordinary user owns, with `dir` opened for passing through.
QString folderOfNobody(const QTemporaryDir& dir, const QString& name, mode_t mode = 0755) {
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString folder = dir.filePath(name);
    QDir().mkpath(folder);
    const QByteArray bytes = QFile::encodeName(folder);
    [[maybe_unused]] const int chowned = ::chown(bytes.constData(), kNobody, kNobody);
    ::chmod(bytes.constData(), mode);
    return folder;
}

} // namespace

// A save keeps the file as the user set it up: a read-only file is refused, whoever saves; the
// other names of a hard-linked file and a link, dangling or not, still lead to the new text;
// the owner and the permissions stay.
TEST(SafeFile, ASaveKeepsTheFileAsTheUserSetItUp) {
    QTemporaryDir dir;
    const QString home = folderOfNobody(dir, u"home"_s);
    const QByteArray old = dataSetXmlBytes(setOfSize(300, u"old"_s));
    const DataSet bigger = setOfSize(3000, u"new"_s);
    const auto found = asOrdinaryUser([&](Findings& check) {
        const QString readOnly = home + u"/read-only.dvd"_s;
        put(readOnly, old);
        ::chmod(QFile::encodeName(readOnly).constData(), 0444);
        SafeFile refused(readOnly, Backup::KeepPrevious);
        check.expect(!refused.open(QIODevice::WriteOnly) &&
                         refused.refusal() == WriteRefusal::ReadOnly &&
                         refused.failureReason() == u"the file is read-only"_s,
                     u"a read-only file was not refused: "_s + refused.failureReason());
        check.expect(contents(readOnly) == old, u"the read-only file changed"_s);

        const QString linked = home + u"/films.dvd"_s;
        const QString otherName = home + u"/shared.dvd"_s;
        put(linked, old);
        ::link(QFile::encodeName(linked).constData(), QFile::encodeName(otherName).constData());
        const ino_t inode = statOf(linked).st_ino;
        writeDataSetXml(bigger, linked, Backup::KeepPrevious);
        check.expect(contents(linked) == dataSetXmlBytes(bigger) &&
                         contents(otherName) == dataSetXmlBytes(bigger),
                     u"a name of the hard-linked file lost the new text"_s);
        check.expect(statOf(linked).st_ino == inode && statOf(linked).st_nlink == 2,
                     u"the hard link was broken"_s);
        check.expect(contents(linked + u'~') == old, u"the backup is not the old file"_s);

        const QString dangling = home + u"/link.dvd"_s;
        ::symlink("elsewhere.dvd", QFile::encodeName(dangling).constData());
        writeDataSetXml(bigger, dangling, Backup::KeepPrevious);
        check.expect(S_ISLNK(statOf(dangling).st_mode), u"the dangling link was replaced"_s);
        check.expect(contents(home + u"/elsewhere.dvd"_s) == dataSetXmlBytes(bigger),
                     u"the link's target was not written"_s);
    });
    if (!found)
        GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(*found, QString()) << found->toStdString();

    // Root may write anything; a file marked read-only stays so all the same, and a file root
    // saves for another user stays that user's, with its permissions.
    const QString readOnly = home + u"/read-only.dvd"_s;
    EXPECT_THROW(writeDataSetXml(bigger, readOnly), FileFormatError);
    EXPECT_EQ(contents(readOnly), old);
    const QString theirs = home + u"/theirs.dvd"_s;
    put(theirs, old);
    ASSERT_EQ(::chown(QFile::encodeName(theirs).constData(), kNobody, kNobody), 0);
    ::chmod(QFile::encodeName(theirs).constData(), 0640);
    writeDataSetXml(bigger, theirs, Backup::KeepPrevious);
    EXPECT_EQ(contents(theirs), dataSetXmlBytes(bigger));
    EXPECT_EQ(statOf(theirs).st_uid, kNobody);
    EXPECT_EQ(statOf(theirs).st_gid, kNobody);
    EXPECT_EQ(statOf(theirs).st_mode & 07777, 0640u);
}

// In a sticky folder (as /tmp is) only a file's owner may replace it by a rename; another user
// who may write the file writes it in place, and its owner stays.
TEST(SafeFile, AnotherUsersWritableFileInAStickyFolderIsSavedInPlace) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString shared = dir.filePath(u"shared"_s);
    ASSERT_TRUE(QDir().mkpath(shared));
    ::chmod(QFile::encodeName(shared).constData(), 01777);
    const QString file = shared + u"/films.dvd"_s;
    const QByteArray old = dataSetXmlBytes(setOfSize(300, u"old"_s));
    put(file, old);
    ::chmod(QFile::encodeName(file).constData(), 0666);
    const DataSet bigger = setOfSize(3000, u"new"_s);
    const auto found = asOrdinaryUser([&](Findings& check) {
        SafeFile out(file, Backup::KeepPrevious);
        writeDataSetXml(bigger, out);
        check.expect(out.wroteInPlace(), u"not written in place"_s);
        check.expect(contents(file) == dataSetXmlBytes(bigger), u"the new text is wrong"_s);
        check.expect(contents(file + u'~') == old, u"the backup is not the old file"_s);
    });
    if (!found)
        GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(*found, QString()) << found->toStdString();
    EXPECT_EQ(statOf(file).st_uid, 0u);
}

// Where the folder refuses new files, the backup is a copy of the file as it was before room
// for the new text was reserved; where no copy can be made, the save goes on and says why.
TEST(SafeFile, AnInPlaceBackupIsTheExactOldFileOrItsAbsenceIsTold) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString locked = dir.filePath(u"locked"_s);
    ASSERT_TRUE(QDir().mkpath(locked));
    const QByteArray old = dataSetXmlBytes(setOfSize(300, u"old"_s));
    const DataSet bigger = setOfSize(30000, u"new"_s);
    const QString withBackup = locked + u"/films.dvd"_s;
    const QString without = locked + u"/other.dvd"_s;
    for (const QString& file : {withBackup, QString(withBackup + u'~'), without}) {
        put(file, old + "junk");
        ::chmod(QFile::encodeName(file).constData(), 0666);
    }
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    put(withBackup, old);
    put(without, old);
    const auto found = asOrdinaryUser([&](Findings& check) {
        SafeFile kept(withBackup, Backup::KeepPrevious);
        writeDataSetXml(bigger, kept);
        check.expect(kept.wroteInPlace() && kept.backupProblem().isEmpty(),
                     u"backup not kept: "_s + kept.backupProblem());
        check.expect(contents(withBackup + u'~') == old, u"the backup is not the old file"_s);
        check.expect(contents(withBackup) == dataSetXmlBytes(bigger), u"the new text is wrong"_s);

        SafeFile unkept(without, Backup::KeepPrevious);
        writeDataSetXml(bigger, unkept);
        check.expect(unkept.backupProblem() == u"Permission denied"_s,
                     u"no reason for the missing backup: "_s + unkept.backupProblem());
        check.expect(contents(without) == dataSetXmlBytes(bigger), u"the save did not go on"_s);
    });
    if (!found)
        GTEST_SKIP() << "cannot become an ordinary user here";
    EXPECT_EQ(*found, QString()) << found->toStdString();
}

// A file changed by another program after it was read is not replaced, however it was changed;
// the write says what it found there, and the other program's text stays. A file removed
// meanwhile holds nothing to lose and is written again.
TEST(SafeFile, AFileChangedSinceItWasReadIsNotReplaced) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"films.dvd"_s);
    const DataSet mine = setOfSize(100, u"mine"_s);
    const DataSet theirs = setOfSize(200, u"theirs"_s);
    const struct {
        const char* how;
        std::function<void()> change;
    } changes[] = {
        {"replaced",
         [&] {
             writeDataSetXml(theirs, file);
         }},
        {"appended to in place",
         [&] {
             QFile open(file);
             ASSERT_TRUE(open.open(QIODevice::Append));
             open.write("<!-- theirs -->");
         }},
    };
    for (const auto& change : changes) {
        SCOPED_TRACE(change.how);
        writeDataSetXml(setOfSize(100, u"old"_s), file);
        const FileIdentity read = FileIdentity::of(file);
        SafeFile out(file, Backup::KeepPrevious);
        out.expectIdentity(read);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        change.change();
        const QByteArray changed = contents(file);
        const QByteArray text = dataSetXmlBytes(mine);
        EXPECT_EQ(out.write(text), text.size());
        EXPECT_FALSE(out.commit());
        EXPECT_EQ(out.refusal(), WriteRefusal::Changed);
        EXPECT_EQ(out.foundIdentity(), FileIdentity::of(file));
        EXPECT_EQ(contents(file), changed);
        // Told to overwrite what it found, it does.
        SafeFile overwrite(file);
        overwrite.expectIdentity(FileIdentity::of(file));
        writeDataSetXml(mine, overwrite);
        EXPECT_EQ(contents(file), text);
        EXPECT_EQ(overwrite.writtenIdentity(), FileIdentity::of(file));
    }
    const FileIdentity read = FileIdentity::of(file);
    ASSERT_TRUE(QFile::remove(file));
    SafeFile again(file);
    again.expectIdentity(read);
    writeDataSetXml(mine, again);
    EXPECT_EQ(contents(file), dataSetXmlBytes(mine));
}

// A save killed outright leaves its temporary file; the next save or open of that file removes
// it, but never a temporary file that a running save holds, nor any other file.
TEST(SafeFile, LeftoversOfAKilledSaveAreRemovedAndNothingElse) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"films.dvd"_s);
    writeDataSetXml(newCatalog(), file);
    const QStringList untouched = {
        u".films.dvd.notes.tmp"_s, u".other.dvd.reelkeeper-abcdefgh.tmp"_s,
        u".films.dvd.reelkeeper-abcdefgh.tmp.keep"_s, u"films.dvd.tmp"_s};
    for (const QString& name : untouched)
        put(dir.filePath(name), "keep me");
    const auto saveInChild = [&](int holdUntilRead) {
        const pid_t child = ::fork();
        if (child == 0) {
            SafeFile out(file, Backup::KeepPrevious);
            out.open(QIODevice::WriteOnly);
            out.write(QByteArray(1 << 20, 'x'));
            char go;
            if (holdUntilRead >= 0 && ::read(holdUntilRead, &go, 1) == 1)
                ::_exit(out.commit() ? 0 : 1);
            ::raise(SIGKILL);
        }
        return child;
    };
    const auto temporaries = [&] {
        return filesIn(dir.path()).size() - untouched.size() - 1;
    };
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const pid_t running = saveInChild(go[0]);
    while (temporaries() < 1)
        ::usleep(1000);
    int status = 0;
    ::waitpid(saveInChild(-1), &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    const QStringList withRunning = filesIn(dir.path());
    ASSERT_EQ(temporaries(), 2) << withRunning.join(u' ').toStdString();

    const OpenedCatalog opened = openCatalogFile(file);
    EXPECT_EQ(opened.identity, FileIdentity::of(file));
    QStringList left = filesIn(dir.path());
    EXPECT_EQ(left.size(), withRunning.size() - 1) << left.join(u' ').toStdString();
    for (const QString& name : untouched)
        EXPECT_TRUE(left.contains(name)) << name.toStdString();

    ASSERT_EQ(::write(go[1], "g", 1), 1);
    ::waitpid(running, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(contents(file), QByteArray(1 << 20, 'x'));
    EXPECT_EQ(filesIn(dir.path()).size(), untouched.size() + 2); // the file and its backup
}

// Two processes changing one catalog take turns; the lock file names the one that has it, and
// a name whose process is gone counts for nothing.
TEST(CatalogLock, ProcessesTakeTurnsAndAGoneHolderIsStale) {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"films.dvd"_s);
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        CatalogLock lock(file);
        lock.lock();
        lock.markHeld(u"reelkeeper-tool"_s);
        [[maybe_unused]] const ssize_t told = ::write(ready[1], "r", 1);
        char wait;
        [[maybe_unused]] const ssize_t got = ::read(done[0], &wait, 1);
        ::raise(SIGKILL); // gone without taking its mark off
    }
    char signal;
    ASSERT_EQ(::read(ready[0], &signal, 1), 1);
    const std::optional<LockHolder> holder = CatalogLock::holderOf(file);
    ASSERT_TRUE(holder.has_value());
    EXPECT_EQ(holder->program, u"reelkeeper-tool"_s);
    EXPECT_EQ(holder->pid, child);
    CatalogLock mine(file);
    EXPECT_FALSE(mine.lock(std::chrono::milliseconds(100)));

    ASSERT_EQ(::write(done[1], "d", 1), 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_FALSE(CatalogLock::holderOf(file).has_value());
    EXPECT_TRUE(mine.lock(std::chrono::milliseconds(1000)));
    mine.unlock(false);
    EXPECT_FALSE(QFileInfo::exists(CatalogLock::lockFileFor(file)));
}
