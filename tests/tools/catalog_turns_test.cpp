// SPDX-License-Identifier: GPL-3.0-or-later
// The tool's commands that rewrite a catalog: two runs at the same moment take turns instead of
// the later write dropping the rows the earlier one added, a read-only catalog is refused, and
// a save that could keep no backup says so.

#include "catalog/catalog_lock.h"
#include "catalog/catalog_schema.h"
#include "catalog/dataset_xml.h"
#include "dbase_writer.h"
#include "tool_run.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace catalog;
using namespace testdbf;
using namespace Qt::StringLiterals;

namespace {

// A folder holding a version-1 table of `count` DVDs whose titles start with `prefix`.
QString version1Folder(const QTemporaryDir& dir, const QByteArray& prefix, int count) {
    const QString folder = dir.filePath(QString::fromLatin1(prefix));
    QDir().mkpath(folder);
    TableLayout table{version1Fields(), {}};
    for (int i = 0; i < count; ++i) {
        const QByteArray number = QByteArray::number(i);
        table.rows.append({{number, prefix + ' ' + number.rightJustified(4, '0'), "Drama", "Star",
                            "", "Director", "", "1999", "120", prefix + " Shop", "20040315"}});
    }
    EXPECT_TRUE(writeFile(folder + u"/dvd.dbf"_s, dbaseTable(table)));
    return folder;
}

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Without the lock, one run's rows were lost in most tries, both runs exiting 0.
TEST(CatalogTurns, TwoImportsIntoOneCatalogKeepEveryRow) {
    QTemporaryDir dir;
    const QString first = version1Folder(dir, "First", 300);
    const QString second = version1Folder(dir, "Second", 300);
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        const QString catalogPath = dir.filePath(u"films%1.dvd"_s.arg(round));
        writeDataSetXml(newCatalog(), catalogPath);
        QProcess one;
        QProcess two;
        one.start(QStringLiteral(REELKEEPER_TOOL), {u"import-v1"_s, first, catalogPath});
        two.start(QStringLiteral(REELKEEPER_TOOL), {u"import-v1"_s, second, catalogPath});
        ASSERT_TRUE(one.waitForFinished(60000) && two.waitForFinished(60000));
        EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
        EXPECT_EQ(two.exitCode(), 0) << two.readAllStandardError().toStdString();
        EXPECT_EQ(readCatalogFile(catalogPath).table(kBooks).rowCount(), 600);
        EXPECT_FALSE(QFileInfo::exists(CatalogLock::lockFileFor(catalogPath)));
    }
}

// A catalog the user marked read-only is not replaced by any command; nothing is left beside it.
TEST(CatalogTurns, AReadOnlyCatalogIsRefused) {
    QTemporaryDir dir;
    const QString folder = version1Folder(dir, "First", 3);
    const QString catalogPath = dir.filePath(u"films.dvd"_s);
    writeDataSetXml(newCatalog(), catalogPath);
    ::chmod(QFile::encodeName(catalogPath).constData(), 0444);
    const QByteArray before = contents(catalogPath);
    const QStringList commands[] = {{u"import-v1"_s, folder, catalogPath},
                                    {u"resave"_s, catalogPath, catalogPath}};
    for (const QStringList& command : commands) {
        const ToolRun run = runTool(command);
        EXPECT_EQ(run.status, 1) << command.first().toStdString();
        EXPECT_TRUE(run.err.contains(u'"' + catalogPath + u"\": the file is read-only."_s))
            << run.err.toStdString();
    }
    EXPECT_EQ(contents(catalogPath), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"films.dvd"_s});
}

// In a folder that refuses new files the catalog is written in place and no backup can be made
// beside it: the import goes through and warns.
TEST(CatalogTurns, AnImportThatCouldKeepNoBackupWarns) {
    QTemporaryDir dir;
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    const QString folder = version1Folder(dir, "First", 3);
    const QString locked = dir.filePath(u"locked"_s);
    QDir().mkpath(locked);
    const QString catalogPath = locked + u"/films.dvd"_s;
    writeDataSetXml(newCatalog(), catalogPath);
    ::chmod(QFile::encodeName(catalogPath).constData(), 0666);
    ::chmod(QFile::encodeName(locked).constData(), 0555);
    // Root may make files anywhere: the tool runs as an ordinary user.
    const QStringList asNobody{u"--reuid=nobody"_s, u"--regid=nogroup"_s, u"--clear-groups"_s,
                               QStringLiteral(REELKEEPER_TOOL)};
    QProcess probe;
    probe.start(u"setpriv"_s, asNobody + QStringList{u"--version"_s});
    if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit ||
        probe.exitCode() != 0)
        GTEST_SKIP() << "cannot run the tool as an ordinary user here";
    QProcess run;
    run.start(u"setpriv"_s, asNobody + QStringList{u"import-v1"_s, folder, catalogPath});
    ASSERT_TRUE(run.waitForFinished(60000));
    const QString err = QString::fromUtf8(run.readAllStandardError());
    EXPECT_EQ(run.exitCode(), 0) << err.toStdString();
    EXPECT_EQ(err, u"Warning: \""_s + catalogPath +
                       u"\" was saved; no backup copy could be kept: Permission denied.\n"_s);
    EXPECT_EQ(readCatalogFile(catalogPath).table(kBooks).rowCount(), 3);
}
