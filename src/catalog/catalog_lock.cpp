// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/catalog_lock.h"

#include "catalog/safe_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// How long a window waits to mark a catalog or take its mark off: a tool run holding the lock
// that long is changing the catalog, and the mark can do without.
constexpr std::chrono::milliseconds kMarkWait{2000};

QString thisHost() {
    return QSysInfo::machineHostName();
}

std::optional<LockHolder> parseHolder(const QByteArray& text) {
    const QList<QByteArray> lines = text.split('\n');
    if (lines.size() < 3)
        return std::nullopt;
    bool ok = false;
    const qint64 pid = lines[2].trimmed().toLongLong(&ok);
    if (!ok || pid <= 0)
        return std::nullopt;
    return LockHolder{QString::fromUtf8(lines[0]), QString::fromUtf8(lines[1]), pid};
}

bool isThisProcess(const LockHolder& holder) {
    return holder.host == thisHost() && holder.pid == ::getpid();
}

// Another machine's processes cannot be seen from here: its mark counts until it is taken off.
bool isAlive(const LockHolder& holder) {
    if (holder.host != thisHost())
        return true;
    return ::kill(pid_t(holder.pid), 0) == 0 || errno == EPERM;
}

QByteArray readFrom(int fd) {
    char buffer[4096];
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
    return got > 0 ? QByteArray(buffer, got) : QByteArray();
}

bool sameFile(int fd, const QByteArray& name) {
    struct stat held {};
    struct stat named {};
    return ::fstat(fd, &held) == 0 && ::stat(name.constData(), &named) == 0 &&
           held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

bool lockWithin(int fd, std::optional<std::chrono::milliseconds> wait) {
    if (!wait) {
        while (::flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR)
                return false;
        }
        return true;
    }
    const auto deadline = std::chrono::steady_clock::now() + *wait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return true;
        if (errno != EWOULDBLOCK && errno != EINTR)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

QString catalogTarget(const QString& path) {
    const QString target = writeTarget(path);
    return target.isEmpty() ? QFileInfo(path).absoluteFilePath() : target;
}

} // namespace

QString CatalogLock::lockFileFor(const QString& catalogPath) {
    const QFileInfo target(catalogTarget(catalogPath));
    return target.path() + u"/."_s + target.fileName() + u".reelkeeper-lock"_s;
}

CatalogLock::CatalogLock(const QString& catalogPath)
    : m_catalog(catalogTarget(catalogPath)), m_lockFile(lockFileFor(catalogPath)) {}

CatalogLock::~CatalogLock() {
    unlock();
}

bool CatalogLock::lock(std::optional<std::chrono::milliseconds> wait) {
    if (m_fd >= 0)
        return true;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray name = QFile::encodeName(m_lockFile);
        int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EACCES) // another user's lock file locks as well read-only
            fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        m_onCatalogItself = fd < 0;
        if (m_onCatalogItself) {
            // A folder that refuses new files is written in place, so the catalog's own file
            // stays the same one and can carry the lock.
            name = QFile::encodeName(m_catalog);
            fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        }
        if (fd < 0)
            return false;
        if (!lockWithin(fd, wait)) {
            ::close(fd);
            return false;
        }
        if (sameFile(fd, name)) {
            m_fd = fd;
            return true;
        }
        // Removed or replaced while this process waited: the lock is the file there now.
        ::close(fd);
    }
    return false;
}

void CatalogLock::markHeld(const QString& program) {
    if (m_fd < 0 || m_onCatalogItself)
        return;
    const QByteArray text =
        (program + u'\n' + thisHost() + u'\n' + QString::number(::getpid()) + u'\n').toUtf8();
    if (::ftruncate(m_fd, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::pwrite(m_fd, text.constData(), size_t(text.size()), 0);
    }
}

void CatalogLock::unlock(bool keepOwnMark) {
    if (m_fd < 0)
        return;
    if (!m_onCatalogItself) {
        const std::optional<LockHolder> holder = parseHolder(readFrom(m_fd));
        const bool live = holder && (isThisProcess(*holder) ? keepOwnMark : isAlive(*holder));
        // Removed while still locked: whoever waits for it finds it gone and makes a new one.
        if (!live)
            ::unlink(QFile::encodeName(m_lockFile).constData());
    }
    ::close(m_fd);
    m_fd = -1;
}

std::optional<LockHolder> CatalogLock::holderOf(const QString& catalogPath) {
    const QByteArray name = QFile::encodeName(lockFileFor(catalogPath));
    const int fd = ::open(name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    const std::optional<LockHolder> holder = parseHolder(readFrom(fd));
    ::close(fd);
    if (!holder || isThisProcess(*holder) || !isAlive(*holder))
        return std::nullopt;
    return holder;
}

void CatalogMark::set(const QString& catalogPath, const QString& program) {
    clear();
    CatalogLock lock(catalogPath);
    if (!lock.lock(kMarkWait))
        return;
    lock.markHeld(program);
    lock.unlock(true);
    m_path = catalogPath;
}

void CatalogMark::clear() {
    if (m_path.isEmpty())
        return;
    CatalogLock lock(m_path);
    if (lock.lock(kMarkWait))
        lock.unlock(false);
    m_path.clear();
}

} // namespace catalog
