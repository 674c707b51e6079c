// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// Writes all of `size` bytes, going on after a short write, so that a full disk shows as such
// rather than as a write that simply stopped.
bool writeAll(int fd, const char* data, qint64 size, off_t* offset = nullptr) {
    while (size > 0) {
        const ssize_t written =
            offset ? ::pwrite(fd, data, size_t(size), *offset) : ::write(fd, data, size_t(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            if (written == 0)
                errno = ENOSPC;
            return false;
        }
        data += written;
        size -= written;
        if (offset)
            *offset += written;
    }
    return true;
}

// Copies `from`, from its start, to the end of `to`; -1 with errno on failure.
qint64 copyAll(int from, int to, off_t toOffset = -1) {
    char buffer[1 << 16];
    qint64 total = 0;
    off_t fromOffset = 0;
    off_t at = toOffset;
    for (;;) {
        const ssize_t got = ::pread(from, buffer, sizeof buffer, fromOffset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            return total;
        if (!writeAll(to, buffer, got, toOffset >= 0 ? &at : nullptr))
            return -1;
        fromOffset += got;
        total += got;
    }
}

int closeChecked(int& fd) {
    const int result = fd >= 0 ? ::close(fd) : 0;
    fd = -1;
    return result;
}

// A file of no name, for gathering text before it goes anywhere.
int anonymousFile() {
    const QByteArray folder = QFile::encodeName(QDir::tempPath());
    int fd = ::open(folder.constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
        return fd;
    QByteArray name = folder + "/reelkeeper-XXXXXX";
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0)
        ::unlink(name.constData());
    return fd;
}

void syncFolder(const QByteArray& file) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).path());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// The name pattern of temporary files: hidden, beside the file, and never a name the user
// would give a file of their own.
constexpr QStringView kTemporaryMark = u".reelkeeper-";
constexpr QStringView kTemporarySuffix = u".tmp";
constexpr int kTemporaryRandomLength = 8;

QByteArray temporaryName(const QByteArray& folder, const QByteArray& base) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    QByteArray random;
    for (int i = 0; i < kTemporaryRandomLength; ++i)
        random += digits[QRandomGenerator::global()->bounded(36)];
    return folder + "/." + base + kTemporaryMark.toUtf8() + random + kTemporarySuffix.toUtf8();
}

// A new temporary file beside `target`, read-write and locked for as long as it is open, so
// that a clean-up never takes it for the leftover of a killed save. -1 with errno on failure.
int createTemporary(const QByteArray& target, QByteArray& name) {
    const QFileInfo info(QFile::decodeName(target));
    const QByteArray folder = QFile::encodeName(info.path());
    const QByteArray base = QFile::encodeName(info.fileName());
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = temporaryName(folder, base);
        // New files get the usual permissions less the umask; a replaced file keeps its own.
        const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST)
            break;
    }
    const int error = errno;
    name.clear();
    errno = error;
    return -1;
}

FileIdentity identityOf(const struct stat& info) {
    FileIdentity identity;
    identity.exists = true;
    identity.device = info.st_dev;
    identity.inode = info.st_ino;
    identity.size = info.st_size;
    identity.modifiedSeconds = info.st_mtim.tv_sec;
    identity.modifiedNanoseconds = info.st_mtim.tv_nsec;
    return identity;
}

FileIdentity identityOf(int fd) {
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? identityOf(info) : FileIdentity();
}

// A file the user marked read-only stays as it is, also for root, who may write anything.
bool readOnly(const QByteArray& file, const struct stat& info) {
    return (info.st_mode & 0222) == 0 || ::access(file.constData(), W_OK) != 0;
}

// In a sticky folder only the owner of a file or of the folder may replace the file's name.
bool renameRefused(const QByteArray& file, const struct stat& info) {
    const QByteArray folder = QFile::encodeName(QFileInfo(QFile::decodeName(file)).path());
    struct stat dir {};
    if (::stat(folder.constData(), &dir) != 0 || !(dir.st_mode & S_ISVTX))
        return false;
    const uid_t me = ::geteuid();
    return me != 0 && info.st_uid != me && dir.st_uid != me;
}

// Copies the whole of `from` into the new file `fd` and syncs it; false with errno.
bool copyInto(int from, int fd, const struct stat& owner) {
    if (copyAll(from, fd) < 0 || ::fdatasync(fd) != 0)
        return false;
    [[maybe_unused]] const int chowned = ::fchown(fd, owner.st_uid, owner.st_gid);
    ::fchmod(fd, owner.st_mode & 07777);
    return true;
}

// Copies the file `target` to `backup` as it is now; 0, or the error that prevented it. A new
// copy takes the place of the old one at once where the folder allows new files; elsewhere
// the old copy is overwritten, if it may be.
int copyToBackup(int target, const QByteArray& targetName, const QByteArray& backup) {
    struct stat old {};
    if (::fstat(target, &old) != 0)
        return errno;
    QByteArray temporary;
    int fd = createTemporary(targetName, temporary);
    if (fd >= 0) {
        const bool copied =
            copyInto(target, fd, old) && ::rename(temporary.constData(), backup.constData()) == 0;
        const int error = copied ? 0 : errno;
        closeChecked(fd);
        if (copied)
            return 0;
        ::unlink(temporary.constData());
        if (error != EPERM && error != EACCES)
            return error;
    } else if (errno != EPERM && errno != EACCES && errno != EROFS) {
        return errno;
    }
    // Writing into a second name of the catalog itself would overwrite the catalog.
    struct stat existing {};
    if (::lstat(backup.constData(), &existing) == 0 && existing.st_dev == old.st_dev &&
        existing.st_ino == old.st_ino)
        return EEXIST;
    fd = ::open(backup.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC,
                old.st_mode & 07777);
    if (fd < 0)
        return errno;
    const bool copied = copyInto(target, fd, old);
    const int error = copied ? 0 : errno;
    if (closeChecked(fd) != 0 || !copied) {
        // Half a copy is no backup; removed rather than left as if it were the old file.
        ::unlink(backup.constData());
        return error != 0 ? error : EIO;
    }
    return 0;
}

} // namespace

FileIdentity FileIdentity::of(const QString& path) {
    struct stat info {};
    const QByteArray name = QFile::encodeName(path);
    return ::stat(name.constData(), &info) == 0 ? identityOf(info) : FileIdentity();
}

QString writeTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QByteArray name = QFile::encodeName(current);
        struct stat info {};
        if (::lstat(name.constData(), &info) != 0 || !S_ISLNK(info.st_mode))
            return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(name.constData(), buffer, sizeof buffer);
        if (length <= 0 || length == ssize_t(sizeof buffer))
            return current;
        const QString to = QFile::decodeName(QByteArray(buffer, length));
        current = to.startsWith(u'/') ? to : QFileInfo(current).path() + u'/' + to;
    }
    return QString();
}

void removeLeftoverTemporaries(const QString& path) {
    const QString target = writeTarget(path);
    if (target.isEmpty())
        return;
    const QFileInfo info(target);
    const QRegularExpression pattern(u"^\\."_s + QRegularExpression::escape(info.fileName()) +
                                     QRegularExpression::escape(kTemporaryMark) + u"[0-9a-z]{"_s +
                                     QString::number(kTemporaryRandomLength) + u"}"_s +
                                     QRegularExpression::escape(kTemporarySuffix) + u'$');
    const QDir folder(info.path());
    const QStringList names =
        folder.entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QString& entry : names) {
        if (!pattern.match(entry).hasMatch())
            continue;
        const QByteArray name = QFile::encodeName(folder.filePath(entry));
        int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        // A save under way holds its file locked; a killed one held it until it died.
        struct stat held {};
        struct stat named {};
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            S_ISREG(held.st_mode) && ::lstat(name.constData(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino)
            ::unlink(name.constData());
        closeChecked(fd);
    }
}

SafeFile::SafeFile(const QString& path, Backup backup) : m_path(path), m_backup(backup) {}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::fail(int error) {
    if (m_error == 0) {
        m_error = error != 0 ? error : EIO;
        m_refusal = WriteRefusal::Other;
        m_reason = writeFailureReason(error, QString());
    }
    return false;
}

bool SafeFile::refuse(WriteRefusal why, const QString& reason) {
    if (m_error == 0) {
        m_error = EPERM;
        m_refusal = why;
        m_reason = reason;
    }
    return false;
}

bool SafeFile::stillAsExpected() {
    if (!m_expected)
        return true;
    // A file removed since holds nothing that the write could lose.
    const FileIdentity now = FileIdentity::of(QFile::decodeName(m_target));
    if (now == *m_expected || !now.exists)
        return true;
    m_found = now;
    return refuse(WriteRefusal::Changed,
                  u"the file has been changed by another program since it was read"_s);
}

bool SafeFile::open(OpenMode mode) {
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    m_error = 0;
    m_refusal = WriteRefusal::None;
    m_reason.clear();
    m_backupProblem.clear();
    m_found = m_written = FileIdentity();
    m_inPlace = false;
    const QString target = writeTarget(m_path);
    if (target.isEmpty())
        return fail(ELOOP);
    m_target = QFile::encodeName(target);
    struct stat old {};
    m_targetExisted = ::stat(m_target.constData(), &old) == 0;
    if (m_targetExisted && !S_ISREG(old.st_mode))
        return refuse(WriteRefusal::Other, S_ISDIR(old.st_mode) ? u"it is a folder, not a file"_s
                                                                : u"it is not a regular file"_s);
    if (m_targetExisted && readOnly(m_target, old))
        return refuse(WriteRefusal::ReadOnly, u"the file is read-only"_s);
    if (!stillAsExpected())
        return false;
    m_targetMode = m_targetExisted ? (old.st_mode & 07777) : 0;
    m_targetOwner = old.st_uid;
    m_targetGroup = old.st_gid;
    removeLeftoverTemporaries(target);
    if (!openTemporary())
        return false;
    return QIODevice::open(mode | Unbuffered);
}

// The text is gathered beside the file; a file with other names, or one whose name this user
// may not replace, is then overwritten in place rather than renamed over.
bool SafeFile::openTemporary() {
    struct stat old {};
    const bool existed = m_targetExisted && ::stat(m_target.constData(), &old) == 0;
    m_fd = createTemporary(m_target, m_temporary);
    if (m_fd < 0) {
        const int error = errno;
        // Some folders refuse new files although their files may be written: write in place.
        const bool folderRefuses = error == EACCES || error == EPERM || error == EROFS;
        if (!folderRefuses || !existed || ::access(m_target.constData(), W_OK) != 0)
            return fail(error);
        m_inPlace = true;
        m_fd = anonymousFile();
        return m_fd >= 0 || fail(errno);
    }
    m_inPlace = existed && (old.st_nlink > 1 || renameRefused(m_target, old));
    if (existed && !m_inPlace) {
        // Where the system allows it; a user may not give a file away.
        [[maybe_unused]] const int chowned = ::fchown(m_fd, m_targetOwner, m_targetGroup);
        ::fchmod(m_fd, m_targetMode);
    }
    return true;
}

qint64 SafeFile::writeData(const char* data, qint64 size) {
    if (m_error != 0 || m_fd < 0)
        return -1;
    if (!writeAll(m_fd, data, size)) {
        fail(errno);
        setErrorString(m_reason);
        return -1;
    }
    return size;
}

bool SafeFile::commit() {
    if (!isOpen())
        return false;
    QIODevice::close();
    const bool ok = m_error == 0 && (m_inPlace ? commitInPlace() : commitByRename());
    discard();
    return ok;
}

bool SafeFile::commitByRename() {
    // The flush is where a delayed write error shows, on network file systems especially.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL)
        return fail(errno);
    if (!stillAsExpected())
        return false;
    const FileIdentity written = identityOf(m_fd);
    const QByteArray backup = m_target + '~';
    enum { NoBackup, Linked, MovedAside } kept = NoBackup;
    if (m_targetExisted && m_backup == Backup::KeepPrevious) {
        // A second name for the old file costs nothing; where links cannot be made, the old
        // file is moved aside instead.
        ::unlink(backup.constData());
        if (::link(m_target.constData(), backup.constData()) == 0)
            kept = Linked;
        else if (::rename(m_target.constData(), backup.constData()) == 0)
            kept = MovedAside;
        else
            m_backupProblem = writeFailureReason(errno, QString());
    }
    // The temporary file stays open, and so locked, until its name is the file's.
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        if (kept == MovedAside)
            ::rename(backup.constData(), m_target.constData());
        else if (kept == Linked)
            ::unlink(backup.constData());
        const bool nameRefused = error == EPERM || error == EACCES;
        if (nameRefused && m_targetExisted && ::access(m_target.constData(), W_OK) == 0) {
            m_backupProblem.clear();
            m_inPlace = true;
            return commitInPlace();
        }
        return fail(error);
    }
    m_temporary.clear();
    m_written = written;
    syncFolder(m_target);
    return true;
}

bool SafeFile::commitInPlace() {
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    if (size < 0)
        return fail(errno);
    if (!stillAsExpected())
        return false;
    int target = ::open(m_target.constData(), O_RDWR | O_CLOEXEC);
    if (target < 0)
        return fail(errno);
    // The backup is taken while the file is still the old one: the room reserved below grows it.
    if (m_backup == Backup::KeepPrevious)
        keepBackupCopy(target);
    // Room first: without it, the old text is never touched.
    if (size > 0) {
        const int reserved = ::posix_fallocate(target, 0, size);
        if (reserved != 0) {
            closeChecked(target);
            return fail(reserved);
        }
    }
    const bool written = copyAll(m_fd, target, 0) == size && ::ftruncate(target, size) == 0 &&
                         ::fdatasync(target) == 0;
    const int error = errno;
    if (written)
        m_written = identityOf(target);
    if (closeChecked(target) != 0 || !written)
        return fail(written ? errno : error);
    return true;
}

// No rename is possible here, so the backup is a copy.
void SafeFile::keepBackupCopy(int target) {
    if (const int error = copyToBackup(target, m_target, m_target + '~'); error != 0)
        m_backupProblem = error == EEXIST
                              ? u"the backup's name is another name of the file itself"_s
                              : writeFailureReason(error, QString());
}

void SafeFile::cancelWriting() {
    if (isOpen())
        QIODevice::close();
    discard();
}

void SafeFile::discard() {
    closeChecked(m_fd);
    if (!m_temporary.isEmpty()) {
        ::unlink(m_temporary.constData());
        m_temporary.clear();
    }
}

std::optional<QString> writeWholeFile(const QString& path, QByteArrayView bytes) {
    SafeFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes.data(), bytes.size()) == bytes.size() &&
        file.commit())
        return std::nullopt;
    return file.failureReason();
}

QString writeFailureReason(int error, const QString& otherwise) {
    if (error == ENOSPC || error == EDQUOT)
        return u"No space left on the device"_s;
    if (!otherwise.isEmpty() && otherwise != u"Unknown error")
        return otherwise;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : otherwise;
}

} // namespace catalog
