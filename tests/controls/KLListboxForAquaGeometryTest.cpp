/*
 * Table-driven checks of the list box's pure layout and style helpers, which take plain values and
 * return plain values, so no widget is built. Row style, inset and column offset depend on the
 * system version; the border look and focus ring come from the border style. Further tables cover
 * row background boxes, the row fill and tinting choices, scroller flags, row control placement,
 * the visible row limit, where cell text starts and the disclosure chevron's lines. Every table
 * row runs under SCOPED_TRACE, so a failing case names its inputs.
 */
#include "controls/lists/KLListboxForAquaGeometry.h"

#include <gtest/gtest.h>

namespace {

using namespace KLListboxForAquaGeometry;

TEST(KLListboxForAquaGeometry, RowStyleBorderAndFocusRingFollowTheSystemVersion)
{
    struct Case {
        rowStyleValues style;
        bool bigSur;
        rowStyleValues effective;
        double inset;
        int offsetPlain;       // allowExpandableRows false
        int offsetExpandable;  // allowExpandableRows true
    };
    // automatic turns into inset only with bigSur true; an out-of-range value such as 9 falls back
    // to plain. Inset brings an inset of 10 and a column offset of 14, but the offset drops to 0
    // once expandable rows are allowed.
    const Case cases[] = {
        {rowStyleValues::automatic, false, rowStyleValues::plain, 0.0, 0, 0},
        {rowStyleValues::automatic, true, rowStyleValues::inset, 10.0, 14, 0},
        {rowStyleValues::inset, false, rowStyleValues::inset, 10.0, 14, 0},
        {rowStyleValues::plain, true, rowStyleValues::plain, 0.0, 0, 0},
        {rowStyleValues(9), true, rowStyleValues::plain, 0.0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.style) << " bigSur " << c.bigSur);
        const rowStyleValues effective = effectiveRowStyle(c.style, c.bigSur);
        EXPECT_EQ(effective, c.effective);
        EXPECT_EQ(insetValue(effective), c.inset);
        EXPECT_EQ(initialColumnOffset(effective, false), c.offsetPlain);
        EXPECT_EQ(initialColumnOffset(effective, true), c.offsetExpandable);
    }

    struct BorderCase {
        borderStyleValues style;
        bool monterey;
        std::optional<bool> frameworkBorder;
        double radius;
        double width;
        bool border;
        bool roundRing;
    };
    // automatic resolves to the framework border without Monterey and to the rounded look with it
    // (radius 8, width 1, round focus ring). none has no border at all. The unknown value 7 leaves
    // frameworkBorder unset, yet still counts as bordered.
    const BorderCase borders[] = {
        {borderStyleValues::automatic, false, true, 0.0, 0.0, true, false},
        {borderStyleValues::automatic, true, false, 8.0, 1.0, true, true},
        {borderStyleValues::bezel, true, true, 0.0, 0.0, true, false},
        {borderStyleValues::rounded, false, false, 8.0, 1.0, true, true},
        {borderStyleValues::none, true, false, 0.0, 0.0, false, false},
        {borderStyleValues(7), true, std::nullopt, 0.0, 0.0, true, false},
    };
    for (const BorderCase& c : borders) {
        SCOPED_TRACE(testing::Message() << "border " << int(c.style) << " monterey " << c.monterey);
        const BorderLook look = borderLook(c.style, c.monterey);
        EXPECT_EQ(look.frameworkBorder, c.frameworkBorder);
        EXPECT_EQ(look.cornerRadius, c.radius);
        EXPECT_EQ(look.borderWidth, c.width);
        EXPECT_EQ(hasBorder(c.style), c.border);
        EXPECT_EQ(roundedFocusRing(c.style, c.monterey), c.roundRing);
    }
}

TEST(KLListboxForAquaGeometry, RowBoxesCoverTheHeightAndStackDownwardsWithoutGaps)
{
    struct Case {
        const char* name;
        RowBoxInput input;
        std::size_t count;
        double x;
        double width;
        double radius;
        double topBoxY;  // unflipped: the top box's lower edge
    };
    // Worked numbers: the top box's lower edge is the height less one row, 200 - 20 = 180 and 205
    // - 20 = 185, and 15 - 20 = -5 for a list shorter than a row. Without a border it sits 1
    // higher at 181, and a 17 header lowers it to 163. Inset rows move in by 10 on each side, so
    // 300 - 20 = 280, take 15 more with legacy bars (265) and get corner radius 6.
    const Case cases[] = {
        {"200 high", {200, 20, 300, false, true, true, false, 0}, 12, 0, 300, 0, 180},
        {"205 high", {205, 20, 300, false, true, true, false, 0}, 12, 0, 300, 0, 185},
        {"shorter than a row", {15, 20, 300, false, true, true, false, 0}, 2, 0, 300, 0, -5},
        {"no border", {200, 20, 300, false, true, false, false, 0}, 12, 0, 300, 0, 181},
        {"header", {200, 20, 300, false, true, true, true, 17}, 12, 0, 300, 0, 163},
        {"inset, overlay bars", {200, 20, 300, true, true, true, false, 0}, 12, 10, 280, 6, 180},
        {"inset, legacy bars", {200, 20, 300, true, false, true, false, 0}, 12, 10, 265, 6, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowBoxLayout layout = rowBoxes(c.input);
        ASSERT_EQ(layout.frames.size(), c.count);
        EXPECT_EQ(layout.cornerRadius, c.radius);
        // The front frame is the top box; in these unflipped coordinates y grows upwards.
        EXPECT_EQ(layout.frames.front().y(), c.topBoxY);
        for (std::size_t i = 0; i < layout.frames.size(); ++i) {
            const QRectF& frame = layout.frames[i];
            EXPECT_EQ(frame.x(), c.x);
            EXPECT_EQ(frame.width(), c.width);
            EXPECT_EQ(frame.height(), c.input.rowHeight);
            // Each box's bottom, y plus height, must equal the previous box's y, so the boxes step
            // down by exactly one row height with no gap or overlap.
            if (i > 0)
                EXPECT_EQ(frame.bottom(), layout.frames[i - 1].top()) << "box " << i;
        }
    }
}

TEST(KLListboxForAquaGeometry, RowFillChoosesSelectionOnlyForRealSelectedRows)
{
    struct Case {
        RowFillInput input;
        RowFill fill;
    };
    // Only a selected row that exists gets a selection fill, emphasized or not by the fourth
    // value. Rows 5 and 7 lie at or past the end of 5 rows and take the style's fill even when
    // marked selected: alternate for alternating, fixed for solid or none.
    const Case cases[] = {
        {{2, 5, true, true, backgroundStyleValues::alternating}, RowFill::selection},
        {{2, 5, true, false, backgroundStyleValues::alternating}, RowFill::unemphasizedSelection},
        {{2, 5, false, true, backgroundStyleValues::alternating}, RowFill::alternate},
        {{2, 5, false, true, backgroundStyleValues::solid}, RowFill::fixed},
        {{2, 5, false, true, backgroundStyleValues::none}, RowFill::fixed},
        {{7, 5, true, true, backgroundStyleValues::alternating}, RowFill::alternate},  // past the last row
        {{5, 5, true, true, backgroundStyleValues::solid}, RowFill::fixed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.input.row << " style " << int(c.input.style));
        EXPECT_EQ(rowFill(c.input), c.fill);
    }

    struct TintCase {
        wallpaperTintingValues tinting;
        bool blocking;
        bool fixed;
    };
    // followConcealer fixes the row colours only when blocking is true; blocked fixes them even
    // without blocking, and allowed leaves them live.
    const TintCase tints[] = {
        {wallpaperTintingValues::allowed, true, false},
        {wallpaperTintingValues::blocked, false, true},
        {wallpaperTintingValues::followConcealer, false, false},
        {wallpaperTintingValues::followConcealer, true, true},
    };
    for (const TintCase& c : tints) {
        SCOPED_TRACE(testing::Message() << "tinting " << int(c.tinting) << " blocking " << c.blocking);
        EXPECT_EQ(usesFixedRowColors(c.tinting, c.blocking), c.fixed);
    }
}

TEST(KLListboxForAquaGeometry, ScrollerStylesSetOverlayAndTrack)
{
    struct Case {
        int64_t style;
        bool prefersOverlay;
        std::optional<ScrollerFlags> flags;
    };
    // Style 0 gives a track without overlay, 1 overlay without track, and 2 neither. Style 3
    // follows the preference: overlay when it is preferred, a track otherwise. 7 and -1 give no
    // flags at all.
    const Case cases[] = {
        {0, true, ScrollerFlags{false, true}},   {1, false, ScrollerFlags{true, false}},
        {2, true, ScrollerFlags{false, false}},  {3, true, ScrollerFlags{true, false}},
        {3, false, ScrollerFlags{false, true}},  {7, true, std::nullopt},
        {-1, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " prefers overlay " << c.prefersOverlay);
        const auto flags = scrollerFlags(c.style, c.prefersOverlay);
        ASSERT_EQ(flags.has_value(), c.flags.has_value());
        if (flags) {
            EXPECT_EQ(flags->overlaysContent, c.flags->overlaysContent);
            EXPECT_EQ(flags->drawTrack, c.flags->drawTrack);
        }
    }
}

TEST(KLListboxForAquaGeometry, RowControlsSitInTheirRowAndPushTheText)
{
    // base places a 40 by 15 control on row 3 of a 300-wide list at (50, 30), scrolled by one row,
    // with a border and no column offset.
    RowControlInput base;
    base.row = 3;
    base.scrollPosition = 1;
    base.rowHeight = 20;
    base.columnOffset = 0;
    base.hasBorder = true;
    base.listLeft = 50;
    base.listTop = 30;
    base.listWidth = 300;
    base.controlWidth = 40;
    base.controlHeight = 15;

    RowControlInput leftInset = base;
    leftInset.hasHeader = true;
    leftInset.headerHeight = 17;
    leftInset.allowExpandableRows = true;
    leftInset.insetValue = 10;
    leftInset.insetRows = true;
    leftInset.columnOffset = 14;

    RowControlInput rightOverlay = base;
    rightOverlay.alignment = rowControlAlignmentValues::right;
    rightOverlay.overlaysContent = true;
    RowControlInput rightLegacy = rightOverlay;
    rightLegacy.overlaysContent = false;
    RowControlInput anyOtherValue = rightLegacy;
    anyOtherValue.alignment = rowControlAlignmentValues(5);

    struct Case {
        const char* name;
        RowControlInput input;
        RowControlPlacement placement;
    };
    // Left x adds up the list's left, the border's 1, the column offset, 4, the inset and, here,
    // 15 more. A left control pushes its row's text by its width plus 4 (44) plus the column
    // offset. Right x is the right end less the width 40, 8, 2 and 4, and 16 more without overlay
    // bars. The header's 17 moves the top from 73 to 90.
    const Case cases[] = {
        // y: 1 + (3 - 1) * 20 + 2.5 = 43.5, dropped to 73 after adding the top.
        {"left, plain", base, {50 + 1 + 4, 30 + 43, 44}},
        {"left, border, header, expandable, inset", leftInset, {50 + 1 + 14 + 4 + 10 + 15, 30 + 60, 14 + 44}},
        {"right, overlay bars", rightOverlay, {50 + 300 - (40 + 8 + 2 + 4), 30 + 43, 0}},
        {"right, legacy bars", rightLegacy, {50 + 300 - (40 + 8 + 2 + 4 + 16), 30 + 43, 0}},
        {"any other alignment is right", anyOtherValue, {50 + 300 - (40 + 8 + 2 + 4 + 16), 30 + 43, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RowControlPlacement placement = rowControlPlacement(c.input);
        EXPECT_EQ(placement.left, c.placement.left);
        EXPECT_EQ(placement.top, c.placement.top);
        EXPECT_EQ(placement.cellTextOffset, c.placement.cellTextOffset);
    }

    // Row 0 seen from scroll position 2 lies two rows above the list's top, so the placement goes
    // negative.
    RowControlInput negative = base;
    negative.row = 0;
    negative.scrollPosition = 2;
    negative.listTop = 0;
    // 1 + (0 - 2) * 20 + 2 = -37: dropping the fraction goes towards zero.
    negative.controlHeight = 17;  // -37.5
    EXPECT_EQ(rowControlPlacement(negative).top, -37);
}

TEST(KLListboxForAquaGeometry, VisibleRowsTextStartAndChevron)
{
    // Consistent with the first row plus the whole rows that fit: 0 + 200 / 20 = 10, and 4 +
    // floor((215 - 17) / 20) = 4 + 9 = 13.
    EXPECT_EQ(visibleRowLimit(0, 200, 0, 20), 10);
    EXPECT_EQ(visibleRowLimit(4, 215, 17, 20), 13);
    // A row height of 0 gives back the first row, 4, unchanged.
    EXPECT_EQ(visibleRowLimit(4, 200, 0, 0), 4);

    struct TextCase {
        rowStyleValues effective;
        bool allowExpandable;
        bool rowExpandable;
        double x;
    };
    // Text starts 10 in only for inset rows with expandable rows allowed on a row that isn't
    // itself expandable; every other case starts at 2.
    const TextCase texts[] = {
        {rowStyleValues::inset, true, false, 10},
        {rowStyleValues::inset, true, true, 2},
        {rowStyleValues::inset, false, false, 2},
        {rowStyleValues::plain, true, false, 2},
    };
    for (const TextCase& c : texts) {
        SCOPED_TRACE(testing::Message() << int(c.effective) << c.allowExpandable << c.rowExpandable);
        EXPECT_EQ(cellTextX(0, c.effective, c.allowExpandable, c.rowExpandable), c.x);
    }

    // With the arguments 0, 0, 20, 10 the open chevron points down, its apex at (10, 7) with arms
    // 3.5 to either side at y 3.
    const Chevron down = disclosureChevron(true, 0, 0, 20, 10);
    EXPECT_EQ(down.first, QLineF(6.5, 3, 10, 7));
    EXPECT_EQ(down.second, QLineF(10, 7, 13.5, 3));
    // The closed chevron points right, its apex at (12, 5), spanning y 1.5 to 8.5 from x 8.
    const Chevron right = disclosureChevron(false, 0, 0, 20, 10);
    EXPECT_EQ(right.first, QLineF(8, 1.5, 12, 5));
    EXPECT_EQ(right.second, QLineF(12, 5, 8, 8.5));
}

}
