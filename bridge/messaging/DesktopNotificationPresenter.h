#pragma once
// Presents user notifications as desktop notifications (org.freedesktop.Notifications on
// the session bus). Each shown banner keeps its notification, user information included,
// so that an action the desktop reports later reaches the centre's delegate with the
// notification it was made from. Calls are asynchronous: the interface never waits on
// the bus.
#include "bridge/messaging/nsUserNotifications.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>
#include <map>
#include <optional>
#include <vector>

class QDBusPendingCallWatcher;

class DesktopNotificationPresenter : public QObject, public ns::UserNotificationPresenter {
    Q_OBJECT
public:
    explicit DesktopNotificationPresenter(QDBusConnection connection);

    // Whether the connection reaches a notification service, running or activatable.
    static bool isAvailable(const QDBusConnection& connection);

    void present(ns::UserNotificationCenter& center, ns::UserNotification* notification) override;
    void withdraw(ns::UserNotification* notification) override;

    // The action keys a banner offers: "default" for a click on the banner itself,
    // "action" for the action button, "additional:" and an identifier for each of the
    // additional actions.
    static QStringList actionsOf(const ns::UserNotification* notification);

    // The id the desktop gave a shown banner; none before its answer or after the banner
    // was closed.
    std::optional<uint> desktopIdOf(const ns::UserNotification* notification) const;

private slots:
    void actionInvoked(uint id, const QString& actionKey);
    void notificationClosed(uint id, uint reason);

private:
    struct Shown {
        ns::Ref<ns::UserNotification> notification;
        ns::UserNotificationCenter* center;
    };

    void shown(QDBusPendingCallWatcher* pending, const ns::Ref<ns::UserNotification>& notification,
               ns::UserNotificationCenter* center);

    void close(uint id);

    QDBusConnection connection_;
    std::map<uint, Shown> shown_;
    // Banners the desktop has not yet given an id, each with whether it was withdrawn
    // meanwhile (it is closed as soon as its id arrives).
    std::map<const ns::UserNotification*, bool> pending_;
};
