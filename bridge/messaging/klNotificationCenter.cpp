#include "bridge/messaging/klNotificationCenter.h"

#include "bridge/messaging/KLNotificationObserver.h"
#include "bridge/Log.h"
#include "bridge/OSObject.h"
#include "fw/Timer.h"

#include <QPointer>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace klNotificationCenter {

namespace {

// The listener, valid while its QObject lives.
struct ListenerRef {
    QPointer<QObject> object;
    klNotificationListener* listener;

    klNotificationListener* get() const { return object ? listener : nullptr; }
    bool refersTo(const klNotificationListener* other) const { return other && get() == other; }
};

struct Message {
    QString name;
    QVariant value1;
    QVariant value2;
};

struct State {
    // Absent until the first registration; from then on every post is queued.
    std::optional<std::map<QString, std::vector<ListenerRef>>> notificationSorter;
    std::deque<Message> dispatchQueue;
    std::unique_ptr<fw::Timer> dispatchTimer;
    std::unique_ptr<KLNotificationObserver> osObserver;
};

State& state()
{
    // Never destroyed: the timer and the observer it holds must not outlive the tables
    // they use when the process exits.
    static State* const s = new State;
    return *s;
}

void registerListener(const QString& name, klNotificationListener* listener, const ListenerRef& weakRef)
{
    State& s = state();
    if (!s.notificationSorter)
        s.notificationSorter.emplace();
    std::vector<ListenerRef>& list = (*s.notificationSorter)[name];
    for (const ListenerRef& entry : list)
        if (entry.refersTo(listener))
            return;
    list.push_back(weakRef);
}

void deliver(const Message& message)
{
    State& s = state();
    const auto found = s.notificationSorter->find(message.name);
    if (found == s.notificationSorter->end())
        return;
    // Listeners added while this message is delivered do not receive it; listeners removed
    // meanwhile shorten the list, and the positions past its new end are reported.
    const size_t count = found->second.size();
    for (size_t position = 0; position < count; ++position) {
        try {
            const std::vector<ListenerRef>& list = found->second;
            if (position >= list.size())
                throw std::out_of_range(QStringLiteral("listener %1 of %2 for \"%3\" is gone from the list")
                                            .arg(position + 1)
                                            .arg(count)
                                            .arg(message.name)
                                            .toStdString());
            klNotificationListener* listener = list[position].get();
            if (listener)
                listener->notificationReceived(message.name, message.value1, message.value2);
        } catch (const std::out_of_range& error) {
            ns::log(QStringLiteral("klNotificationCenter.timerFired error while distributing message: ")
                    + QString::fromStdString(error.what()));
        }
    }
}

}

void detail::listen(QObject* object, klNotificationListener* listener, const QStringList& names)
{
    if (!object || !listener)
        return;
    const ListenerRef weakRef{object, listener};
    for (const QString& name : names)
        registerListener(name, listener, weakRef);
}

void stopListening(klNotificationListener* listener)
{
    State& s = state();
    if (!s.notificationSorter)
        return;
    for (auto& [name, list] : *s.notificationSorter)
        std::erase_if(list, [listener](const ListenerRef& entry) { return entry.refersTo(listener); });
}

void send(const QString& name, const QVariant& value1, const QVariant& value2)
{
    State& s = state();
    if (!s.notificationSorter)
        return;
    s.dispatchQueue.push_back({name, value1, value2});
    if (!s.dispatchTimer) {
        s.dispatchTimer = std::make_unique<fw::Timer>();
        s.dispatchTimer->setPeriod(1);
        s.dispatchTimer->setActionHandler(timerFired);
    }
    // A burst of posts is drained by one firing, counted from its first post.
    if (!s.dispatchTimer->isArmed())
        s.dispatchTimer->setRunMode(fw::Timer::RunModes::Single);
}

void timerFired(fw::Timer& timer)
{
    State& s = state();
    for (;;) {
        if (s.dispatchQueue.empty()) {
            // Posts made during the drain were delivered by it: no empty drain follows.
            timer.setRunMode(fw::Timer::RunModes::Off);
            return;
        }
        // Off the queue before delivery: whatever a listener raises, the message is done.
        const Message message = std::move(s.dispatchQueue.front());
        s.dispatchQueue.pop_front();
        deliver(message);
    }
}

bool registerForOSNotifications(const QString& name, ns::Object* center)
{
    State& s = state();
    if (!center)
        return true;
    if (!s.osObserver) {
        s.osObserver = std::make_unique<KLNotificationObserver>();
        s.osObserver->setReceivedMessageHandler(
            [](KLNotificationObserver&, const QString& notificationName, ns::Notification* notification) {
                handleOSNotification(notificationName, notification);
            });
    }
    s.osObserver->addNotification(center, name);
    return true;
}

void handleOSNotification(const QString& name, ns::Notification* notification)
{
    send(name, QVariant::fromValue(std::make_shared<OSObject>(notification, true)), QVariant());
}

void resetForTesting()
{
    State& s = state();
    s.notificationSorter.reset();
    s.dispatchQueue.clear();
    s.dispatchTimer.reset();
    s.osObserver.reset();
}

}
