#pragma once
// The styled list box's layout and colour choices as plain functions of its state: which
// row style and border are in effect, where the row boxes lie, which colour a row box
// takes, where a control embedded in a row sits, what the scroll bar style means and
// where the disclosure chevron's strokes run. Nothing here touches a widget, so every
// rule is tested as a table.
#include <QLineF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <vector>

namespace KLListboxForAquaGeometry {

enum class backgroundStyleValues : int64_t { solid = 0, alternating = 1, none = 2 };
enum class rowStyleValues : int64_t { plain = 0, inset = 1, automatic = 2 };
enum class borderStyleValues : int64_t { automatic = 0, bezel = 1, rounded = 2, none = 3 };
enum class wallpaperTintingValues : int64_t { allowed = 0, blocked = 1, followConcealer = 2 };
// Every value other than left places the control at the row's right end.
enum class rowControlAlignmentValues : int64_t { left = 0, right = 1 };

// automatic is inset from macOS 11 on, plain before; the result is plain or inset.
rowStyleValues effectiveRowStyle(rowStyleValues style, bool atLeastBigSur);
// 10 points for inset rows, else 0.
double insetValue(rowStyleValues effective);
// The first column's text offset the list starts with: 14 for inset rows unless the
// owner wants expandable rows.
int initialColumnOffset(rowStyleValues effective, bool allowExpandableRows);

struct BorderLook {
    // The framework's own border on or off; nothing for a value it leaves as it was.
    std::optional<bool> frameworkBorder;
    double cornerRadius = 0.0;
    double borderWidth = 0.0;
};
// automatic is rounded from macOS 12 on, bezel before.
BorderLook borderLook(borderStyleValues style, bool atLeastMonterey);
// Every border style but none counts as a border.
bool hasBorder(borderStyleValues style);
// Whether the focus ring follows the rounded border (radius 8) instead of the bounds.
bool roundedFocusRing(borderStyleValues style, bool atLeastMonterey);

struct RowBoxInput {
    double boxHeight = 0;  // the background box: the list's frame height
    double rowHeight = 0;
    double listWidth = 0;
    bool inset = false;
    bool overlaysContent = false;
    bool hasBorder = false;
    bool hasHeader = false;
    double headerHeight = 0;
};
struct RowBoxLayout {
    // Box 0 shows the first visible row. Frames are in the background box's unflipped
    // coordinates (origin bottom left), so box 0 lies at the top.
    std::vector<QRectF> frames;
    double cornerRadius = 0.0;
};
// As many boxes as whole rows fit in the height, plus two.
RowBoxLayout rowBoxes(const RowBoxInput& input);

enum class RowFill { selection, unemphasizedSelection, alternate, fixed };
struct RowFillInput {
    int row = 0;
    int rowCount = 0;
    bool selected = false;
    // The window is active, the list enabled and it (or a view inside it) has the focus.
    bool emphasized = false;
    backgroundStyleValues style = backgroundStyleValues::solid;
};
// Rows past the last row are never selected. For alternate, the colour is the one at
// index row mod 2 of the alternating pair.
RowFill rowFill(const RowFillInput& input);

// Whether the row colours are fixed copies that ignore the desktop's tinting.
bool usesFixedRowColors(wallpaperTintingValues tinting, bool concealerBlocking);

struct ScrollerFlags {
    bool overlaysContent = false;
    bool drawTrack = false;
};
// legacy 0, overlay 1, legacyWithoutTrack 2, systemPreferred 3 (overlay when the system
// prefers overlay bars); nothing for a value outside 0 to 3, which keeps the flags.
std::optional<ScrollerFlags> scrollerFlags(int64_t style, bool systemPrefersOverlay);

struct RowControlInput {
    int row = 0;
    int scrollPosition = 0;
    double rowHeight = 0;
    int columnOffset = 0;
    double insetValue = 0;
    bool allowExpandableRows = false;
    bool insetRows = false;
    bool overlaysContent = false;
    bool hasBorder = false;
    bool hasHeader = false;
    double headerHeight = 0;
    double listLeft = 0;
    double listTop = 0;
    double listWidth = 0;
    double controlWidth = 0;
    double controlHeight = 0;
    rowControlAlignmentValues alignment = rowControlAlignmentValues::left;
};
struct RowControlPlacement {
    int left = 0;  // in the list's own coordinate space, fraction dropped
    int top = 0;
    int cellTextOffset = 0;  // the first column's text offset of the row
};
RowControlPlacement rowControlPlacement(const RowControlInput& input);

// The first row below the rows in view; a row at or past it, or above scrollPosition, is
// out of view.
int visibleRowLimit(int scrollPosition, double listHeight, double headerHeight, double rowHeight);

// Where the first column's text starts: 10 points in for a row that cannot expand in an
// inset list with expandable rows, else 2.
double cellTextX(double x, rowStyleValues effective, bool allowExpandableRows, bool rowExpandable);

// The two strokes of the disclosure chevron in the widget's rectangle: pointing down
// when expanded, right when collapsed.
struct Chevron {
    QLineF first;
    QLineF second;
};
Chevron disclosureChevron(bool expanded, double x, double y, double width, double height);

}
