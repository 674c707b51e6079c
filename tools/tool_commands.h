// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include <cstdio>

namespace tool {

// Runs one reelkeeper-tool command line (without the program name) and returns the exit
// status: 0 on success, 1 when the command failed, 2 for a command line it does not know.
int run(const QStringList& args, std::FILE* out, std::FILE* err);

} // namespace tool
