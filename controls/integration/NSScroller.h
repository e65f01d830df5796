#pragma once
// The scrollers of the process's list boxes, changed once: a program object registered for
// a scroller decides whether its knob slot is drawn, and hears when the desktop's
// preferred scroller style changes. Registrations are held weakly; a scroller without a
// live one draws as before. Main thread only.
#include "bridge/AppKitFunctions.h"

#include <QObject>
#include <QString>
#include <concepts>

class QPainter;
class QRect;

namespace fw {
class Scroller;
}

namespace ns {
class Notification;
}

class NSScrollerDelegate {
public:
    virtual ~NSScrollerDelegate() = default;

    // False: the scroller draws no knob slot.
    virtual bool shouldDrawTrack() = 0;
    virtual AppKit::NSScrollerStyleValue styleGet() = 0;
    virtual void styleSet(AppKit::NSScrollerStyleValue style) = 0;
};

template <class D>
concept NSScrollerDelegateObject = std::derived_from<D, QObject> && std::derived_from<D, NSScrollerDelegate>;

namespace NSScroller {

// The style with which a delegate follows the desktop's preferred scroller style.
inline constexpr auto kScrollerStyleFollowsSystem = AppKit::NSScrollerStyleValue(3);
// The notification a change of the preferred style posts to the default centre.
inline constexpr char kPreferredScrollerStyleDidChange[] = "NSPreferredScrollerStyleDidChangeNotification";

// True once hack has run.
bool hacked();
// Installs the knob-slot drawing and the style-change handler; once per process.
void hack();

// Registers delegate for the scroller (another entry when it has one). Raises
// ns::NilObjectException before hack.
void notificationMapAddObject(const fw::Scroller* scroller, QObject* delegate);
template <NSScrollerDelegateObject D>
void notificationMapAdd(const fw::Scroller* scroller, D* delegate)
{
    notificationMapAddObject(scroller, delegate);
}
// Removes every entry of that object and every entry whose object is gone.
void notificationMapRemove(const QObject* delegate);

// The scrollers' knob-slot drawing, and the handler of the style notification.
void drawSlot(fw::Scroller& scroller, QPainter& painter, const QRect& slot, bool highlight);
void scrollerStyleChangedHandler(const QString& name, ns::Notification* notification);

}
