#pragma once
// Where the flow view puts its containers: left to right in rows that wrap, as a pure
// function of the view's place, its margins and the containers' sizes, so that the rule
// is tested without widgets. Coordinates are the framework's control coordinates, whole
// points; a Double stored as a whole point drops its fraction (3.9 gives 3, -3.9 gives -3).
#include "bridge/FoundationTypes.h"

#include <QPoint>
#include <QtGlobal>
#include <optional>
#include <vector>

struct KIVFlexLayoutItem {
    int width = 0;
    int height = 0;
    bool visible = true;
};

struct KIVFlexLayoutResult {
    // One entry per item: the top left to give it, none for an item that is not placed.
    std::vector<std::optional<QPoint>> places;
    // The content's height, margins included, from the view's top; 100 for no items.
    qint64 contentHeight = 0;
};

// A new row starts after a visible item when the next item (visible or not) would pass
// the right edge strictly; the first item of a row stands at the row's start however
// wide it is. Hidden items are not placed and take no room.
KIVFlexLayoutResult KIVFlexLayout(int viewLeft, int viewTop, int viewWidth, const Foundation::NSEdgeInsets& insets,
                                  const Foundation::NSPoint& itemGap, const std::vector<KIVFlexLayoutItem>& items);
