// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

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

namespace {

// More than most window managers draw, in the toolkit's scaled pixels: a window placed with it
// shrinks a little more than it need until the real frame is known, never too little.
constexpr QMargins kUsualFrame(4, 32, 4, 4);
constexpr int kFramePolls = 150; // every 20 ms: three seconds for the manager to frame it

QMargins frameOf(const QWidget* window) {
    const QWindow* handle = window->windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

} // namespace

void placeOnScreen(QWidget* window, QSize designed) {
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins known = frameOf(window);
    const bool framedLater = known.isNull() && QGuiApplication::platformName() == u"xcb";
    window->setGeometry(
        initialWindowGeometry(designed, framedLater ? kUsualFrame : known, available));
    if (!framedLater)
        return;
    // The manager may draw the frame in steps, and the toolkit learns each: the window is
    // placed again whenever the frame it knows changes, for the first few seconds.
    auto* poll = new QTimer(window);
    poll->setInterval(20);
    auto placeWithFrame = [window, poll, designed, available, polls = 0,
                           placedWith = QMargins()]() mutable {
        if (const QMargins frame = frameOf(window); !frame.isNull() && frame != placedWith) {
            placedWith = frame;
            const QRect placed = initialWindowGeometry(designed, frame, available);
            if (placed != window->geometry())
                window->setGeometry(placed);
        }
        if (++polls == kFramePolls) {
            poll->stop();
            poll->deleteLater();
        }
    };
    QObject::connect(poll, &QTimer::timeout, window, placeWithFrame);
    poll->start();
}

} // namespace app
