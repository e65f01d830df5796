#pragma once
// Gives the program the window callbacks the framework's windows do not pass on:
// occlusion, screen and full-screen changes, the start of a move or of a live resize,
// where a sheet is placed, the full-screen presentation options and the tab bar's new
// tab. init installs one watcher over every window of the process, once; a window that
// wants the callbacks registers an object as its delegate, which the module holds only
// weakly (keyed by the window's pointer), so a delegate that has gone counts as none.
// Main thread only.
#include "bridge/FoundationTypes.h"
#include "bridge/NSObjectToHostMap.h"

#include <QString>
#include <QtGlobal>
#include <memory>

class QObject;
class QWidget;

namespace NSWindowDelegates {

// The callbacks, each given the window's pointer. The two by-reference parameters carry
// the delegate's answer back.
class NSWindowDelegate {
public:
    virtual ~NSWindowDelegate() = default;
    virtual void NSWindow_didChangeOcclusionState(quintptr window) { (void)window; }
    virtual void NSWindow_didChangeScreen(quintptr window) { (void)window; }
    virtual void NSWindow_willEnterFullScreen(quintptr window) { (void)window; }
    virtual void NSWindow_willExitFullScreen(quintptr window) { (void)window; }
    virtual void NSWindow_willMove(quintptr window) { (void)window; }
    virtual void NSWindow_willStartLiveResize(quintptr window) { (void)window; }
    virtual void NSWindow_willPositionSheetUsingRect(quintptr window, quintptr sheet, Foundation::NSRect& rect)
    {
        (void)window;
        (void)sheet;
        (void)rect;
    }
    virtual void NSWindow_willUseFullScreenPresentationOptions(quintptr window, quint64& options)
    {
        (void)window;
        (void)options;
    }
    virtual void NSWindow_newWindowForTab(quintptr window) { (void)window; }
};

// The registrations; null until init.
inline std::unique_ptr<NSObjectToHostMap> forwardingMap;

// Installs the watcher over every window and the sheet placement, and makes the map;
// later calls do nothing.
void init();
// From now on the window's callbacks go to the delegate, a QObject that implements
// NSWindowDelegate. A null window or delegate raises ns::NilObjectException.
void registerDelegateForWindow(QObject* delegate, QWidget* window);
// Removes the window's latest registration. Raises ns::NilObjectException for a null
// window or before init.
void unregisterWindow(QWidget* window);

// Whether the window can be seen: shown, not minimised and exposed on its screen.
bool isVisibleOnScreen(const QWidget& window);

// The forwarding handlers: the watcher calls them, and so may whoever raises the event.
// A window without a live delegate is ignored, and the proposed answers come back as
// they were.
void windowEventWithNotification(quintptr window, const QString& notificationName);
Foundation::NSRect windowWillPositionSheetUsingRect(quintptr window, quintptr sheet, Foundation::NSRect rect);
quint64 windowWillUseFullScreenPresentationOptions(quintptr window, quint64 options);
// The tab bar's new tab, given the window or one of its widgets; the desktop has no
// window tabs, so only a caller raises it.
void windowNewWindowForTab(QObject* receiver);

// Moves or resizes of a window that follow each other closer than this belong to one
// live move or resize.
constexpr int kLiveGestureGapMs = 500;

}
