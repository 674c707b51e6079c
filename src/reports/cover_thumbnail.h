// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Cover pictures made small enough to embed in a web page. Reading and scaling pictures needs
// Qt Gui, so this lives beside the PDF layer, not in the core.

#include <QByteArray>
#include <QString>

#include <optional>

namespace reports {

// The picture at `path` scaled to fit `side` × `side` pixels, as a JPEG "data:" address;
// nothing when the file cannot be read as a picture.
std::optional<QByteArray> coverThumbnail(const QString& path, int side = 96);

} // namespace reports
