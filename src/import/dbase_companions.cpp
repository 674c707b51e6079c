// SPDX-License-Identifier: GPL-3.0-or-later
#include "import/dbase_companions.h"

#include "catalog/regular_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

using namespace Qt::StringLiterals;

namespace dbase {

namespace {

// The one rule for every file the reader looks for: the entry of `dir` named exactly `name`,
// else the single one that differs from it only in case; nothing when there is none. Several
// that differ only in case are refused, as picking one would be a guess. Anything of the name
// counts, so that a folder or pipe called so is refused by name when it is read rather than
// reported missing.
std::optional<QString> entryNamed(const QDir& dir, const QString& name, const QString& kind) {
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    QStringList matches;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            matches.append(entry);
    }
    if (matches.size() > 1)
        throw TableError(u"The folder %1 holds several %2 named %3: %4."_s.arg(
            QDir::toNativeSeparators(dir.path()), kind, name, matches.join(u", "_s)));
    if (matches.isEmpty())
        return std::nullopt;
    return dir.filePath(matches.first());
}

TableError cannotRead(const QString& path, const QString& why) {
    return TableError(u"Cannot read %1: %2."_s.arg(QDir::toNativeSeparators(path), why));
}

} // namespace

QString findTableFile(const QString& folder, const QString& fileName) {
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        throw TableError(u"The folder %1 does not exist."_s.arg(QDir::toNativeSeparators(folder)));
    if (std::optional<QString> path = entryNamed(dir, fileName, u"tables"_s))
        return *path;
    throw TableError(
        u"The folder %1 holds no table %2."_s.arg(QDir::toNativeSeparators(folder), fileName));
}

QByteArray readRegularFile(const QString& path) {
    QFile file;
    if (const QString why = catalog::openRegularFile(file, path); !why.isEmpty())
        throw cannotRead(path, why);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw cannotRead(path, file.errorString());
    return bytes;
}

std::unique_ptr<QFile> openRegularFile(const QString& path) {
    auto file = std::make_unique<QFile>();
    if (const QString why = catalog::openRegularFile(*file, path); !why.isEmpty())
        throw cannotRead(path, why);
    return file;
}

Companions companionsOf(const QString& tablePath) {
    const QFileInfo table(tablePath);
    const QDir dir = table.dir();
    const QString memoName = table.completeBaseName() + u".dbt"_s;
    Companions companions;
    companions.memoName = dir.filePath(memoName);
    if (const std::optional<QString> memo = entryNamed(dir, memoName, u"memo files"_s)) {
        companions.memoName = *memo;
        companions.memo = readRegularFile(*memo);
    }
    const QString cpgName = table.completeBaseName() + u".cpg"_s;
    if (const std::optional<QString> cpg = entryNamed(dir, cpgName, u"code page files"_s)) {
        companions.codePageName = *cpg;
        companions.codePage = readRegularFile(*cpg);
    }
    return companions;
}

} // namespace dbase
