/*
 * Implements the native user notifications and their centre. The centre keeps a retained list of
 * delivered notifications and asks its delegate whether to present each one. It hands presentation
 * and withdrawal to its presenter, which starts as a recording one. The default centre is made
 * once and switches to the desktop presenter when the session bus offers the service. Presenters
 * report clicks back through activate, which records them on the notification before telling the
 * delegate.
 */
#include "bridge/messaging/nsUserNotifications.h"

#include "bridge/messaging/DesktopNotificationPresenter.h"
#include "bridge/Log.h"

#include <algorithm>

namespace ns {

namespace {

// The notification framework's classes, which the object system's own table lacks.
const Class* notificationClass()
{
    // Each class object is built on the first call and shared afterwards, with NSObject as its
    // superclass.
    static const Class* const cls = new Class(QStringLiteral("NSUserNotification"), Class::named(u"NSObject"));
    return cls;
}

const Class* actionClass()
{
    static const Class* const cls = new Class(QStringLiteral("NSUserNotificationAction"), Class::named(u"NSObject"));
    return cls;
}

const Class* centerClass()
{
    static const Class* const cls = new Class(QStringLiteral("NSUserNotificationCenter"), Class::named(u"NSObject"));
    return cls;
}

}

UserNotificationAction::UserNotificationAction(QString identifier, QString title)
    : Object(actionClass()), identifier_(std::move(identifier)), title_(std::move(title))
{
}

Ref<UserNotificationAction> UserNotificationAction::withIdentifier(const QString& identifier, const QString& title)
{
    return make<UserNotificationAction>(identifier, title);
}

UserNotification::UserNotification() : Object(notificationClass()) {}

void RecordingUserNotificationPresenter::present(UserNotificationCenter&, UserNotification* notification)
{
    // The flag makes the message appear on the first present only, however many banners follow.
    if (!logged_) {
        logged_ = true;
        log(QStringLiteral("userNotifications no desktop notification service on the session bus: banners are "
                           "recorded, not shown"));
    }
    presented_.push_back(Ref<UserNotification>::retained(notification));
}

void RecordingUserNotificationPresenter::withdraw(UserNotification* notification)
{
    // Every entry with that address is dropped, so a notification presented twice is withdrawn
    // entirely.
    std::erase_if(presented_, [notification](const auto& shown) { return shown.get() == notification; });
}

UserNotificationCenter::UserNotificationCenter()
    : Object(centerClass()), presenter_(std::make_unique<RecordingUserNotificationPresenter>())
{
}

UserNotificationCenter* UserNotificationCenter::defaultUserNotificationCenter()
{
    // The lambda runs once, on the first call. The bus is checked then and not again, so a service
    // that appears later is not used.
    static UserNotificationCenter* const center = [] {
        auto* made = new UserNotificationCenter;
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (DesktopNotificationPresenter::isAvailable(bus))
            made->setPresenter(std::make_unique<DesktopNotificationPresenter>(bus));
        return made;
    }();
    return center;
}

void UserNotificationCenter::deliverNotification(UserNotification* notification)
{
    if (!notification)
        return;
    // Delivering the same notification twice keeps two entries and presents it twice.
    const auto held = Ref<UserNotification>::retained(notification);
    delivered_.push_back(held);
    if (!delegate_ || delegate_->shouldPresentNotification(this, notification))
        presenter_->present(*this, notification);
}

void UserNotificationCenter::removeDeliveredNotification(UserNotification* notification)
{
    const auto found = std::find_if(delivered_.begin(), delivered_.end(),
                                    [notification](const auto& delivered) { return delivered.get() == notification; });
    if (found == delivered_.end())
        return;
    // Copying the reference keeps the notification alive across the erase, which may drop the
    // centre's last reference, and the presenter's withdraw.
    const Ref<UserNotification> held = *found;
    delivered_.erase(found);
    presenter_->withdraw(notification);
}

void UserNotificationCenter::activate(UserNotification* notification, UserNotification::ActivationType type,
                                      UserNotificationAction* additionalAction)
{
    if (!notification)
        return;
    // Held so the notification survives a delegate that removes it from the delivered list during
    // the call.
    const auto held = Ref<UserNotification>::retained(notification);
    notification->activationType_ = type;
    // A null action clears the one left by an earlier activation.
    notification->additionalActivationAction_ = Ref<UserNotificationAction>::retained(additionalAction);
    if (delegate_)
        delegate_->didActivateNotification(this, notification);
}

}
