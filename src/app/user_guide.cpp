// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/user_guide.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace app {

QStringList userGuideLocations(const QString& programFolder) {
    // The installed guide is found from the program's own folder, so an install under any
    // prefix (or moved as a whole) finds its own guide.
    return {QDir::cleanPath(programFolder + u"/" REELKEEPER_GUIDE_FROM_PROGRAM "/index.html"_s),
            QDir::cleanPath(programFolder + u"/guide/index.html"_s)};
}

QString findUserGuide(const QString& programFolder) {
    for (const QString& path : userGuideLocations(programFolder)) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return {};
}

} // namespace app
