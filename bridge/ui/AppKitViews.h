#pragma once
// The AppKit module's views: a plain filled box, a view placed in a toolbar, a label's
// text in a colour, the poof effect, and the drawing context behind a graphics object.
// A native view is the control's QWidget.
#include "bridge/AppKitFunctions.h"
#include "bridge/FoundationTypes.h"
#include "bridge/nsAppKit.h"

#include <cstdint>

class QLabel;
class QPainter;
class QToolBar;
class QWidget;

namespace fw {
class Graphics;
}

namespace AppKit {

// A new borderless box with that frame, filled with the colour when one is given. The
// caller owns it (and gives it a parent).
QWidget* NSBox_create(const Foundation::NSRect& frame, int64_t autoresizingMask, const ns::Color* fillColor);

// Puts the view into the toolbar in place of the item at the zero-based index, its
// size fixed to the view's plus 5 by 2 points.
void NSToolbar_setNSView(QToolBar& toolbar, QWidget* view, int index);

// The effect centred on a point of the view (the poof of a removed item: a puff that
// fades out over a moment).
void NSShowAnimationEffectInView(QWidget& view, NSAnimationEffect effect, const Foundation::NSPoint& point,
                                 const Foundation::NSSize& size);

// The label's text drawn in the colour, keeping its font, weight, alignment and
// underline; a font the system lacks becomes the system font at the label's size.
void setTextNSColor(QLabel& label, const ns::Color* color);

}

namespace CoreGraphics {

// The painter the graphics object draws with, valid while it draws.
QPainter& CGContextInstance(fw::Graphics& graphics);

}
