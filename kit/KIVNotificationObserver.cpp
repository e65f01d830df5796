#include "kit/KIVNotificationObserver.h"

#include "kit/KIVSystem.h"
#include "fw/Timer.h"

#include <deque>
#include <map>
#include <memory>
#include <vector>

namespace KIV {

namespace {

constexpr int kCheckPeriodMs = 500;

// The native observer: an object of its own class, with no state of its own.
class KLNotificationObserverObject : public ns::Object {
public:
    KLNotificationObserverObject() : Object(observerClass()) {}

private:
    static const ns::Class* observerClass()
    {
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLNotificationObserver"), ns::Class::named(u"NSObject"));
        return cls;
    }
};

// Where the observer was added, so that a test can take it away again.
struct NativeSubscription {
    ns::Object* center;
    QString name;
    const void* object;
};

struct State {
    // A name is a key exactly when the observer has been added to a centre for it.
    std::map<QString, std::vector<NSNotificationCenterReceivedMessage>> NSNotificationDispatchHandler;
    ns::Object* NSNotificationCenterMyObserver = nullptr;
    std::deque<ns::Ref<ns::Notification>> NSNotificationCenterReceivedMessages;
    std::unique_ptr<fw::Timer> NSNotificationCenterMessageChecker;
    std::vector<NativeSubscription> nativeSubscriptions;
};

State& state()
{
    // Never destroyed: centres keep the observer registered until the process ends.
    static State* const s = new State;
    return *s;
}

void dispatch(ns::Notification* notification)
{
    State& s = state();
    const QString name = notification->name();
    const auto found = s.NSNotificationDispatchHandler.find(name);
    if (found == s.NSNotificationDispatchHandler.end()) {
        log(QStringLiteral("KIV.NSNotificationObserverCheckMessages no handler for the notifcation \"%1\".").arg(name));
        return;
    }
    // A copy: a handler that subscribes another one to this name must not change the list
    // being walked; the newcomer hears the next notification.
    const std::vector<NSNotificationCenterReceivedMessage> handlers = found->second;
    for (const NSNotificationCenterReceivedMessage& handler : handlers)
        handler(name, notification);
}

}

void NSNotificationCenterAddObserver(ns::Object* center, const QString& name,
                                     NSNotificationCenterReceivedMessage handler, const void* object)
{
    if (!center)
        return;
    State& s = state();
    if (!s.NSNotificationCenterMyObserver)
        s.NSNotificationCenterMyObserver = new KLNotificationObserverObject;

    auto found = s.NSNotificationDispatchHandler.find(name);
    if (found == s.NSNotificationDispatchHandler.end()) {
        ns::NotificationObservers::of(center).addObserver(s.NSNotificationCenterMyObserver,
                                                          &NSNotificationObserverReceivedMessage, name, object);
        s.nativeSubscriptions.push_back({center, name, object});
        found = s.NSNotificationDispatchHandler.emplace(name, std::vector<NSNotificationCenterReceivedMessage>()).first;
    }
    found->second.push_back(std::move(handler));

    if (!s.NSNotificationCenterMessageChecker) {
        s.NSNotificationCenterMessageChecker = std::make_unique<fw::Timer>();
        s.NSNotificationCenterMessageChecker->setPeriod(kCheckPeriodMs);
        s.NSNotificationCenterMessageChecker->setActionHandler(NSNotificationObserverCheckMessages);
    }
    // Restarts the cycle: no tick comes sooner than a full period after a subscription.
    s.NSNotificationCenterMessageChecker->setRunMode(fw::Timer::RunModes::Multiple);
}

void NSNotificationObserverReceivedMessage(ns::Object*, ns::Notification* notification)
{
    if (notification)
        state().NSNotificationCenterReceivedMessages.push_back(ns::Ref<ns::Notification>::retained(notification));
}

void NSNotificationObserverCheckMessages(fw::Timer&)
{
    std::deque<ns::Ref<ns::Notification>>& queue = state().NSNotificationCenterReceivedMessages;
    // Each notification leaves the queue before its handlers run and is let go when they
    // are done, also when one raises: the exception ends the tick, and what is still
    // queued waits for the next one. So nothing is delivered or let go twice.
    while (!queue.empty()) {
        const ns::Ref<ns::Notification> notification = std::move(queue.front());
        queue.pop_front();
        dispatch(notification.get());
    }
}

ns::Object* NSNotificationCenterMyObserver()
{
    return state().NSNotificationCenterMyObserver;
}

int NSNotificationCenterReceivedMessageCount()
{
    return int(state().NSNotificationCenterReceivedMessages.size());
}

void resetNotificationObserverForTesting()
{
    State& s = state();
    for (const NativeSubscription& subscription : s.nativeSubscriptions)
        ns::NotificationObservers::of(subscription.center)
            .removeObserver(s.NSNotificationCenterMyObserver, subscription.name, subscription.object);
    s.nativeSubscriptions.clear();
    if (s.NSNotificationCenterMyObserver)
        s.NSNotificationCenterMyObserver->release();
    s.NSNotificationCenterMyObserver = nullptr;
    s.NSNotificationCenterReceivedMessages.clear();
    s.NSNotificationDispatchHandler.clear();
    s.NSNotificationCenterMessageChecker.reset();
}

}
