/*
 * Routes canvas and container view messages to registered delegate objects. init installs one
 * CanvasViewForwarding for all such views and creates the table, and registration maps a view's
 * address to a weak pointer to its object. Each message looks up the view, casts the object to
 * HostCanvasDelegate and calls it. It falls back to a fixed answer when the table is absent, the
 * view is unknown, or the object is destroyed or not a HostCanvasDelegate.
 */
#include "controls/integration/HostCanvasDelegates.h"

#include "bridge/nsObject.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/CanvasView.h"
#include "fw/ui/ContainerControl.h"
#include "kit/KIVSystem.h"

#include <QHash>
#include <QPainter>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>

namespace HostCanvasDelegates {

namespace {

// The forwarding table: a view's address to its delegate, held weakly; none before init.
std::optional<QHash<const QWidget*, QPointer<QObject>>>& forwardingDictionary()
{
    // Kept empty until init, which lets register and unregister detect a call made before init and
    // refuse it.
    static std::optional<QHash<const QWidget*, QPointer<QObject>>> table;
    return table;
}

HostCanvasDelegate* canvasDelegateFor(const QWidget* view)
{
    auto& table = forwardingDictionary();
    if (!table)
        return nullptr;
    // value gives a null QPointer for an unknown view, and a QPointer turns null once its object
    // is destroyed, so both cases fall through to the fixed answers.
    const QPointer<QObject> held = table->value(view);
    return held ? dynamic_cast<HostCanvasDelegate*>(held.data()) : nullptr;
}

void fillCanvasBounds(QWidget* view, QPainter& context)
{
    context.fillRect(view->rect(), Qt::black);
}

class CanvasViewForwarding : public fw::CanvasViewMessages {
public:
    void rotateWithEvent(QWidget& view, QNativeGestureEvent& event) override { handlerRotate(&view, &event); }
    void magnifyWithEvent(QWidget& view, QNativeGestureEvent& event) override { handlerMagnify(&view, &event); }
    void smartMagnifyWithEvent(QWidget& view, QNativeGestureEvent& event) override
    {
        handlerSmartMagnify(&view, &event);
    }
    // The handler's boolean is dropped here, since the view's message returns nothing.
    void drawFocusRingMask(QWidget& view, QPainter& mask) override { handleDrawFocusRingMask(&view, mask); }
    bool wantsDefaultClipping(QWidget& view) override { return handleWantsDefaultClipping(&view); }
    void viewDidChangeEffectiveAppearance(QWidget& view) override { handlerviewDidChangeEffectiveAppearance(&view); }
    void viewDidChangeBackingProperties(QWidget& view) override { handleviewDidChangeBackingProperties(&view); }
};

void registerCanvasView(QObject* delegate, QWidget* view)
{
    auto& table = forwardingDictionary();
    if (!table || !view)
        throw ns::NilObjectException("HostCanvasDelegates: no forwarding table or no control");
    // insert replaces an earlier entry for the same view; a null delegate is stored as a null
    // pointer and so acts like no registration.
    table->insert(view, QPointer<QObject>(delegate));
}

void unregisterCanvasView(QWidget* view, const char* closedMessage)
{
    // A null view only logs closedMessage and returns before the table is checked, so this case
    // raises nothing even before init.
    if (!view) {
        KIV::log(QString::fromLatin1(closedMessage));
        return;
    }
    auto& table = forwardingDictionary();
    if (!table)
        throw ns::NilObjectException("HostCanvasDelegates: no forwarding table");
    table->remove(view);
}

}

void init()
{
    static bool installed = false;
    // The flag makes repeated calls return at once, so the forwarding is installed and the table
    // created only once.
    if (installed)
        return;
    static CanvasViewForwarding forwarding;
    fw::CanvasViewMessages::install(&forwarding);
    installed = true;
    // The table is created after install; a message arriving in between finds no table and gets
    // the fixed answer.
    forwardingDictionary().emplace();
}

void registerCanvasDelegateObject(QObject* delegate, fw::Canvas* canvas)
{
    registerCanvasView(delegate, canvas);
}

void registerContainerDelegateObject(QObject* delegate, fw::ContainerControl* control)
{
    registerCanvasView(delegate, control);
}

void unregisterCanvas(fw::Canvas* canvas)
{
    unregisterCanvasView(
        canvas, "HostCanvasDelegates.unregisterCanvas trying to unregister a canvas that's already been closed");
}

void unregisterContainerControl(fw::ContainerControl* control)
{
    unregisterCanvasView(
        control,
        "HostCanvasDelegates.unregisterContainerControl trying to unregister a canvas that's already been closed");
}

void handlerRotate(QWidget* view, QNativeGestureEvent* event)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        delegate->gesture_rotate(view, event);
}

void handlerMagnify(QWidget* view, QNativeGestureEvent* event)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        delegate->gesture_magnify(view, event);
}

void handlerSmartMagnify(QWidget* view, QNativeGestureEvent* event)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        delegate->gesture_smartMagnify(view, event);
}

bool handleDrawFocusRingMask(QWidget* view, QPainter& context)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        return delegate->drawFocusRingMask(view, context);
    fillCanvasBounds(view, context);
    return false;
}

bool handleWantsDefaultClipping(QWidget* view)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        return !delegate->disableBoundsClipping(view);
    return true;
}

void handlerviewDidChangeEffectiveAppearance(QWidget* view)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        delegate->viewDidChangeEffectiveAppearance(view);
}

void handleviewDidChangeBackingProperties(QWidget* view)
{
    if (HostCanvasDelegate* delegate = canvasDelegateFor(view))
        delegate->viewDidChangeBackingProperties(view);
}

}
