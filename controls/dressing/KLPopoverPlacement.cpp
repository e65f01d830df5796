/*
 * Computes where a popover goes from its anchor, its content size and the screen, all in global
 * coordinates. place first picks the side: it keeps the preferred edge unless the room there is
 * smaller than the frame needs and the opposite side has more room. It then puts the frame flush
 * against the anchor on that side and slides it along the edge with clampInto to keep it on the
 * screen. The helpers treat the edges as the numbers 0 to 3, so the opposite side is always two
 * steps on.
 */
#include "controls/dressing/KLPopoverPlacement.h"

#include <algorithm>

namespace KLPopoverPlacement {

namespace {

int opposite(int edge)
{
    // MinX 0 becomes MaxX 2, MinY 1 becomes MaxY 3, and the reverse.
    return (edge + 2) % 4;
}

bool isHorizontal(int edge)
{
    return edge == MinX || edge == MaxX;
}

// The room between the anchor and the screen's border on that side.
int roomOn(int edge, const QRect& anchor, const QRect& screen)
{
    // MaxY is the side above the anchor and MinY the side below it, so MaxY measures upwards from
    // the anchor's top.
    switch (edge) {
    case MinX:
        return anchor.left() - screen.left();
    case MaxX:
        return screen.right() - anchor.right();
    case MaxY:
        return anchor.top() - screen.top();
    default:
        return screen.bottom() - anchor.bottom();
    }
}

// Example: on a screen from 0 to 1919, a 300-wide frame starting at 1800 is pulled back to 1620,
// so that its right edge is 1919.
int clampInto(int start, int length, int low, int high)
{
    // A popover longer than the screen starts at the screen's start.
    return std::max(low, std::min(start, high - length + 1));
}

}

Result place(const QRect& anchor, const QSize& contentSize, int preferredEdge, const QRect& screen, int arrowLength)
{
    int edge = (preferredEdge >= MinX && preferredEdge <= MaxY) ? preferredEdge : MinY;
    const QSize frameSize = isHorizontal(edge) ? QSize(contentSize.width() + arrowLength, contentSize.height())
                                               : QSize(contentSize.width(), contentSize.height() + arrowLength);
    const int needed = isHorizontal(edge) ? frameSize.width() : frameSize.height();
    const int room = roomOn(edge, anchor, screen);
    const int otherRoom = roomOn(opposite(edge), anchor, screen);
    // Example: MinY is preferred, the content is 200 high and the arrow adds 9, so 209 is needed.
    // With 150 below and 400 above, the popover goes to MaxY.
    if (room < needed && otherRoom > room)
        edge = opposite(edge);

    Result result;
    result.edge = edge;
    QPoint topLeft;
    // The middle of the anchor, rounding up: a 100-point anchor at 400 has its middle at 450.
    const QPoint centre(anchor.left() + anchor.width() / 2, anchor.top() + anchor.height() / 2);
    if (isHorizontal(edge)) {
        // Only the position along the edge is clamped. Across it the frame touches the anchor: on
        // MinX it ends one column before anchor.left(), and on MaxX it starts one column past
        // anchor.right().
        topLeft.setX(edge == MinX ? anchor.left() - frameSize.width() : anchor.right() + 1);
        topLeft.setY(clampInto(centre.y() - frameSize.height() / 2, frameSize.height(), screen.top(), screen.bottom()));
        result.arrowTip = QPoint(edge == MinX ? anchor.left() : anchor.right() + 1, centre.y());
    } else {
        topLeft.setY(edge == MaxY ? anchor.top() - frameSize.height() : anchor.bottom() + 1);
        topLeft.setX(clampInto(centre.x() - frameSize.width() / 2, frameSize.width(), screen.left(), screen.right()));
        result.arrowTip = QPoint(centre.x(), edge == MaxY ? anchor.top() : anchor.bottom() + 1);
    }
    result.frame = QRect(topLeft, frameSize);
    return result;
}

}
