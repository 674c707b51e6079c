// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_placement.h"

#include <algorithm>

namespace app {

QRect initialWindowGeometry(QSize designed, QMargins frame, QRect available) {
    const QSize room = available.marginsRemoved(frame).size();
    const QSize size(std::clamp(designed.width(), 1, std::max(1, room.width())),
                     std::clamp(designed.height(), 1, std::max(1, room.height())));
    QRect outer(QPoint(), size.grownBy(frame));
    outer.moveCenter(available.center());
    // A frame wider than the area, or an odd pixel of the centring, keeps the top left corner
    // on the screen: that is where the menu and the title are.
    outer.moveLeft(
        std::max(available.left(), std::min(outer.left(), available.right() + 1 - outer.width())));
    outer.moveTop(
        std::max(available.top(), std::min(outer.top(), available.bottom() + 1 - outer.height())));
    return outer.marginsRemoved(frame);
}

} // namespace app
