#pragma once
// The window half's drawing helpers: list rows, inset edges, native drawing over a
// framework graphics, snapshots and pictures of views and images, and redraws.
#include "bridge/nsAppKit.h"

#include <cstdint>

class QWidget;

namespace fw {
class Control;
class Graphics;
class Picture;
}

namespace KIV {

// A list box's row background: the first alternating content colour over the whole
// graphics, the second over it when row leaves the remainder 1 on division by 2.
void drawAlternatingRows(const QWidget* listBox, fw::Graphics& g, int row, int column);

// An inset edge: the separator colour at y from x to x + width, then at y + 1 with
// transparency 65 and at y + 2 with 85.
void drawPocket(fw::Graphics& g, int x, int y, int width);

// Makes the graphics' painter the current native drawing context, saving its state,
// unless it already is; y runs down when flipped, else up from the bottom edge. True
// when it did so: only then does endNSDrawing belong to it.
bool beginNSDrawing(fw::Graphics& g, bool flipped);
void endNSDrawing(fw::Graphics& g);

// A snapshot of the control's view with its subviews, in its backing pixels; nil when
// the view has nothing to draw (no size).
ns::Ref<ns::Image> copyViewAsCGImage(const fw::Control& control);

// A picture of width × height points with the image drawn into it at that opacity
// (0 to 1); with doubleResolution it is held at twice the pixels. A nil image leaves
// it blank.
fw::Picture hostPictureFromNSImage(const ns::Image* image, int width, int height, double fraction,
                                   bool doubleResolution);

// This desktop has no visual-effect views (blurred, vibrant backgrounds), so there is
// none to add: the answer is always nil and the view is left as it was.
QWidget* addNSVisualEffectView(QWidget* view, int64_t material, int left, int top, int width, int height,
                               bool active, int64_t blendingMode);

// Marks the view and every view inside it for redrawing.
void NSView_invalidate(QWidget& view);

}
