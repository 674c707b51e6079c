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

inline ToolRun runTool(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(REELKEEPER_TOOL), args);
    process.waitForFinished(30000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}
