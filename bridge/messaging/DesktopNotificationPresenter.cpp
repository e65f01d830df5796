/*
 * Presents user notifications as freedesktop desktop notifications over D-Bus. present sends
 * Notify without waiting, and the notification sits in pending_ until shown() receives the
 * desktop's id. It then moves into shown_, keyed by that id, unless withdraw marked it in the
 * meantime. The ActionInvoked and NotificationClosed signals, connected in the constructor, find
 * their notification through shown_; ActionInvoked becomes an activate call on the centre that
 * presented it.
 */
#include "bridge/messaging/DesktopNotificationPresenter.h"

#include "bridge/Log.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kAdditionalPrefix = QStringLiteral("additional:");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

}

DesktopNotificationPresenter::DesktopNotificationPresenter(QDBusConnection connection) : connection_(std::move(connection))
{
    connection_.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                        SLOT(actionInvoked(uint, QString)));
    connection_.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                        SLOT(notificationClosed(uint, uint)));
}

bool DesktopNotificationPresenter::isAvailable(const QDBusConnection& connection)
{
    // The service counts as available when it is registered now or is activatable, that is, the
    // bus can start it on the first call.
    if (!connection.isConnected() || !connection.interface())
        return false;
    if (connection.interface()->isServiceRegistered(kService))
        return true;
    const QDBusReply<QStringList> activatable = connection.interface()->call(QStringLiteral("ListActivatableNames"));
    return activatable.isValid() && activatable.value().contains(kService);
}

QStringList DesktopNotificationPresenter::actionsOf(const ns::UserNotification* notification)
{
    // Keys and labels alternate. "default" is the key desktops invoke when the body is clicked.
    // Example: an additional action with identifier reply and title Reply adds "additional:reply",
    // "Reply".
    QStringList actions{QStringLiteral("default"), QString()};
    if (notification->hasActionButton && !notification->actionButtonTitle.isEmpty())
        actions << QStringLiteral("action") << notification->actionButtonTitle;
    for (const auto& action : notification->additionalActions)
        actions << kAdditionalPrefix + action->identifier() << action->title();
    return actions;
}

std::optional<uint> DesktopNotificationPresenter::desktopIdOf(const ns::UserNotification* notification) const
{
    for (const auto& [id, shown] : shown_)
        if (shown.notification.get() == notification)
            return id;
    return std::nullopt;
}

void DesktopNotificationPresenter::present(ns::UserNotificationCenter& center, ns::UserNotification* notification)
{
    QStringList body;
    for (const QString& text : {notification->subtitle, notification->informativeText})
        if (!text.isEmpty())
            body << text;
    QVariantMap hints;
    if (!notification->soundName.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notification->soundName);
    const QString appName =
        QCoreApplication::applicationName().isEmpty() ? QStringLiteral("Nocturo") : QCoreApplication::applicationName();

    QDBusMessage message = call(QStringLiteral("Notify"));
    // Arguments follow Notify's order: application name, 0 for a new notification rather than a
    // replacement, no icon, summary, body, actions, hints, and -1 for the server's default
    // timeout.
    message << appName << uint(0) << QString() << notification->title << body.join(QLatin1Char('\n'))
            << actionsOf(notification) << hints << int(-1);
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(message), this);
    // false means not withdrawn. The entry stays until the reply arrives, so withdraw can mark it
    // in the meantime.
    pending_[notification] = false;
    // The lambda holds a retained reference, so the notification outlives the call even if the
    // centre drops it.
    const auto held = ns::Ref<ns::UserNotification>::retained(notification);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                     [this, held, center = &center](QDBusPendingCallWatcher* finished) { shown(finished, held, center); });
}

void DesktopNotificationPresenter::shown(QDBusPendingCallWatcher* pending,
                                         const ns::Ref<ns::UserNotification>& notification,
                                         ns::UserNotificationCenter* center)
{
    // deleteLater rather than delete, because this runs inside the watcher's finished signal.
    pending->deleteLater();
    const auto early = pending_.find(notification.get());
    const bool withdrawn = early != pending_.end() && early->second;
    // The pending entry is removed before the reply is checked, so a failed call leaves nothing in
    // either table.
    if (early != pending_.end())
        pending_.erase(early);
    const QDBusPendingReply<uint> reply = *pending;
    if (reply.isError()) {
        ns::log(QStringLiteral("userNotifications the desktop did not show \"%1\": %2")
                    .arg(notification->title, reply.error().message()));
        return;
    }
    const uint id = reply.value();
    // If it was withdrawn while the call was in flight, the desktop has shown it anyway, so it is
    // closed with the new id and never recorded.
    if (withdrawn)
        close(id);
    else
        shown_[id] = {notification, center};
}

void DesktopNotificationPresenter::withdraw(ns::UserNotification* notification)
{
    for (auto it = shown_.begin(); it != shown_.end(); ++it) {
        if (it->second.notification.get() == notification) {
            close(it->first);
            shown_.erase(it);
            return;
        }
    }
    // If it is not shown yet, the flag makes shown() close it once its id arrives. A notification
    // in neither table is left alone.
    const auto early = pending_.find(notification);
    if (early != pending_.end())
        early->second = true;
}

void DesktopNotificationPresenter::close(uint id)
{
    QDBusMessage message = call(QStringLiteral("CloseNotification"));
    message << id;
    // The reply is neither awaited nor checked.
    connection_.asyncCall(message);
}

void DesktopNotificationPresenter::actionInvoked(uint id, const QString& actionKey)
{
    const auto found = shown_.find(id);
    if (found == shown_.end())
        return;
    // Held for the call: the delegate may withdraw the banner.
    const Shown shown = found->second;
    ns::UserNotification* notification = shown.notification.get();
    if (actionKey == QLatin1String("action")) {
        shown.center->activate(notification, ns::UserNotification::ActivationTypeActionButtonClicked);
    } else if (actionKey.startsWith(kAdditionalPrefix)) {
        const QString identifier = actionKey.mid(kAdditionalPrefix.size());
        // The first action with a matching identifier is activated; if none matches, nothing is.
        for (const auto& action : notification->additionalActions)
            if (action->identifier() == identifier)
                return shown.center->activate(notification, ns::UserNotification::ActivationTypeAdditionalActionClicked,
                                              action.get());
    } else {
        shown.center->activate(notification, ns::UserNotification::ActivationTypeContentsClicked);
    }
}

void DesktopNotificationPresenter::notificationClosed(uint id, uint)
{
    // The close reason is ignored; an id that withdraw already erased makes this a no-op.
    shown_.erase(id);
}
