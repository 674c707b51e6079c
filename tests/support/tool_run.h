// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Runs reelkeeper-tool (REELKEEPER_TOOL, set by reelkeeper_add_test) and keeps what it said.

#include <QProcess>
#include <QString>
#include <QStringList>

struct ToolRun {
    int status;
    QString out;
    QString err;
};

// With `standardOutputFile`, what the tool prints goes into that file instead.
inline ToolRun runTool(const QStringList& args, const QString& standardOutputFile = {}) {
    QProcess process;
    if (!standardOutputFile.isEmpty())
        process.setStandardOutputFile(standardOutputFile);
    process.start(QStringLiteral(REELKEEPER_TOOL), args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
