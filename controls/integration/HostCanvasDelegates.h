#pragma once
// Forwards the native messages of every canvas and container control view to the program
// object registered for that view: trackpad gestures, the focus-ring mask, clipping and
// changes of appearance and backing. A view without a live registered object gets fixed
// answers: gestures are dropped, the focus ring surrounds the whole view, Paint is
// clipped as usual, and appearance and backing changes are ignored. Registrations are
// held weakly. Main thread only.
#include <QObject>
#include <concepts>

class QNativeGestureEvent;
class QPainter;
class QWidget;

namespace fw {
class Canvas;
class ContainerControl;
}

class HostCanvasDelegate {
public:
    virtual ~HostCanvasDelegate() = default;

    virtual void gesture_rotate(QWidget* view, QNativeGestureEvent* event) = 0;
    virtual void gesture_magnify(QWidget* view, QNativeGestureEvent* event) = 0;
    virtual void gesture_smartMagnify(QWidget* view, QNativeGestureEvent* event) = 0;
    // Draws the shape of the view's focus ring into context; the answer is not used.
    virtual bool drawFocusRingMask(QWidget* view, QPainter& context) = 0;
    // True when the view's drawing must not be clipped.
    virtual bool disableBoundsClipping(QWidget* view) = 0;
    virtual void viewDidChangeEffectiveAppearance(QWidget* view) = 0;
    virtual void viewDidChangeBackingProperties(QWidget* view) = 0;
};

// A delegate is a QObject so that the registration can hold it weakly.
template <class D>
concept HostCanvasDelegateObject = std::derived_from<D, QObject> && std::derived_from<D, HostCanvasDelegate>;

namespace HostCanvasDelegates {

// Installs the forwarding for every canvas and container view; once per process.
void init();

// The entry for the control's view becomes delegate (replacing an earlier one). Raises
// ns::NilObjectException before init or for a null control.
void registerCanvasDelegateObject(QObject* delegate, fw::Canvas* canvas);
void registerContainerDelegateObject(QObject* delegate, fw::ContainerControl* control);
template <HostCanvasDelegateObject D>
void registerDelegateForCanvas(D* delegate, fw::Canvas* canvas)
{
    registerCanvasDelegateObject(delegate, canvas);
}
template <HostCanvasDelegateObject D>
void registerDelegateForContainerControl(D* delegate, fw::ContainerControl* control)
{
    registerContainerDelegateObject(delegate, control);
}

// Removes the entry of the control's view. A null control is logged, not an error;
// before init raises ns::NilObjectException.
void unregisterCanvas(fw::Canvas* canvas);
void unregisterContainerControl(fw::ContainerControl* control);

// The handlers of the views' messages.
void handlerRotate(QWidget* view, QNativeGestureEvent* event);
void handlerMagnify(QWidget* view, QNativeGestureEvent* event);
void handlerSmartMagnify(QWidget* view, QNativeGestureEvent* event);
bool handleDrawFocusRingMask(QWidget* view, QPainter& context);
bool handleWantsDefaultClipping(QWidget* view);
void handlerviewDidChangeEffectiveAppearance(QWidget* view);
void handleviewDidChangeBackingProperties(QWidget* view);

}
