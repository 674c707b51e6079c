// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Docking and anchoring of a container's child widgets, the way the views of the main window
// are laid out: a docked child takes the full width at the top or bottom of what is left of
// the container, or fills what is left; docked children are placed from the back of the
// stacking order to the front, and hidden ones take no room. A child that is not docked keeps
// the distances to the container's edges it is anchored to as the container is resized.

#include <QFlags>
#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>

class QWidget;

enum class Dock { None, Top, Bottom, Fill };

enum class AnchorEdge { Top = 1, Bottom = 2, Left = 4, Right = 8 };
Q_DECLARE_FLAGS(Anchors, AnchorEdge)
Q_DECLARE_OPERATORS_FOR_FLAGS(Anchors)

inline constexpr Anchors kAnchorAll =
    Anchors(AnchorEdge::Top) | AnchorEdge::Bottom | AnchorEdge::Left | AnchorEdge::Right;

class DockLayout final : public QObject {
    Q_OBJECT

public:
    // The layout of a container, made on first use and owned by the container.
    static DockLayout* of(QWidget* container);

    void setDock(QWidget* child, Dock dock);
    Dock dock(const QWidget* child) const;
    // Keeps the child's present distances to the anchored edges of the container.
    void setAnchors(QWidget* child, Anchors anchors);

    void relayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit DockLayout(QWidget* container);
    struct Placement {
        Dock dock = Dock::None;
        Anchors anchors;
        QMargins margins; // distance to each edge of the container when anchored
        int height = 0;   // a top or bottom dock keeps the height it was docked with
    };
    void watch(QWidget* child);
    void placeAnchored(QWidget* child, const Placement& placement) const;

    QWidget* m_container;
    QHash<const QWidget*, Placement> m_placements;
    bool m_laying = false;
};

// Shorthands on a child's own container.
void dockIn(QWidget* child, Dock dock);
void anchorIn(QWidget* child, Anchors anchors);
