#pragma once
// The native messages of the views that canvases and container controls draw in:
// trackpad gestures, the focus-ring mask, clipping, and changes of appearance and
// backing. Until a program installs its handlers the views behave as plain widgets
// (gestures go on to the parent, no focus ring, clipping to the exposed area). Once
// installed, the handlers serve every such view of the process; main thread only.
#include <functional>

class QEvent;
class QNativeGestureEvent;
class QPainter;
class QWidget;

namespace fw {

class CanvasViewMessages {
public:
    virtual ~CanvasViewMessages() = default;

    virtual void rotateWithEvent(QWidget& view, QNativeGestureEvent& event) = 0;
    virtual void magnifyWithEvent(QWidget& view, QNativeGestureEvent& event) = 0;
    virtual void smartMagnifyWithEvent(QWidget& view, QNativeGestureEvent& event) = 0;
    // Paints the shape of the view's focus ring into mask (view coordinates): whatever
    // it covers gets the ring around it.
    virtual void drawFocusRingMask(QWidget& view, QPainter& mask) = 0;
    // False: Paint is not clipped to the exposed part of the view.
    virtual bool wantsDefaultClipping(QWidget& view) = 0;
    virtual void viewDidChangeEffectiveAppearance(QWidget& view) = 0;
    virtual void viewDidChangeBackingProperties(QWidget& view) = 0;

    // The handlers are not owned and must outlive every view; nullptr removes them.
    static void install(CanvasViewMessages* messages);
    static CanvasViewMessages* installed();

    // For the views' event(): raises the message an event stands for; true when the
    // event has been used up (a gesture the handlers took).
    static bool dispatch(QWidget& view, QEvent* event);
};

// Draws a focus ring around what drawMask covers (view coordinates) with painter, which
// paints the view. Nothing when the mask stays empty.
void drawFocusRing(QWidget& view, QPainter& painter, const std::function<void(QPainter& mask)>& drawMask);

}
