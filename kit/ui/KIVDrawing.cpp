/*
 * Drawing helpers that paint list rows and inset edges, switch a framework graphics into native
 * drawing, and turn views and images into images and pictures. A file-local stack records which
 * painters beginNSDrawing has switched. Calls must nest: each endNSDrawing undoes the latest
 * beginNSDrawing on the same painter. Native colours are turned into framework colours through
 * colorOfNative, which falls back to a given colour.
 */
#include "kit/ui/KIVDrawing.h"

#include "bridge/AppKit.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/nsCollections.h"
#include "fw/ui/Control.h"
#include "fw/ui/Graphics.h"
#include "fw/ui/Picture.h"

#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <vector>

namespace KIV {

namespace {

// A pattern colour has no single RGB value, so it gets the fallback, as a null or non-colour
// object does.
fw::Color colorOfNative(const ns::Object* color, const QColor& fallback)
{
    const auto* native = ns::cast<ns::Color>(color);
    return fw::Color::fromQColor(native && !native->isPattern() ? native->rgb() : fallback);
}

// The painters that beginNSDrawing made current, innermost last.
std::vector<QPainter*>& nativeDrawingContexts()
{
    // A process-wide stack with no locking, so it is only used from the painting thread.
    static std::vector<QPainter*> contexts;
    return contexts;
}

}

void drawAlternatingRows(const QWidget* listBox, fw::Graphics& g, int row, int column)
{
    Q_UNUSED(column);
    // The list box's own palette, so that a window with an appearance of its own gets
    // its own rows; the system's colours for rows drawn outside a list box.
    fw::Color first;
    fw::Color second;
    // Without a list box, the system's two alternating colours are used, and white is the fallback
    // for either.
    if (listBox) {
        first = fw::Color::fromQColor(listBox->palette().color(QPalette::Active, QPalette::Base));
        second = fw::Color::fromQColor(listBox->palette().color(QPalette::Active, QPalette::AlternateBase));
    } else {
        const ns::Ref<ns::Array> colors = AppKit::NSColor_alternatingContentBackgroundColors();
        first = colorOfNative(colors->objectAtIndex(0), Qt::white);
        second = colorOfNative(colors->objectAtIndex(1), Qt::white);
    }
    g.setDrawingColor(first);
    g.FillRect(0, 0, g.Width(), g.Height());
    // Every row is filled with the first colour, and odd rows are then painted over with the
    // second.
    if (row % 2 == 1) {
        g.setDrawingColor(second);
        g.FillRect(0, 0, g.Width(), g.Height());
    }
}

void drawPocket(fw::Graphics& g, int x, int y, int width)
{
    const ns::Color* separator = AppKit::NSColor_seperatorColorToUse;
    // When there is no separator colour, the fallback is black at alpha 25.
    const fw::Color base = colorOfNative(separator, QColor(0, 0, 0, 25));
    // Saving and restoring the state puts the caller's drawing colour back afterwards.
    g.SaveState();
    const int transparencies[] = {base.alpha, 65, 85};
    for (int line = 0; line < 3; ++line) {
        fw::Color color = base;
        color.alpha = std::uint8_t(transparencies[line]);
        g.setDrawingColor(color);
        g.DrawLine(x, y + line, x + width, y + line);
    }
    g.RestoreState();
}

bool beginNSDrawing(fw::Graphics& g, bool flipped)
{
    QPainter& painter = g.painter();
    std::vector<QPainter*>& contexts = nativeDrawingContexts();
    // When the same painter is already on top, it is not saved again, and false tells the caller
    // not to call endNSDrawing. That call would pop the outer beginNSDrawing's entry.
    if (!contexts.empty() && contexts.back() == &painter)
        return false;
    painter.save();
    // Unflipped coordinates run up from the bottom edge. For example, with a height of 100, y = 10
    // lands 10 pixels above the bottom, at painter row 90.
    if (!flipped) {
        painter.translate(0, g.Height());
        painter.scale(1, -1);
    }
    contexts.push_back(&painter);
    return true;
}

void endNSDrawing(fw::Graphics& g)
{
    std::vector<QPainter*>& contexts = nativeDrawingContexts();
    QPainter& painter = g.painter();
    // A painter that is not on top of the stack is left alone, so an unmatched end does nothing.
    if (contexts.empty() || contexts.back() != &painter)
        return;
    contexts.pop_back();
    painter.restore();
}

ns::Ref<ns::Image> copyViewAsCGImage(const fw::Control& control)
{
    QWidget& view = control.widget();
    // A zero-sized widget has nothing to grab. grab also renders the widget's children.
    if (view.width() < 1 || view.height() < 1)
        return nullptr;
    const QImage snapshot = view.grab().toImage();
    if (snapshot.isNull())
        return nullptr;
    return ns::make<ns::Image>(snapshot);
}

fw::Picture hostPictureFromNSImage(const ns::Image* image, int width, int height, double fraction,
                                   bool doubleResolution)
{
    // With doubleResolution the picture's scale is 2.0, so its pixel size is twice width × height.
    fw::Picture picture(width, height, doubleResolution ? 2.0 : 1.0);
    if (image && !image->image().isNull()) {
        QPainter& painter = picture.graphics().painter();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        // The opacity is clamped, so a fraction of 1.5 draws fully opaque and -0.2 draws nothing.
        // The image is stretched to fill width × height.
        painter.setOpacity(std::clamp(fraction, 0.0, 1.0));
        painter.drawImage(QRectF(0, 0, width, height), image->image());
        painter.restore();
    }
    return picture;
}

QWidget* addNSVisualEffectView(QWidget* view, int64_t material, int left, int top, int width, int height,
                               bool active, int64_t blendingMode)
{
    Q_UNUSED(view);
    Q_UNUSED(material);
    Q_UNUSED(left);
    Q_UNUSED(top);
    Q_UNUSED(width);
    Q_UNUSED(height);
    Q_UNUSED(active);
    Q_UNUSED(blendingMode);
    return nullptr;
}

void NSView_invalidate(QWidget& view)
{
    view.update();
    // findChildren searches recursively, so every descendant widget is updated, not just the
    // direct children.
    for (QWidget* child : view.findChildren<QWidget*>())
        child->update();
}

}
