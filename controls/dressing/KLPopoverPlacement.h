#pragma once
// Where a popover goes: beside its anchor on the preferred edge, or on the opposite edge
// when it does not fit the screen there, and slid along the edge to stay on the screen.
// Plain geometry in global coordinates, y growing downwards.
#include <QPoint>
#include <QRect>
#include <QSize>

namespace KLPopoverPlacement {

// The edges as the popover's sides are numbered: 0 left of the anchor (minX), 1 below it
// (minY: the lower edge, y growing upwards on the Mac), 2 right of it (maxX), 3 above it
// (maxY).
enum Edge : int { MinX = 0, MinY = 1, MaxX = 2, MaxY = 3 };

// The length of the arrow that points from the popover to its anchor.
inline constexpr int kArrowLength = 9;

struct Result {
    QRect frame;       // the whole popover, arrow included
    int edge = MinY;   // the side of the anchor it went to
    QPoint arrowTip;   // where the arrow touches the anchor
};

// The frame is the content size plus the arrow on the anchor's side. When the preferred
// side has too little room and the opposite side has enough (or simply more), the
// opposite side is used. Across the edge the popover is centred on the anchor and kept on
// the screen; an edge value out of range counts as MinY.
Result place(const QRect& anchor, const QSize& contentSize, int preferredEdge, const QRect& screen,
             int arrowLength = kArrowLength);

}
