#pragma once
// The workspace's notification centre: the Mac posts sleep and wake here and the program
// observes them by name. Observers are called on the posting thread, at once, in the
// order they registered.
#include <QString>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

inline constexpr char kWillSleepNotification[] = "NSWorkspaceWillSleepNotification";
inline constexpr char kScreensDidSleepNotification[] = "NSWorkspaceScreensDidSleepNotification";
inline constexpr char kDidWakeNotification[] = "NSWorkspaceDidWakeNotification";
inline constexpr char kScreensDidWakeNotification[] = "NSWorkspaceScreensDidWakeNotification";

class WorkspaceNotifications {
public:
    using Callback = std::function<void(const QString& name, const QVariantMap& userInfo)>;

    static WorkspaceNotifications& shared();

    // Returns a token for removeObserver.
    int observe(const QString& name, Callback callback);
    // An observer removed while a notification is delivered is not called for it.
    void removeObserver(int token);
    // Observers added while a notification is delivered first hear the next one.
    void post(const QString& name, const QVariantMap& userInfo = {});

private:
    struct Observer {
        int token;
        QString name;
        std::shared_ptr<Callback> callback;
    };
    std::vector<Observer> observers_;
    int nextToken_ = 1;
};

}
