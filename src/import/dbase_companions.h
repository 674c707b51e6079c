// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Finding a table and the files beside it by name, in any case.

#include "import/dbase_table.h"

#include <QFile>
#include <QString>

#include <memory>

namespace dbase {

// The regular file at `path`, open for reading. Throws TableError naming it when it cannot be
// opened or is a folder, pipe, device or socket.
std::unique_ptr<QFile> openRegularFile(const QString& path);

// The memo file and the .cpg file beside the table at `tablePath`, read whole where they
// exist; the memo's name is where it would be when it does not.
Companions companionsOf(const QString& tablePath);

} // namespace dbase
