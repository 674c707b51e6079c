// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The user guide, an HTML page that ships with the program: installed in the doc folder, or
// copied beside the window program in a build folder.

#include <QString>
#include <QStringList>

namespace app {

// Where the guide's first page may be, for a program running from `programFolder`, most
// likely first.
QStringList userGuideLocations(const QString& programFolder);
// The first of those that exists, or "" when none does.
QString findUserGuide(const QString& programFolder);

} // namespace app
