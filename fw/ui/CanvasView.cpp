/*
 * Holds the process's one set of view message handlers in a function-local static pointer and
 * routes a view's Qt events to them. Rotation, zoom and smart-zoom gestures are used up; palette
 * and screen changes are reported but passed on, so the widget still handles them. drawFocusRing
 * turns a mask that the handlers paint into an outline stroked over the view.
 */
#include "fw/ui/CanvasView.h"

#include <QBitmap>
#include <QEvent>
#include <QImage>
#include <QNativeGestureEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QRegion>
#include <QWidget>

namespace fw {

namespace {

CanvasViewMessages*& canvasViewMessages()
{
    // A function-local static is set up on first call, whatever the order of static
    // initialisation.
    static CanvasViewMessages* messages = nullptr;
    return messages;
}

constexpr int kFocusRingWidth = 3;

}

void CanvasViewMessages::install(CanvasViewMessages* messages)
{
    canvasViewMessages() = messages;
}

CanvasViewMessages* CanvasViewMessages::installed()
{
    return canvasViewMessages();
}

bool CanvasViewMessages::dispatch(QWidget& view, QEvent* event)
{
    CanvasViewMessages* messages = installed();
    if (!messages)
        return false;
    switch (event->type()) {
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::RotateNativeGesture:
            messages->rotateWithEvent(view, *gesture);
            break;
        case Qt::ZoomNativeGesture:
            messages->magnifyWithEvent(view, *gesture);
            break;
        case Qt::SmartZoomNativeGesture:
            messages->smartMagnifyWithEvent(view, *gesture);
            break;
        default:
            // Other gestures (pan, swipe) go on to the widget and its parent.
            return false;
        }
        // The view answers these itself: they reach no other widget.
        event->accept();
        return true;
    }
    case QEvent::PaletteChange:
        messages->viewDidChangeEffectiveAppearance(view);
        // False lets QWidget::event handle the palette change as usual.
        return false;
    case QEvent::ScreenChangeInternal:
        messages->viewDidChangeBackingProperties(view);
        return false;
    default:
        return false;
    }
}

void drawFocusRing(QWidget& view, QPainter& painter, const std::function<void(QPainter& mask)>& drawMask)
{
    QImage mask(view.size(), QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter maskPainter(&mask);
        maskPainter.setPen(Qt::NoPen);
        maskPainter.setBrush(Qt::black);
        drawMask(maskPainter);
    }
    // Painted pixels, whatever their colour, become the set bits of a one-bit bitmap and so the
    // covered region.
    const QRegion covered(QBitmap::fromImage(mask.createAlphaMask()));
    if (covered.isEmpty())
        return;
    QPainterPath outline;
    outline.addRegion(covered);
    QColor ring = view.palette().color(QPalette::Highlight);
    ring.setAlpha(180);
    painter.save();
    // The pen is centred on the outline, so half its width lies outside the mask; clipping to the
    // exposed area could cut it.
    painter.setClipping(false);
    painter.setPen(QPen(ring, kFocusRingWidth));
    painter.setBrush(Qt::NoBrush);
    // simplified merges the region's rectangles into one outline, so the edges between them are
    // not stroked.
    painter.drawPath(outline.simplified());
    painter.restore();
}

}
