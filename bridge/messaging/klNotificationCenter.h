#pragma once
// The program's publish/subscribe centre: a component posts a name with two values, and
// every live listener registered for that name receives the message later, on the main
// thread, from a one-shot 1 ms timer that drains the queue. Posting never calls a
// listener, so send always returns first, and messages arrive in the order they were
// posted. Listeners are held weakly; posts made before anything has ever registered are
// dropped. Names are compared exactly, letter case included.
//
// Values are QVariants. The queue holds them until delivery, so an object passed as a
// std::shared_ptr stays alive at least that long; a QObject pointer is not owned.
#include "bridge/messaging/klNotificationListener.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <concepts>

namespace fw {
class Timer;
}
namespace ns {
class Notification;
class Object;
}

namespace klNotificationCenter {

namespace detail {
void listen(QObject* object, klNotificationListener* listener, const QStringList& names);
}

// Registers the listener for every name, in list order. A listener is registered once per
// name however often it asks.
template <class Listener>
    requires std::derived_from<Listener, QObject> && std::derived_from<Listener, klNotificationListener>
void listen(Listener* listener, const QStringList& names)
{
    detail::listen(listener, listener, names);
}
// Removes the listener from every name. Entries of listeners that have gone stay, and
// delivery skips them.
void stopListening(klNotificationListener* listener);
// Queues a message; the listeners are called later. Main thread or cooperative thread.
void send(const QString& name, const QVariant& value1 = {}, const QVariant& value2 = {});

// The drain: the action of the centre's timer.
void timerFired(fw::Timer& timer);

// Forwards a native centre's notifications of that name into this centre: each is queued
// when the native centre posts it and arrives under its own name, wrapped in a
// std::shared_ptr<OSObject> (which retains it) as value1, value2 empty. Asking twice
// for one name forwards its notifications twice.
bool registerForOSNotifications(const QString& name, ns::Object* center);
void handleOSNotification(const QString& name, ns::Notification* notification);

// Tests only: back to the state at the start of the process (no registrations, an empty
// queue, no timer).
void resetForTesting();

}
