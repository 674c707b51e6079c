// SPDX-License-Identifier: GPL-3.0-or-later
#include "test_support.h"

#include <QFile>
#include <QLocale>

namespace test_support {

const catalog::CultureCollation& collation() {
    // This is a function-local static, built on the first call; every later caller in the run gets
    // the same object.
    static const catalog::CultureCollation c(QLocale(QStringLiteral("en_US")));
    return c;
}

QStringList columnTexts(const catalog::DataTable& table, qsizetype column) {
    QStringList texts;
    for (const catalog::DataRow& row : table.rows())
        texts.append(row.text(column));
    return texts;
}

// The result is true only when the file opens for writing and all bytes are written, so a short
// write counts as failure.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace test_support
