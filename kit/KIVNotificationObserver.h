#pragma once
// Program handlers for the notifications of native notification centres. One native
// observer hears every subscribed name; its method only keeps the notification in a
// queue, and a repeating 500 ms timer hands the queue to the handlers on the main thread:
// first in, first out across all names, and per notification in the order the handlers
// were subscribed. Subscriptions last for the life of the process.
//
// The native method takes no lock on the queue, so only names that are posted on the
// main thread may be subscribed.
#include "bridge/messaging/nsNotifications.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <concepts>
#include <functional>

namespace fw {
class Timer;
}

namespace KIV {

// A handler: a program method with the notification's name and the notification, which
// is valid for the call only (a handler that keeps it retains it). Bound to a QObject it
// holds that object weakly and does nothing once the object has gone.
class NSNotificationCenterReceivedMessage {
public:
    using Function = std::function<void(const QString& name, ns::Notification* notification)>;

    // Nil: skipped when the notifications are handed out.
    NSNotificationCenterReceivedMessage() = default;
    // A function of a module, which lives as long as the process.
    NSNotificationCenterReceivedMessage(Function function) : function_(std::move(function)) {}
    // A function that belongs to the receiver; a null receiver makes a nil handler.
    NSNotificationCenterReceivedMessage(QObject* receiver, Function function)
        : function_(receiver ? std::move(function) : Function()), receiver_(receiver), bound_(true)
    {
    }
    template <class T>
        requires std::derived_from<T, QObject>
    NSNotificationCenterReceivedMessage(T* receiver, void (T::*method)(const QString&, ns::Notification*))
        : NSNotificationCenterReceivedMessage(receiver, [receiver, method](const QString& name,
                                                                           ns::Notification* notification) {
              (receiver->*method)(name, notification);
          })
    {
    }

    bool isNil() const { return !function_; }

    void operator()(const QString& name, ns::Notification* notification) const
    {
        if (function_ && (!bound_ || receiver_))
            function_(name, notification);
    }

private:
    Function function_;
    QPointer<QObject> receiver_;
    bool bound_ = false;
};

// Subscribes the handler to the notifications of that name that the centre posts, from
// the given sender only or, with a null object, from any. Each name is subscribed at the
// centre once, with the centre and object of its first subscription; later subscriptions
// to the name only add their handler. Every subscription restarts the 500 ms cycle.
void NSNotificationCenterAddObserver(ns::Object* center, const QString& name,
                                     NSNotificationCenterReceivedMessage handler, const void* object = nullptr);

// The native observer's receivedMessage: method, called by the centres as they post.
// It queues the notification with a reference of its own and nothing else.
void NSNotificationObserverReceivedMessage(ns::Object* receiver, ns::Notification* notification);

// The action of the dispatch timer: hands every queued notification, including those
// queued while it runs, to the handlers of its name and then lets the notification go.
void NSNotificationObserverCheckMessages(fw::Timer& timer);

// The one native observer, of the class "KLNotificationObserver"; nullptr before the
// first subscription.
ns::Object* NSNotificationCenterMyObserver();
// How many notifications wait for the next tick.
int NSNotificationCenterReceivedMessageCount();

// Tests only: back to the state at the start of the process. The observer leaves every
// centre, the queued notifications are let go, the handlers and the timer are dropped.
void resetNotificationObserverForTesting();

}
