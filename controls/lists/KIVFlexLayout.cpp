/*
 * Computes the positions of a wrapping row layout and the resulting content height, truncating
 * each coordinate to a whole point as it goes.
 */
#include "controls/lists/KIVFlexLayout.h"

#include <algorithm>

namespace {

qint64 flexLayoutWhole(double value)
{
    return qint64(value);
}

}

KIVFlexLayoutResult KIVFlexLayout(int viewLeft, int viewTop, int viewWidth, const Foundation::NSEdgeInsets& insets,
                                  const Foundation::NSPoint& itemGap, const std::vector<KIVFlexLayoutItem>& items)
{
    KIVFlexLayoutResult result;
    result.places.resize(items.size());
    // An empty list reports 100 as its height rather than the margins.
    if (items.empty()) {
        result.contentHeight = 100;
        return result;
    }

    const qint64 lineStart = flexLayoutWhole(viewLeft + insets.left);
    const qint64 rightEdge = flexLayoutWhole(viewLeft + viewWidth - insets.right);
    qint64 y = flexLayoutWhole(viewTop + insets.top);
    qint64 x = lineStart;
    double rowHeight = 0.0;
    for (std::size_t j = 0; j < items.size(); ++j) {
        const KIVFlexLayoutItem& item = items[j];
        if (!item.visible)
            continue;
        result.places[j] = QPoint(int(x), int(y));
        x = flexLayoutWhole(x + item.width + itemGap.x);
        rowHeight = std::max(rowHeight, double(item.height));
        // Example: left 0, width 100, insets 10, gap 5, three items 40×20. rightEdge is 90, so
        // after each item x is 55, and 55+40=95>90 wraps. Rows start at y 10, 35 and 60, and the
        // height is 60+20+10=90.
        if (j + 1 < items.size() && x + items[j + 1].width > rightEdge) {
            x = lineStart;
            y = flexLayoutWhole(y + rowHeight + itemGap.y);
            rowHeight = 0;
        }
    }
    // A row left without a visible item ends the content at the row before it.
    const double bottom = rowHeight == 0 ? y - itemGap.y : y + rowHeight;
    result.contentHeight = flexLayoutWhole(bottom + insets.bottom - viewTop);
    return result;
}
