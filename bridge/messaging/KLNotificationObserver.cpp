#include "bridge/messaging/KLNotificationObserver.h"

#include "bridge/messaging/CallbackHostTable.h"

namespace {

const char kNotificationIndexKey[] = "KLNotificationObserverClassWeakRefIndex";

// The native observer: an object of its own class that only carries its slot index.
class KLNotificationObserverClass : public ns::Object {
public:
    KLNotificationObserverClass() : Object(nativeClass()) {}

    static const ns::Class* nativeClass()
    {
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLNotificationObserverClass"), ns::Class::named(u"NSObject"));
        return cls;
    }
};

CallbackHostTable<KLNotificationObserver>& notificationHosts()
{
    // Never destroyed, like the observers that may still use it at exit.
    static auto* const table = new CallbackHostTable<KLNotificationObserver>(kNotificationIndexKey);
    return *table;
}

}

uint32_t KLNotificationObserver::slotIndexOf(const ns::Object* native)
{
    return notificationHosts().indexOf(native);
}

KLNotificationObserver::KLNotificationObserver() : observerHandle_(new KLNotificationObserverClass)
{
    notificationHosts().attach(this, observerHandle_);
}

KLNotificationObserver::~KLNotificationObserver()
{
    if (!observerHandle_)
        return;
    notificationHosts().detach(observerHandle_);
    // Every registration goes before the native object does, so no centre is left
    // holding an observer that has been freed.
    for (const Registration& registration : myNotifications_)
        ns::NotificationObservers::of(registration.center)
            .removeObserver(observerHandle_, registration.name, registration.object);
    observerHandle_->release();
    observerHandle_ = nullptr;
}

void KLNotificationObserver::addNotification(ns::Object* center, const QString& name)
{
    addNotificationForObject(center, name, nullptr);
}

void KLNotificationObserver::addNotificationForObject(ns::Object* center, const QString& name, const void* object)
{
    ns::NotificationObservers::of(center).addObserver(observerHandle_, &receivedMessageDispatcher, name, object);
    myNotifications_.push_back({center, name, object});
}

void KLNotificationObserver::removeNotification(ns::Object* center, const QString& name, const void* object)
{
    ns::NotificationObservers::of(center).removeObserver(observerHandle_, name, object);
    std::erase_if(myNotifications_, [&](const Registration& registration) {
        return registration.center == center && registration.name == name && registration.object == object;
    });
}

void KLNotificationObserver::receivedMessageDispatcher(ns::Object* receiver, ns::Notification* notification)
{
    if (KLNotificationObserver* observer = notificationHosts().hostOf(receiver))
        observer->forwardReceivedMessage(notification);
}

void KLNotificationObserver::forwardReceivedMessage(ns::Notification* notification)
{
    if (!handler_)
        return;
    // Held for the call: the handler may detach itself.
    const ReceivedMessageHandler handler = handler_;
    handler(*this, notification->name(), notification);
}
