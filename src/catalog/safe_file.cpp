// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/safe_file.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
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

} // namespace

SafeFile::SafeFile(const QString& path, Backup backup) : m_path(path), m_backup(backup) {}

SafeFile::~SafeFile() {
    discard();
}

bool SafeFile::fail(int error) {
    if (m_error == 0) {
        m_error = error;
        m_reason = writeFailureReason(error, QString());
    }
    return false;
}

bool SafeFile::open(OpenMode mode) {
    if (isOpen() || (mode & ReadOnly) || !(mode & WriteOnly))
        return false;
    m_error = 0;
    m_reason.clear();
    m_inPlace = false;
    // A link is followed, so that the link stays a link and its target gets the new text.
    const QFileInfo info(m_path);
    const QString target = info.isSymLink() && !info.canonicalFilePath().isEmpty()
                               ? info.canonicalFilePath()
                               : info.absoluteFilePath();
    m_target = QFile::encodeName(target);
    struct stat old {};
    m_targetExisted = ::stat(m_target.constData(), &old) == 0;
    if (m_targetExisted && !S_ISREG(old.st_mode)) {
        m_reason =
            S_ISDIR(old.st_mode) ? u"it is a folder, not a file"_s : u"it is not a regular file"_s;
        m_error = EISDIR;
        return false;
    }
    m_targetMode = m_targetExisted ? (old.st_mode & 07777) : 0;

    const QByteArray folder = QFile::encodeName(QFileInfo(target).path());
    const QByteArray base = QFile::encodeName(QFileInfo(target).fileName());
    int error = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        m_temporary = folder + "/." + base + '.' +
                      QByteArray::number(QRandomGenerator::global()->generate(), 36) + ".tmp";
        // New files get the usual permissions less the umask; a replaced file keeps its own.
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_fd >= 0 || errno != EEXIST)
            break;
    }
    if (m_fd < 0) {
        error = errno;
        m_temporary.clear();
        // Some folders refuse new files although their files may be written: write in place.
        const bool folderRefuses = error == EACCES || error == EPERM;
        if (!folderRefuses || !m_targetExisted || ::access(m_target.constData(), W_OK) != 0)
            return fail(error);
        m_inPlace = true;
        m_fd = anonymousFile();
        if (m_fd < 0)
            return fail(errno);
    } else if (m_targetExisted) {
        ::fchmod(m_fd, m_targetMode);
    }
    return QIODevice::open(mode | Unbuffered);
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
    if (closeChecked(m_fd) != 0)
        return fail(errno);
    const QByteArray backup = m_target + '~';
    bool movedAside = false;
    if (m_targetExisted && m_backup == Backup::KeepPrevious) {
        // A second name for the old file costs nothing; where links cannot be made, the old
        // file is moved aside instead. Without either, the save goes on without a backup.
        ::unlink(backup.constData());
        if (::link(m_target.constData(), backup.constData()) != 0)
            movedAside = ::rename(m_target.constData(), backup.constData()) == 0;
    }
    if (::rename(m_temporary.constData(), m_target.constData()) != 0) {
        const int error = errno;
        if (movedAside)
            ::rename(backup.constData(), m_target.constData());
        return fail(error);
    }
    m_temporary.clear();
    syncFolder(m_target);
    return true;
}

bool SafeFile::commitInPlace() {
    const off_t size = ::lseek(m_fd, 0, SEEK_END);
    if (size < 0)
        return fail(errno);
    int target = ::open(m_target.constData(), O_RDWR | O_CLOEXEC);
    if (target < 0)
        return fail(errno);
    // Room first: without it, the old text is never touched.
    if (size > 0) {
        const int reserved = ::posix_fallocate(target, 0, size);
        if (reserved != 0) {
            closeChecked(target);
            return fail(reserved);
        }
    }
    if (m_backup == Backup::KeepPrevious) {
        // No rename is possible here, so the backup is a copy; a copy that cannot be
        // completed is removed rather than left as if it were the old file.
        const QByteArray backup = m_target + '~';
        int copy = ::open(backup.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                          m_targetMode ? m_targetMode : 0666);
        if (copy >= 0) {
            const bool copied = copyAll(target, copy) >= 0 && ::fdatasync(copy) == 0;
            if (closeChecked(copy) != 0 || !copied)
                ::unlink(backup.constData());
        }
    }
    const bool written = copyAll(m_fd, target, 0) == size && ::ftruncate(target, size) == 0 &&
                         ::fdatasync(target) == 0;
    const int error = errno;
    if (closeChecked(target) != 0 || !written)
        return fail(written ? errno : error);
    return true;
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

QString writeFailureReason(int error, const QString& otherwise) {
    if (error == ENOSPC || error == EDQUOT)
        return u"No space left on the device"_s;
    if (!otherwise.isEmpty() && otherwise != u"Unknown error")
        return otherwise;
    return error != 0 ? QString::fromLocal8Bit(std::strerror(error)) : otherwise;
}

} // namespace catalog
