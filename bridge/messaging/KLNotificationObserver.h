#pragma once
// Turns the notifications of native notification centres into an event of a program
// object. Each observer owns one native object, which it registers with the centres; the
// native object finds its program observer again through a slot index it carries, in a
// table of weak references shared by all observers, so a delivery never keeps an
// observer alive. Destroying the observer removes every registration it made.
#include "bridge/messaging/nsNotifications.h"

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class KLNotificationObserver : public QObject {
public:
    // The event receivedMessage: the observer, the notification's name and the native
    // notification, which is valid only during the call.
    using ReceivedMessageHandler =
        std::function<void(KLNotificationObserver& observer, const QString& name, ns::Notification* notification)>;

    KLNotificationObserver();
    virtual ~KLNotificationObserver();

    // Notifications of that name on that centre, from any sender.
    virtual void addNotification(ns::Object* center, const QString& name);
    // Notifications of that name on that centre, only from one sending object.
    virtual void addNotificationForObject(ns::Object* center, const QString& name, const void* object);
    virtual void removeNotification(ns::Object* center, const QString& name, const void* object);

    // The handler runs at once, inside the centre's delivery; an empty one detaches it.
    void setReceivedMessageHandler(ReceivedMessageHandler handler) { handler_ = std::move(handler); }

    // The native object registered with the centres.
    ns::Object* observerHandle() const { return observerHandle_; }

    // The body of the native object's receivedMessage: method.
    static void receivedMessageDispatcher(ns::Object* receiver, ns::Notification* notification);
    // The slot index the native object carries, or CallbackHostTable's kNone.
    static uint32_t slotIndexOf(const ns::Object* native);

private:
    struct Registration {
        ns::Object* center;
        QString name;
        const void* object;
    };

    void forwardReceivedMessage(ns::Notification* notification);

    ns::Object* observerHandle_ = nullptr;
    std::vector<Registration> myNotifications_;
    ReceivedMessageHandler handler_;
};
