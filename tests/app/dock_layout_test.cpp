// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dock_layout.h"

#include <QWidget>

#include "qt_printers.h"

#include <gtest/gtest.h>

namespace {

QWidget* child(QWidget* parent, const QRect& geometry) {
    auto* widget = new QWidget(parent);
    widget->setGeometry(geometry);
    return widget;
}

} // namespace

// Traced for 400x300: the Top children stack from y=0, top1 keeping its height of 40 and top2 its
// 30 at y=40. Bottom sits at 300-20=280. Fill takes what is left, y=70 with height 280-70=210.
// Every docked child is stretched to the full width.
TEST(DockLayout, DockedChildrenArePlacedFromTheBackAndHiddenOnesTakeNoRoom) {
    QWidget container;
    container.resize(400, 300);
    QWidget* top1 = child(&container, QRect(5, 5, 50, 40));
    QWidget* top2 = child(&container, QRect(5, 5, 50, 30));
    QWidget* bottom = child(&container, QRect(5, 5, 50, 20));
    QWidget* fill = child(&container, QRect(5, 5, 50, 50));
    container.show();
    dockIn(top1, Dock::Top);
    dockIn(top2, Dock::Top);
    dockIn(bottom, Dock::Bottom);
    dockIn(fill, Dock::Fill);

    EXPECT_EQ(top1->geometry(), QRect(0, 0, 400, 40));
    EXPECT_EQ(top2->geometry(), QRect(0, 40, 400, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 280, 400, 20));
    EXPECT_EQ(fill->geometry(), QRect(0, 70, 400, 210));

    // Hiding top1 frees its 40 pixels, so top2 moves up to 0 and fill starts at 30 with height
    // 280-30=250.
    top1->hide();
    EXPECT_EQ(top2->geometry(), QRect(0, 0, 400, 30));
    EXPECT_EQ(fill->geometry(), QRect(0, 30, 400, 250));

    top1->show();
    // Resizing re-docks everything: bottom lands at 200-20=180 and fill gets 180-70=110.
    container.resize(600, 200);
    EXPECT_EQ(top1->geometry(), QRect(0, 0, 600, 40));
    EXPECT_EQ(top2->geometry(), QRect(0, 40, 600, 30));
    EXPECT_EQ(bottom->geometry(), QRect(0, 180, 600, 20));
    EXPECT_EQ(fill->geometry(), QRect(0, 70, 600, 110));
}

TEST(DockLayout, RaisingAChildChangesTheDockingOrder) {
    QWidget container;
    container.resize(200, 200);
    QWidget* a = child(&container, QRect(0, 0, 10, 40));
    QWidget* b = child(&container, QRect(0, 0, 10, 60));
    container.show();
    dockIn(a, Dock::Top);
    dockIn(b, Dock::Top);
    // Docking goes from the back of the stacking order, so after raise() b is the one behind and
    // claims the top edge first.
    a->raise(); // a is now in front, so b is docked first
    EXPECT_EQ(b->geometry(), QRect(0, 0, 200, 60));
    EXPECT_EQ(a->geometry(), QRect(0, 60, 200, 40));
}

// Anchors keep the original distances. For all, the right gap is 1000-(8+992)=0 and the bottom gap
// is 533-(8+520)=5. For bottomRight they are 1000-950=50 and 533-520=13. At 1200x700 that gives
// x=1200-50-50=1100 and y=700-13-20=667.
TEST(DockLayout, AnchorsKeepTheDistancesToTheirEdges) {
    QWidget container;
    container.resize(1000, 533);
    QWidget* all = child(&container, QRect(8, 8, 992, 520));
    QWidget* topLeft = child(&container, QRect(168, 16, 368, 80));
    QWidget* bottomRight = child(&container, QRect(900, 500, 50, 20));
    container.show();
    anchorIn(all, kAnchorAll);
    anchorIn(topLeft, Anchors(AnchorEdge::Top) | AnchorEdge::Left);
    anchorIn(bottomRight, Anchors(AnchorEdge::Bottom) | AnchorEdge::Right);

    container.resize(1200, 700);
    EXPECT_EQ(all->geometry(), QRect(8, 8, 1192, 687)); // 8, 8, 0 and 5 kept
    EXPECT_EQ(topLeft->geometry(), QRect(168, 16, 368, 80));
    EXPECT_EQ(bottomRight->geometry(), QRect(1100, 667, 50, 20));

    // Shrinking works the same way: bottomRight goes to 500-50-50=400 and 300-13-20=267, and all
    // goes to 500-8=492 by 300-8-5=287.
    container.resize(500, 300);
    EXPECT_EQ(all->geometry(), QRect(8, 8, 492, 287));
    EXPECT_EQ(bottomRight->geometry(), QRect(400, 267, 50, 20));

    // Anchored children are kept in place while hidden too.
    all->hide();
    // all is hidden but still follows: 800-8-0=792 and 400-8-5=387.
    container.resize(800, 400);
    EXPECT_EQ(all->geometry(), QRect(8, 8, 792, 387));
}
