/*
 * Table test of KIVFlexLayout, which places items left to right in rows that wrap at the view's
 * width and gives hidden items no place. It returns each item's place together with the content
 * height. Places are offset by the view's left and top and by the insets, with fractions truncated
 * toward zero, so -10 + 6.1 gives -3.
 */
#include "controls/lists/KIVFlexLayout.h"

#include <gtest/gtest.h>

namespace {

using FlexPlaces = std::vector<std::optional<QPoint>>;

struct FlexLayoutCase {
    const char* name;
    int viewLeft;
    int viewTop;
    int viewWidth;
    // Edge insets in top, left, bottom, right order: with the view at (10, 20) and insets 3.9, 2.7
    // the first item lands at (12, 23).
    Foundation::NSEdgeInsets insets;
    // x parts items in a row, y parts rows: widths 100 + 10 + 100 fit in 250 but a third does not,
    // so it starts at the tallest height 35 plus 6, which is 41.
    Foundation::NSPoint gap;
    // Each item as width, height and whether it is shown.
    std::vector<KIVFlexLayoutItem> items;
    FlexPlaces places;
    qint64 contentHeight;
};

}

TEST(KIVFlexLayoutTest, PlacesItemsInWrappingRows)
{
    const KIVFlexLayoutItem wide{270, 30, true};
    const FlexLayoutCase cases[] = {
        {"two fill the width exactly and share a row", 0, 0, 540, {}, {}, {wide, wide, wide},
         {QPoint(0, 0), QPoint(270, 0), QPoint(0, 30)}, 60},
        {"a narrower view stacks them", 0, 0, 525, {}, {}, {wide, wide, wide},
         {QPoint(0, 0), QPoint(0, 30), QPoint(0, 60)}, 90},
        {"no items", 10, 20, 300, {5, 5, 5, 5}, {3, 3}, {}, {}, 100},
        {"every item hidden", 0, 10, 300, {5, 0, 7, 0}, {0, 3}, {{50, 20, false}, {50, 20, false}},
         {std::nullopt, std::nullopt}, 9},
        {"a hidden next item still ends the row", 0, 0, 540, {}, {},
         {{300, 20, true}, {300, 40, false}, {100, 10, true}}, {QPoint(0, 0), std::nullopt, QPoint(0, 20)}, 30},
        {"a first item wider than the view stays at the row start", 0, 0, 100, {}, {},
         {{150, 20, true}, {40, 20, true}}, {QPoint(0, 0), QPoint(0, 20)}, 40},
        {"a last row left empty ends at the row before", 0, 0, 540, {0, 0, 2, 0}, {0, 4},
         {wide, wide, {270, 30, false}}, {QPoint(0, 0), QPoint(270, 0), std::nullopt}, 32},
        {"the tallest item sets the row, gaps part items and rows", 0, 0, 250, {}, {10, 6},
         {{100, 20, true}, {100, 35, true}, {100, 10, true}}, {QPoint(0, 0), QPoint(110, 0), QPoint(0, 41)}, 51},
        {"margins and the view's place, fractions dropped", 10, 20, 200, {3.9, 2.7, 1.5, 1.5}, {2.5, 0},
         {{100, 10, true}, {100, 10, true}}, {QPoint(12, 23), QPoint(12, 33)}, 24},
        {"fractions drop towards zero left of the origin", -10, 0, 300, {0, 6.1, 0, 0}, {}, {{20, 10, true}},
         {QPoint(-3, 0)}, 10},
    };
    // Every case runs through one loop, and SCOPED_TRACE names the failing one.
    for (const FlexLayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        const KIVFlexLayoutResult result = KIVFlexLayout(c.viewLeft, c.viewTop, c.viewWidth, c.insets, c.gap, c.items);
        EXPECT_EQ(result.places, c.places);
        EXPECT_EQ(result.contentHeight, c.contentHeight);
    }
}
