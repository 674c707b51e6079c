// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dock_layout.h"

#include <QEvent>
#include <QWidget>

// Looks for a layout already made for this container among its direct children, and makes one only
// if none is found. Repeated dockIn and anchorIn calls on the same container therefore share one
// layout and one set of placements.
DockLayout* DockLayout::of(QWidget* container) {
    if (auto* existing = container->findChild<DockLayout*>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new DockLayout(container);
}

DockLayout::DockLayout(QWidget* container) : QObject(container), m_container(container) {
    container->installEventFilter(this);
}

// Only a child not yet placed gets the event filter and the destroyed connection, so neither is
// installed twice. The handler drops the child's entry; the pointer is used only as a key there.
void DockLayout::watch(QWidget* child) {
    if (!m_placements.contains(child)) {
        child->installEventFilter(this);
        connect(child, &QObject::destroyed, this,
                [this](QObject* gone) { m_placements.remove(static_cast<QWidget*>(gone)); });
    }
}

void DockLayout::setDock(QWidget* child, Dock dock) {
    Q_ASSERT(child->parentWidget() == m_container);
    watch(child);
    Placement& placement = m_placements[child];
    placement.dock = dock;
    // The height the child has now is kept as its docked height. A relayout may clip it to the
    // room that is left, but never overwrites the stored value.
    placement.height = child->height();
    relayout();
}

Dock DockLayout::dock(const QWidget* child) const {
    return m_placements.value(child).dock;
}

void DockLayout::setAnchors(QWidget* child, Anchors anchors) {
    Q_ASSERT(child->parentWidget() == m_container);
    watch(child);
    const QRect box = child->geometry();
    const QSize outer = m_container->size();
    Placement& placement = m_placements[child];
    placement.anchors = anchors;
    // QRect::right() is left + width - 1, hence the -1. For example, a child at x 900 with width
    // 80 in a container 1000 wide gives right() 979 and a right margin of 20.
    placement.margins = QMargins(box.left(), box.top(), outer.width() - box.right() - 1,
                                 outer.height() - box.bottom() - 1);
    relayout();
}

void DockLayout::placeAnchored(QWidget* child, const Placement& placement) const {
    const QSize outer = m_container->size();
    QRect box = child->geometry();
    const QMargins& m = placement.margins;
    const Anchors a = placement.anchors;
    // Both sides anchored stretches the child, clamped to width 0. Right alone moves it and keeps
    // its width. Left alone or no horizontal anchor leaves x as it is.
    if (a.testFlag(AnchorEdge::Left) && a.testFlag(AnchorEdge::Right)) {
        box.setLeft(m.left());
        box.setWidth(qMax(0, outer.width() - m.left() - m.right()));
    } else if (a.testFlag(AnchorEdge::Right)) {
        box.moveLeft(outer.width() - m.right() - box.width());
    }
    if (a.testFlag(AnchorEdge::Top) && a.testFlag(AnchorEdge::Bottom)) {
        box.setTop(m.top());
        box.setHeight(qMax(0, outer.height() - m.top() - m.bottom()));
    } else if (a.testFlag(AnchorEdge::Bottom)) {
        box.moveTop(outer.height() - m.bottom() - box.height());
    }
    child->setGeometry(box);
}

void DockLayout::relayout() {
    // A relayout reached while one is running returns at once.
    if (m_laying)
        return;
    m_laying = true;
    // Top and bottom docks take their room out of this rectangle as the loop goes.
    QRect space = m_container->rect();
    // Children are stacked back to front in the order of children().
    for (QObject* object : m_container->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (!child || !m_placements.contains(child))
            continue;
        const Placement& placement = m_placements[child];
        // Anchored children are placed even while hidden. Hidden docked children below take no
        // room.
        if (placement.dock == Dock::None) {
            if (placement.anchors)
                placeAnchored(child, placement);
            continue;
        }
        if (child->isHidden())
            continue;
        // A dock taller than the room left gets only that room. For example, 600 against 533 gives
        // 533 and leaves nothing for later docks.
        const int height = qMin(placement.height, space.height());
        switch (placement.dock) {
        case Dock::Top:
            child->setGeometry(space.left(), space.top(), space.width(), height);
            space.setTop(space.top() + height);
            break;
        case Dock::Bottom:
            // With space spanning 0 to 532 and height 30, the child starts at y 503 and the new
            // bottom is 502.
            child->setGeometry(space.left(), space.bottom() + 1 - height, space.width(), height);
            space.setBottom(space.bottom() - height);
            break;
        // Fill does not shrink the space, so a later Fill child gets the same rectangle.
        case Dock::Fill:
            child->setGeometry(space);
            break;
        case Dock::None:
            break;
        }
    }
    m_laying = false;
}

bool DockLayout::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_container)
            relayout();
        break;
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::ZOrderChange:
        if (watched != m_container)
            relayout();
        break;
    default:
        break;
    }
    // Events are watched, never consumed.
    return QObject::eventFilter(watched, event);
}

void dockIn(QWidget* child, Dock dock) {
    // The child must already have its container as parent; setDock asserts this.
    DockLayout::of(child->parentWidget())->setDock(child, dock);
}

void anchorIn(QWidget* child, Anchors anchors) {
    DockLayout::of(child->parentWidget())->setAnchors(child, anchors);
}
