// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

namespace app {

// Where the main window opens on a screen whose free area (without panels and docks) is
// `available`, in the toolkit's scaled pixels: at its designed size when that fits, frame and
// all, else shrunk to what is free; centred, and never past the area's edges, so the menu bar
// and the frame's buttons stay reachable at any scale factor. `frame` is the frame around the
// window as far as it is known before the window is mapped (nothing without a window manager).
// Returns the window's own geometry, inside the frame.
QRect initialWindowGeometry(QSize designed, QMargins frame, QRect available);

// Opens `window`, just shown, at `designed` size on its screen. A window manager on X11 draws
// the frame only once the window is mapped: until then a usual title bar and edges are left
// room for, and once the frame is drawn the window is placed again with the frame it has.
void placeOnScreen(QWidget* window, QSize designed);

} // namespace app
