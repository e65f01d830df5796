/*
 * Connects native notification centres to program objects without the native side holding a
 * program pointer. Each instance owns a native observer object tagged, through an associated
 * object, with an index into a static table of weak pointers. The static dispatcher reads that
 * index back from the receiver, looks up the instance and calls its handler. Freed indexes are
 * queued for reuse by later instances. Every registration is recorded so that the destructor can
 * remove it before it releases the native observer.
 */
#include "bridge/KLNotificationObserver.h"

#include "bridge/nsValues.h"

namespace {

// The same key both stores and reads the slot index, and callbackObjectIndexSelector hands it out
// so that other code uses the identical key.
const char kIndexKey[] = "KLNotificationObserverClassWeakRefIndex";

// The native observer: an object of its own class that only carries its slot index.
class KLNotificationObserverClass : public ns::Object {
public:
    KLNotificationObserverClass() : Object(nativeClass()) {}

    static const ns::Class* nativeClass()
    {
        // A function-local static, so the native class is created once, on first use, as a
        // subclass of NSObject.
        static const ns::Class cls(QStringLiteral("KLNotificationObserverClass"), ns::Class::named(u"NSObject"));
        return &cls;
    }
};

}

// Slots are never erased, only set to null, so an index once handed out always stays inside the
// table.
std::vector<QPointer<KLNotificationObserver>> KLNotificationObserver::callbackHostWeakRefs;
// Cleared slots, reused in the order they were freed.
std::deque<uint32_t> KLNotificationObserver::recycledObjectMapIndexes;

const void* KLNotificationObserver::callbackObjectIndexSelector()
{
    return kIndexKey;
}

KLNotificationObserver::KLNotificationObserver() : observerHandle_(new KLNotificationObserverClass)
{
    uint32_t index;
    // Example: with slots 0 to 2 in use and slot 1 freed, the next instance takes slot 1 rather
    // than growing the table to four.
    if (recycledObjectMapIndexes.empty()) {
        callbackHostWeakRefs.emplace_back(this);
        index = uint32_t(callbackHostWeakRefs.size() - 1);
    } else {
        index = recycledObjectMapIndexes.front();
        recycledObjectMapIndexes.pop_front();
        callbackHostWeakRefs[index] = this;
    }
    // Stored on the native object so that the dispatcher can find the instance from the receiver
    // alone.
    observerHandle_->setAssociatedObject(kIndexKey, ns::Number::withUnsignedInt(index));
}

KLNotificationObserver::~KLNotificationObserver()
{
    if (!observerHandle_)
        return;
    if (const auto* index = ns::cast<ns::Number>(observerHandle_->associatedObject(kIndexKey))) {
        const uint32_t slot = index->unsignedIntValue();
        recycledObjectMapIndexes.push_back(slot);
        // A notification that still arrives for this receiver now finds null and is dropped, and
        // the queued slot can go to a new instance.
        callbackHostWeakRefs[slot] = nullptr;
        // Removed so that the native object, if still referenced elsewhere, no longer names a slot
        // that another instance may take.
        observerHandle_->setAssociatedObject(kIndexKey, nullptr);
    }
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
    // Adding the same centre, name and object twice gives two records.
    ns::NotificationObservers::of(center).addObserver(observerHandle_, &receivedMessageDispatcher, name, object);
    myNotifications_.push_back({center, name, object});
}

void KLNotificationObserver::removeNotification(ns::Object* center, const QString& name, const void* object)
{
    ns::NotificationObservers::of(center).removeObserver(observerHandle_, name, object);
    // Removes every matching record, with the object compared by pointer.
    std::erase_if(myNotifications_, [&](const Registration& registration) {
        return registration.center == center && registration.name == name && registration.object == object;
    });
}

void KLNotificationObserver::receivedMessageDispatcher(ns::Object* receiver, ns::Notification* notification)
{
    // A nil receiver, or one without an index, is ignored.
    const auto* index = receiver ? ns::cast<ns::Number>(receiver->associatedObject(kIndexKey)) : nullptr;
    if (!index)
        return;
    const uint32_t slot = index->unsignedIntValue();
    // Guards against an index the table never reached.
    if (slot >= callbackHostWeakRefs.size())
        return;
    // A cleared slot yields null, and the notification is dropped.
    if (KLNotificationObserver* observer = callbackHostWeakRefs[slot].data())
        observer->forwardReceivedMessage(notification);
}

void KLNotificationObserver::forwardReceivedMessage(ns::Notification* notification)
{
    // Without a handler, notifications are ignored.
    if (!handler_)
        return;
    // Held for the call: the handler may detach itself.
    const ReceivedMessageHandler handler = handler_;
    handler(*this, notification->name(), notification);
}
