/*
 * Forwards window events that the framework does not report to per-window delegate objects. One
 * application-wide event filter turns expose, show, hide, screen, state, move and resize events of
 * top-level widgets into notification names, and windowEventWithNotification maps each name to one
 * NSWindowDelegate callback; sheet placement goes through a hook on the dialog host. Delegates are
 * found through forwardingMap, which is keyed by the window's address and holds them weakly, so
 * nothing is found before init. Visibility and the last move or resize time are kept as dynamic
 * properties on each window.
 */
#include "controls/integration/NSWindowDelegates.h"

#include "bridge/Log.h"
#include "bridge/nsObject.h"
#include "bridge/nsSystem.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <QWindowStateChangeEvent>
#include <exception>

namespace NSWindowDelegates {

namespace {

// The names windowEventWithNotification compares against; a caller outside the watcher must pass
// one of these strings to reach a callback.
const QString kOcclusion = QStringLiteral("NSWindowDidChangeOcclusionStateNotification");
const QString kScreen = QStringLiteral("NSWindowDidChangeScreenNotification");
const QString kEnterFullScreen = QStringLiteral("NSWindowWillEnterFullScreenNotification");
const QString kExitFullScreen = QStringLiteral("NSWindowWillExitFullScreenNotification");
const QString kWillMove = QStringLiteral("NSWindowWillMoveNotification");
const QString kWillStartLiveResize = QStringLiteral("NSWindowWillStartLiveResizeNotification");

// Per-window state the watcher keeps as dynamic properties of the window.
constexpr char kVisibleProperty[] = "NSWindowDelegates.visible";
constexpr char kLastMoveProperty[] = "NSWindowDelegates.lastMove";
constexpr char kLastResizeProperty[] = "NSWindowDelegates.lastResize";

// key is the window's address; zero, a missing map, an unregistered window, a destroyed delegate
// or an object that is not an NSWindowDelegate all give null.
NSWindowDelegate* delegateOf(quintptr key)
{
    if (!forwardingMap || key == 0)
        return nullptr;
    const void* pointer = reinterpret_cast<const void*>(key);
    QPointer<QObject> found;
    // The map's most recent entry is tried first; if it belongs to another window or its object is
    // gone, the full lookup decides.
    if (forwardingMap->lastItem && forwardingMap->lastItem->pointer == key)
        found = forwardingMap->lastItem->ref;
    if (!found) {
        const std::optional<QPointer<QObject>> entry = forwardingMap->lookup(pointer);
        if (!entry)
            return nullptr;
        found = *entry;
    }
    return found ? dynamic_cast<NSWindowDelegate*>(found.data()) : nullptr;
}

// A delegate's failure ends at the exception report, not in the event loop.
template <class Body>
void callDelegate(Body&& body)
{
    try {
        body();
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
    }
}

// True when this move or resize starts a new gesture: none came shortly before.
bool startsGesture(QWidget& window, const char* property)
{
    // The stamp is rewritten on every event, so a steady stream of moves 100 ms apart counts as
    // one gesture however long it lasts; events at 0, 100 and 700 ms give true, false, true (600 ≥
    // 500).
    const auto now = static_cast<qint64>(fw::Microseconds() / 1000);
    const QVariant last = window.property(property);
    window.setProperty(property, now);
    return !last.isValid() || now - last.toLongLong() >= kLiveGestureGapMs;
}

void noteVisibility(QWidget& window)
{
    const bool visible = isVisibleOnScreen(window);
    const QVariant before = window.property(kVisibleProperty);
    window.setProperty(kVisibleProperty, visible);
    // With no earlier record, only becoming visible is reported; after that, any change of the
    // flag is.
    if (before.isValid() ? before.toBool() != visible : visible)
        windowEventWithNotification(reinterpret_cast<quintptr>(&window), kOcclusion);
}

// Watches every window of the process and forwards what the desktop tells about them.
class WindowEventWatcher : public QObject {
public:
    // Installed on the application, so it sees events for every object; it always returns false,
    // so nothing is consumed.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        // Expose is delivered to the native QWindow, not the widget, so exposed looks up the
        // widget that owns it.
        case QEvent::Expose:
            if (auto* surface = qobject_cast<QWindow*>(watched))
                exposed(*surface);
            break;
        case QEvent::Show:
        case QEvent::Hide:
            if (QWidget* window = topLevel(watched))
                noteVisibility(*window);
            break;
        case QEvent::ScreenChangeInternal:
            if (QWidget* window = topLevel(watched))
                windowEventWithNotification(key(window), kScreen);
            break;
        case QEvent::WindowStateChange:
            if (QWidget* window = topLevel(watched))
                stateChanged(*window, static_cast<QWindowStateChangeEvent&>(*event));
            break;
        case QEvent::Move:
            // A hidden window's moves and resizes are ignored and leave its stamp unchanged.
            if (QWidget* window = topLevel(watched); window && window->isVisible()
                                                      && startsGesture(*window, kLastMoveProperty))
                windowEventWithNotification(key(window), kWillMove);
            break;
        case QEvent::Resize:
            if (QWidget* window = topLevel(watched); window && window->isVisible()
                                                      && startsGesture(*window, kLastResizeProperty))
                windowEventWithNotification(key(window), kWillStartLiveResize);
            break;
        default:
            break;
        }
        return false;
    }

private:
    static quintptr key(QWidget* window) { return reinterpret_cast<quintptr>(window); }

    static QWidget* topLevel(QObject* watched)
    {
        auto* widget = qobject_cast<QWidget*>(watched);
        return widget && widget->isWindow() ? widget : nullptr;
    }

    static void exposed(QWindow& surface)
    {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->windowHandle() == &surface) {
                noteVisibility(*window);
                return;
            }
        }
    }

    static void stateChanged(QWidget& window, const QWindowStateChangeEvent& event)
    {
        // Only the full-screen flag decides the enter and exit notices; minimising or restoring
        // reaches delegates through the occlusion check below.
        const bool was = event.oldState().testFlag(Qt::WindowFullScreen);
        const bool is = window.windowState().testFlag(Qt::WindowFullScreen);
        if (!was && is)
            windowEventWithNotification(key(&window), kEnterFullScreen);
        else if (was && !is)
            windowEventWithNotification(key(&window), kExitFullScreen);
        noteVisibility(window);
    }
};

bool& hacked()
{
    static bool installed = false;
    return installed;
}

}

void init()
{
    if (hacked())
        return;
    // The desktop has no window tabs, so the tab bar never asks for a new tab.
    ns::log(QStringLiteral("NSWindowDelegates.init windowTabbing not available on this system: ")
            + ns::ProcessInfo::current()->operatingSystemVersionString());
    // Filtering the application object sees the events of every window, including windows created
    // later.
    QCoreApplication::instance()->installEventFilter(new WindowEventWatcher);
    // The proposed rect goes to the window's delegate as an NSRect and comes back rounded to whole
    // pixels; with no delegate it comes back unchanged.
    fw::DialogHost::setSheetPlacement([](QWidget& window, QWidget& sheet, const QRect& proposed) {
        const Foundation::NSRect placed = windowWillPositionSheetUsingRect(
            reinterpret_cast<quintptr>(&window), reinterpret_cast<quintptr>(&sheet),
            Foundation::NSMakeRect(proposed.x(), proposed.y(), proposed.width(), proposed.height()));
        return QRect(qRound(placed.origin.x), qRound(placed.origin.y), qRound(placed.size.width),
                     qRound(placed.size.height));
    });
    hacked() = true;
    // registerDelegateForWindow tests this map, not hacked, to decide whether init is needed.
    forwardingMap = std::make_unique<NSObjectToHostMap>();
}

void registerDelegateForWindow(QObject* delegate, QWidget* window)
{
    if (!window || !delegate)
        throw ns::NilObjectException("NSWindowDelegates.registerDelegateForWindow: no window or delegate");
    // Registering is allowed before init; the first registration installs the watcher.
    if (!forwardingMap)
        init();
    forwardingMap->register_(window, delegate);
    // Seeds the visibility record, so the next show, hide or expose is compared with the state at
    // registration rather than treated as a first sighting.
    window->setProperty(kVisibleProperty, isVisibleOnScreen(*window));
}

void unregisterWindow(QWidget* window)
{
    if (!window || !forwardingMap)
        throw ns::NilObjectException("NSWindowDelegates.unregisterWindow: no window or no registrations");
    forwardingMap->unregister(window);
}

bool isVisibleOnScreen(const QWidget& window)
{
    const QWindow* surface = window.windowHandle();
    // isExposed is checked last because the native surface may not exist yet for a window that was
    // never shown.
    return window.isVisible() && !window.isMinimized() && surface && surface->isExposed();
}

void windowEventWithNotification(quintptr window, const QString& notificationName)
{
    NSWindowDelegate* delegate = delegateOf(window);
    if (!delegate)
        return;
    callDelegate([&] {
        if (notificationName == kOcclusion)
            delegate->NSWindow_didChangeOcclusionState(window);
        else if (notificationName == kScreen)
            delegate->NSWindow_didChangeScreen(window);
        else if (notificationName == kEnterFullScreen)
            delegate->NSWindow_willEnterFullScreen(window);
        else if (notificationName == kExitFullScreen)
            delegate->NSWindow_willExitFullScreen(window);
        else if (notificationName == kWillMove)
            delegate->NSWindow_willMove(window);
        else if (notificationName == kWillStartLiveResize)
            delegate->NSWindow_willStartLiveResize(window);
        else
            ns::log(QStringLiteral("NSWindowDelegates.windowEventWithNotification unhandled notification: \"")
                    + notificationName + QStringLiteral("\"."));
    });
}

Foundation::NSRect windowWillPositionSheetUsingRect(quintptr window, quintptr sheet, Foundation::NSRect rect)
{
    NSWindowDelegate* delegate = delegateOf(window);
    if (!delegate)
        return rect;
    // The delegate edits a copy seeded with the proposal; if it changes nothing, the proposal is
    // returned.
    Foundation::NSRect answer = rect;
    callDelegate([&] { delegate->NSWindow_willPositionSheetUsingRect(window, sheet, answer); });
    return answer;
}

quint64 windowWillUseFullScreenPresentationOptions(quintptr window, quint64 options)
{
    NSWindowDelegate* delegate = delegateOf(window);
    if (!delegate)
        return options;
    quint64 answer = options;
    callDelegate([&] { delegate->NSWindow_willUseFullScreenPresentationOptions(window, answer); });
    return answer;
}

void windowNewWindowForTab(QObject* receiver)
{
    auto* widget = qobject_cast<QWidget*>(receiver);
    if (!widget) {
        // A receiver that is not a widget is logged by class name, plus its object name when it
        // has one.
        QString description = receiver ? QString::fromLatin1(receiver->metaObject()->className()) : QStringLiteral("nil");
        if (receiver && !receiver->objectName().isEmpty())
            description += QStringLiteral(" \"") + receiver->objectName() + QLatin1Char('"');
        ns::log(QStringLiteral("NSWindowDelegates.windowNewWindowForTab unknown object type: ") + description);
        return;
    }
    // A child widget is resolved to its top-level window, because delegates are keyed by window.
    const auto window = reinterpret_cast<quintptr>(widget->window());
    if (NSWindowDelegate* delegate = delegateOf(window))
        callDelegate([&] { delegate->NSWindow_newWindowForTab(window); });
}

}
