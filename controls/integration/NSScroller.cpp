/*
 * Patches the framework's scroller once per process so that knob-slot drawing and changes of the
 * preferred style are routed to program objects registered per scroller. hack installs a
 * ScrollerForwarding instance as the framework's scroller message handler, observes the style
 * notification on the default centre, and then creates the weak forwarding map. Until then the map
 * is null, lookups find nothing and registration throws. drawSlot asks the registered delegate
 * whether to draw the track, and scrollerStyleChangedHandler hands kScrollerStyleFollowsSystem
 * back to each live delegate that holds it.
 */
#include "controls/integration/NSScroller.h"

#include "bridge/Foundation.h"
#include "bridge/NSObjectToHostMap.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/nsObject.h"
#include "fw/ui/Scroller.h"
#include "kit/KIVNotificationObserver.h"

#include <QPointer>
#include <memory>
#include <vector>

namespace NSScroller {

namespace {

// Null until hack creates it; every reader checks for null first.
std::unique_ptr<NSObjectToHostMap>& scrollerForwardingMap()
{
    static std::unique_ptr<NSObjectToHostMap> map;
    return map;
}

bool& scrollerPatchInstalled()
{
    static bool installed = false;
    return installed;
}

// Null when the map is missing, the scroller has no entry, its object has been destroyed, or the
// object is not an NSScrollerDelegate.
NSScrollerDelegate* scrollerDelegateFor(const fw::Scroller& scroller)
{
    if (!scrollerForwardingMap())
        return nullptr;
    const auto held = scrollerForwardingMap()->lookup(&scroller);
    return held && *held ? dynamic_cast<NSScrollerDelegate*>(held->data()) : nullptr;
}

class ScrollerForwarding : public fw::ScrollerMessages {
public:
    // Every framework knob-slot draw goes through drawSlot, which may skip it.
    void drawKnobSlotInRect(fw::Scroller& scroller, QPainter& painter, const QRect& slot, bool highlight) override
    {
        drawSlot(scroller, painter, slot, highlight);
    }
    // Delivered like the system's notice: posted to the default centre, handed out by
    // the kit's delivery timer.
    void preferredScrollerStyleDidChange() override
    {
        ns::NotificationObservers::of(Foundation::NSNotificationCenterDefaultCenter())
            .postNotificationName(QString::fromLatin1(kPreferredScrollerStyleDidChange), nullptr);
    }
};

}

bool hacked()
{
    return scrollerPatchInstalled();
}

void hack()
{
    // Later calls return at once, so the observer is added only once.
    if (scrollerPatchInstalled())
        return;
    // Static, so the installed handler outlives this call.
    static ScrollerForwarding forwarding;
    fw::ScrollerMessages::install(&forwarding);
    KIV::NSNotificationCenterAddObserver(Foundation::NSNotificationCenterDefaultCenter(),
                                         QString::fromLatin1(kPreferredScrollerStyleDidChange),
                                         KIV::NSNotificationCenterReceivedMessage(&scrollerStyleChangedHandler));
    scrollerForwardingMap() = std::make_unique<NSObjectToHostMap>();
    scrollerPatchInstalled() = true;
}

void notificationMapAddObject(const fw::Scroller* scroller, QObject* delegate)
{
    if (!scrollerForwardingMap())
        throw ns::NilObjectException("NSScroller.notificationMapAdd: no forwarding map");
    scrollerForwardingMap()->register_(scroller, delegate);
}

void notificationMapRemove(const QObject* delegate)
{
    if (scrollerForwardingMap())
        scrollerForwardingMap()->unregisterViaWeakRef(delegate);
}

void drawSlot(fw::Scroller& scroller, QPainter& painter, const QRect& slot, bool highlight)
{
    NSScrollerDelegate* delegate = scrollerDelegateFor(scroller);
    if (delegate && !delegate->shouldDrawTrack())
        return;
    scroller.drawOpaqueKnobSlotInRect(painter, slot, highlight);
}

void scrollerStyleChangedHandler(const QString& name, ns::Notification* notification)
{
    (void)name;
    (void)notification;
    // Before hack there are no delegates to tell.
    if (!scrollerForwardingMap())
        return;
    // A delegate's styleSet may register or remove scrollers: walk a copy.
    std::vector<QPointer<QObject>> held;
    for (const auto& pair : scrollerForwardingMap()->map)
        held.push_back(pair->ref);
    for (const QPointer<QObject>& object : held) {
        auto* delegate = object ? dynamic_cast<NSScrollerDelegate*>(object.data()) : nullptr;
        // Only delegates that follow the system are told; each gets its own current style back
        // through styleSet.
        if (delegate && delegate->styleGet() == kScrollerStyleFollowsSystem)
            delegate->styleSet(kScrollerStyleFollowsSystem);
    }
}

}
