// SPDX-License-Identifier: GPL-3.0-or-later
#include "catalog/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

using namespace Qt::StringLiterals;

namespace catalog {

namespace {

// Names the kind of a file that is not regular; every type other than a folder, pipe or socket is
// called a device.
QString notAFile(mode_t mode) {
    const QString what = S_ISDIR(mode)    ? u"it is a folder"_s
                         : S_ISFIFO(mode) ? u"it is a pipe"_s
                         : S_ISSOCK(mode) ? u"it is a socket"_s
                                          : u"it is a device"_s;
    return what + u", not a file"_s;
}

} // namespace

QString openRegularFile(QFile& file, const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK keeps opening a pipe with no writer from waiting; O_CLOEXEC keeps the descriptor
    // out of started programs.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        // A socket cannot be opened at all; say what it is rather than the system's word.
        const int error = errno;
        // errno is saved first because stat may overwrite it.
        if (::stat(name.constData(), &info) == 0 && !S_ISREG(info.st_mode))
            return notAFile(info.st_mode);
        return QString::fromLocal8Bit(std::strerror(error));
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return notAFile(info.st_mode);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // Reads block again by now; AutoCloseHandle makes `file` close fd when it closes.
    if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return file.errorString();
    }
    // The empty string means success.
    return QString();
}

} // namespace catalog
