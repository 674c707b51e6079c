// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace app {

// Where the main window opens on a screen whose free area (without panels and docks) is
// `available`, in the toolkit's scaled pixels: at its designed size when that fits, frame and
// all, else shrunk to what is free; centred, and never past the area's edges, so the menu bar
// and the frame's buttons stay reachable at any scale factor. `frame` is the frame around the
// window as far as it is known before the window is mapped (nothing without a window manager).
// Returns the window's own geometry, inside the frame.
QRect initialWindowGeometry(QSize designed, QMargins frame, QRect available);

} // namespace app
