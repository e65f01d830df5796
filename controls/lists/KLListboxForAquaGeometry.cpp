/*
 * Pure helpers that turn the list's style settings and metrics into concrete numbers: the resolved
 * row style and its inset, the border's look, the stacked row box frames, which colour a row gets,
 * the scroller flags, where a row control sits, how many rows are visible, the text x position and
 * the disclosure chevron's lines. They share no state; each takes everything it needs as
 * arguments.
 */
#include "controls/lists/KLListboxForAquaGeometry.h"

#include <cmath>

namespace KLListboxForAquaGeometry {

// Automatic resolves by the flag; any other value except inset becomes plain.
rowStyleValues effectiveRowStyle(rowStyleValues style, bool atLeastBigSur)
{
    if (style == rowStyleValues::automatic)
        return atLeastBigSur ? rowStyleValues::inset : rowStyleValues::plain;
    return style == rowStyleValues::inset ? rowStyleValues::inset : rowStyleValues::plain;
}

double insetValue(rowStyleValues effective)
{
    return effective == rowStyleValues::inset ? 10.0 : 0.0;
}

// Only inset rows without expandable rows get the 14-point offset.
int initialColumnOffset(rowStyleValues effective, bool allowExpandableRows)
{
    return effective == rowStyleValues::inset && !allowExpandableRows ? 14 : 0;
}

// Automatic is resolved first; a style outside the three known ones leaves the first member empty.
BorderLook borderLook(borderStyleValues style, bool atLeastMonterey)
{
    if (style == borderStyleValues::automatic)
        style = atLeastMonterey ? borderStyleValues::rounded : borderStyleValues::bezel;
    switch (style) {
    case borderStyleValues::none:
        return {false, 0.0, 0.0};
    case borderStyleValues::bezel:
        return {true, 0.0, 0.0};
    case borderStyleValues::rounded:
        return {false, 8.0, 1.0};
    default:
        return {std::nullopt, 0.0, 0.0};
    }
}

bool hasBorder(borderStyleValues style)
{
    return style != borderStyleValues::none;
}

bool roundedFocusRing(borderStyleValues style, bool atLeastMonterey)
{
    return style == borderStyleValues::rounded || (style == borderStyleValues::automatic && atLeastMonterey);
}

// A row height of zero or less gives an empty layout. Example: a box height of 100 and a row
// height of 20 give last = trunc(100 / 20 + 1) = 6, so seven frames; with a border and no header,
// y starts at 80 and falls by 20 per frame down to -40.
RowBoxLayout rowBoxes(const RowBoxInput& input)
{
    RowBoxLayout layout;
    const double h = input.rowHeight;
    if (h <= 0)
        return layout;
    const auto last = static_cast<int64_t>(std::trunc(input.boxHeight / h + 1.0));
    QRectF r(0.0, 0.0, input.listWidth, h);
    if (input.inset) {
        r.setX(10.0);
        // Inset rows keep 10 on each side plus 15 when the scroll bar does not overlay; a width of
        // 300 gives 265.
        r.setWidth(input.listWidth - 20.0 - (input.overlaysContent ? 0.0 : 15.0));
        layout.cornerRadius = 6.0;
    }
    double y = input.boxHeight - h;
    if (!input.hasBorder)
        y += 1.0;
    if (input.hasHeader)
        y -= input.headerHeight;
    for (int64_t i = 0; i <= last; ++i) {
        r.moveTop(y);
        layout.frames.push_back(r);
        y -= h;
    }
    return layout;
}

RowFill rowFill(const RowFillInput& input)
{
    // A row at or past rowCount never counts as selected.
    const bool selected = input.row < input.rowCount && input.selected;
    if (selected)
        return input.emphasized ? RowFill::selection : RowFill::unemphasizedSelection;
    return input.style == backgroundStyleValues::alternating ? RowFill::alternate : RowFill::fixed;
}

// Allowed never fixes the colours, followConcealer follows the blocking flag, and every other
// value fixes them.
bool usesFixedRowColors(wallpaperTintingValues tinting, bool concealerBlocking)
{
    if (tinting == wallpaperTintingValues::allowed)
        return false;
    if (tinting == wallpaperTintingValues::followConcealer)
        return concealerBlocking;
    return true;
}

// Styles 0 to 2 give fixed flags, 3 follows the system's preference, and any other value gives no
// flags.
std::optional<ScrollerFlags> scrollerFlags(int64_t style, bool systemPrefersOverlay)
{
    switch (style) {
    case 0:
        return ScrollerFlags{false, true};
    case 1:
        return ScrollerFlags{true, false};
    case 2:
        return ScrollerFlags{false, false};
    case 3:
        return ScrollerFlags{systemPrefersOverlay, !systemPrefersOverlay};
    default:
        return std::nullopt;
    }
}

RowControlPlacement rowControlPlacement(const RowControlInput& in)
{
    const double leftInset = in.columnOffset + 4.0 + in.insetValue + (in.allowExpandableRows ? 15.0 : 0.0);
    const double rightReserve = 4.0 + (in.insetRows ? 14.0 : 0.0) + (in.overlaysContent ? 0.0 : 16.0);
    const double border = in.hasBorder ? 1.0 : 0.0;
    const double header = in.hasHeader ? in.headerHeight : 0.0;
    // Example: row 5, scroll position 2, row height 20, control height 16, with a border and no
    // header: 1 + 60 + 2 = 63.
    const double y = border + header + (in.row - in.scrollPosition) * in.rowHeight +
                     (in.rowHeight - in.controlHeight) / 2.0;
    const bool left = in.alignment == rowControlAlignmentValues::left;
    // Right alignment subtracts the border twice, once for each side.
    const double x = left ? border + leftInset
                          : in.listWidth - (in.controlWidth + 8.0 + border + border + rightReserve);
    RowControlPlacement placement;
    placement.left = static_cast<int>(std::trunc(in.listLeft + x));
    placement.top = static_cast<int>(std::trunc(in.listTop + y));
    // A left-aligned control pushes the cell text past the control's width plus 4.
    placement.cellTextOffset =
        left ? in.columnOffset + static_cast<int>(std::trunc(in.controlWidth)) + 4 : in.columnOffset;
    return placement;
}

int visibleRowLimit(int scrollPosition, double listHeight, double headerHeight, double rowHeight)
{
    if (rowHeight <= 0)
        return scrollPosition;
    // Example: scroll position 3, list height 220, header 20 and row height 20 give 3 + 10 = 13.
    return static_cast<int>(std::trunc(scrollPosition + (listHeight - headerHeight) / rowHeight));
}

double cellTextX(double x, rowStyleValues effective, bool allowExpandableRows, bool rowExpandable)
{
    const bool deeper = effective == rowStyleValues::inset && allowExpandableRows && !rowExpandable;
    return x + (deeper ? 10.0 : 2.0);
}

// Expanded gives a downward V 7 points wide; collapsed gives a right-pointing chevron 7 points
// tall, both centred in the rectangle.
Chevron disclosureChevron(bool expanded, double x, double y, double width, double height)
{
    const double cx = x + width * 0.5;
    const double cy = y + height * 0.5;
    if (expanded)
        return {QLineF(cx - 3.5, cy - 2.0, cx, cy + 2.0), QLineF(cx, cy + 2.0, cx + 3.5, cy - 2.0)};
    return {QLineF(cx - 2.0, cy - 3.5, cx + 2.0, cy), QLineF(cx + 2.0, cy, cx - 2.0, cy + 3.5)};
}

}
