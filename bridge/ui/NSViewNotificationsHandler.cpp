/*
 * Lets a hidden control hear default-centre notifications about native objects. Open makes a
 * native observer and the shared object-to-control map. addNotificationForObject records the
 * control for an object and subscribes, and the static receiver routes each delivery back through
 * the map. Close or destruction unsubscribes and drops the control's map entries.
 */
#include "bridge/ui/NSViewNotificationsHandler.h"

#include "bridge/NSObjectToHostMap.h"
#include "bridge/nsSystem.h"

namespace {

class KLViewNotificationClass : public ns::Object {
public:
    KLViewNotificationClass() : Object(nativeClass()) {}

    static const ns::Class* nativeClass()
    {
        // Created once on first use and never freed, so every observer shares one native class.
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLViewNotificationClass"), ns::Class::named(u"NSObject"));
        return cls;
    }
};

ns::NotificationObservers& defaultCenter()
{
    return ns::NotificationObservers::of(ns::NotificationCenter::defaultCenter());
}

}

NSObjectToHostMap* NSViewNotificationsHandler::forwardingMap = nullptr;

NSViewNotificationsHandler::NSViewNotificationsHandler(QWidget* parent) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    hide();
}

NSViewNotificationsHandler::~NSViewNotificationsHandler()
{
    // A control destroyed without closing must not leave the centre holding its observer.
    stopObserving();
}

void NSViewNotificationsHandler::Open()
{
    myObserver_ = new KLViewNotificationClass;
    // The map is shared by all handlers and made by the first one to open.
    if (!forwardingMap)
        forwardingMap = new NSObjectToHostMap;
}

void NSViewNotificationsHandler::Close()
{
    stopObserving();
}

void NSViewNotificationsHandler::stopObserving()
{
    if (myObserver_) {
        // Removed from the centre before it is released, so the centre never calls an
        // observer that has gone.
        defaultCenter().removeObserver(myObserver_);
        myObserver_->release();
        myObserver_ = nullptr;
    }
    if (forwardingMap)
        forwardingMap->unregisterViaWeakRef(this);
}

void NSViewNotificationsHandler::addNotificationForObject(const QString& name, const void* NSViewInstance)
{
    // Before Open, or after Close, the request is ignored.
    if (!myObserver_)
        return;
    forwardingMap->register_(NSViewInstance, this);
    defaultCenter().addObserver(myObserver_, &NSNotificationObserverReceivedMessage, name, NSViewInstance);
}

void NSViewNotificationsHandler::NSNotificationObserverReceivedMessage(ns::Object*, ns::Notification* notification)
{
    if (!forwardingMap || !notification)
        return;
    // The map holds the control weakly: a closed or destroyed control yields nothing and the
    // notification is dropped.
    const auto ref = forwardingMap->lookup(notification->object());
    if (!ref || !*ref)
        return;
    if (auto* handler = qobject_cast<NSViewNotificationsHandler*>(ref->data()))
        handler->handleNotification(notification);
}

void NSViewNotificationsHandler::handleNotification(ns::Notification* notification)
{
    if (!handler_)
        return;
    // Called through a copy, so the callback may replace or clear the handler while it runs.
    const NotificationArrivedHandler handler = handler_;
    handler(*this, notification->name(), notification->object(), notification);
}
