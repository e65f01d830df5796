#pragma once
// The window half's control helpers: edges in window coordinates, fitting heights,
// pop-up rows by tag and image, toolbar items by name, and image wells.
#include "bridge/nsAppKit.h"

#include <QString>
#include <QVariant>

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
