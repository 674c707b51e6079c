// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Opening a file the user named, for reading, without ever blocking on it.

#include <QFile>
#include <QString>

namespace catalog {

// Opens `path` into `file` for reading if it is a regular file. A pipe with no writer cannot
// hang the program and a device cannot be read without end: anything but a regular file is
// refused before a byte is read. Returns "" on success, else why the file cannot be read
// ("it is a pipe, not a file", or the system's reason); the caller names the file.
QString openRegularFile(QFile& file, const QString& path);

} // namespace catalog
