#pragma once
// The window half's control helpers: edges in window coordinates, fitting heights,
// pop-up rows by tag and image, toolbar items by name, and image wells.
#include "bridge/nsAppKit.h"

#include <QString>
#include <QVariant>
#include <cstdint>

class QLabel;

namespace fw {
class Control;
class ImageWell;
class PopupMenu;
class Toolbar;
}

namespace KIV {

// The control's left and top edges in its window's coordinates.
int trueLeft(const fw::Control& control);
int trueTop(const fw::Control& control);
// Left plus width, top plus height.
double right(const fw::Control& control);
double bottom(const fw::Control& control);

// The native control sizes. The widget keeps its size in the property
// kControlSizeProperty and gets the system font the system gives that size: regular
// and large 13 points, small 11, mini 9. This desktop's system font is the
// application's font, which stands for 13 points: regular and large get its size,
// small 11/13 and mini 9/13 of it. Other values count as regular.
enum NSControlSize : int64_t { NSControlSizeRegular = 0, NSControlSizeSmall = 1, NSControlSizeMini = 2,
                               NSControlSizeLarge = 3 };
inline constexpr char kControlSizeProperty[] = "NSControlSize";
// Raises ns::NilObjectException for a nil control.
void setControlSize(fw::Control* control, int64_t size);
// The size given to the control, regular when none was.
int64_t controlSize(const fw::Control& control);

// The height the label's text needs at the label's width. A label not yet in a window
// is logged and answers its current height.
double contentHeight(QLabel& label);

// Selects the first row whose tag equals value (raising the pop-up's Change); logs and
// leaves the selection when the pop-up has no rows or no row matches.
void selectViaTag(fw::PopupMenu& popup, const QVariant& value);
// The row's image at its own size; nothing happens beyond the last row.
void rowNSImage(fw::PopupMenu& popup, int row, const ns::Image* image);

// The zero-based index of the first toolbar item of that name (letter case ignored),
// -1 when none has it.
int itemIndexFromName(const fw::Toolbar& toolbar, const QString& name);

// The well's image; nil empties it.
void NSImage(fw::ImageWell& well, const ns::Image* image);

}
