#pragma once
// Banners through the system's user-notification centre, and the centre's delegate
// questions handed to one program object. The program object implements
// userNotificationsDelegate and is a QObject, held weakly: a delegate call arriving after
// it has gone is logged and answered with false.
#include "bridge/OSObject.h"
#include "bridge/messaging/nsUserNotifications.h"

#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <concepts>
#include <cstdint>
#include <optional>

namespace userNotifications {

enum NSUserNotificationActivationType : int64_t {
    NSUserNotificationActivationTypeNone = 0,
    NSUserNotificationActivationTypeContentsClicked = 1,
    NSUserNotificationActivationTypeActionButtonClicked = 2,
    NSUserNotificationActivationTypeReplied = 3,
    NSUserNotificationActivationTypeAdditionalActionClicked = 4,
};

class userNotification;

class userNotificationsDelegate {
public:
    virtual ~userNotificationsDelegate() = default;
    // Whether to present the banner; the answer goes back to the centre unchanged.
    virtual bool UserNotification_shouldPresent(userNotification& notification) = 0;
    // The user activated a delivered banner.
    virtual void UserNotification_didActivateNotification(userNotification& notification) = 0;
};

// While false (always, at present) every operation talks to the user-notification
// centre; while true none installs a delegate, makes a native notification, delivers or
// removes one.
inline bool useUNUserNotifications = false;

ns::UserNotificationCenter* defaultUserNotificationCenter();

namespace detail {
void registerDelegate(QObject* delegate);
}

// Installs a native delegate that forwards the centre's questions to delegate. A second
// call installs a second native delegate in place of the first.
template <class Delegate>
    requires std::derived_from<Delegate, QObject> && std::derived_from<Delegate, userNotificationsDelegate>
void registerDelegate(Delegate* delegate)
{
    detail::registerDelegate(delegate);
}

// The bodies of the native delegate's two methods; only the centre calls them.
bool shouldPresentNotification(ns::Object* receiver, ns::UserNotificationCenter* center,
                               ns::UserNotification* notification);
void didActivateNotification(ns::Object* receiver, ns::UserNotificationCenter* center,
                             ns::UserNotification* notification);

// The wrapper of one native user notification; its properties read and write the native
// notification directly.
class userNotification : public OSObject {
public:
    // A new native notification, owned by the wrapper.
    userNotification();
    // Wraps an existing native notification, retaining it or adopting the caller's reference.
    userNotification(ns::Object* handle, bool retainIt);

    virtual void deliverNotification();
    virtual void removeFromDisplay();
    // Pairs of identifier and title.
    virtual void setAdditionalActions(const QList<QPair<QString, QString>>& actions);

    QString title() const;
    void setTitle(const QString& text);
    QString subtitle() const;
    void setSubtitle(const QString& text);
    QString informativeText() const;
    void setInformativeText(const QString& text);
    ns::Image* contentNSImage() const;
    void setContentNSImage(ns::Image* image);
    QString identifier() const;
    void setIdentifier(const QString& text);
    bool hasActionButton() const;
    void setHasActionButton(bool value);
    QString actionButtonTitle() const;
    void setActionButtonTitle(const QString& text);
    QString otherButtonTitle() const;
    void setOtherButtonTitle(const QString& text);
    QString soundName() const;
    void setSoundName(const QString& text);
    // Not retained for the caller.
    ns::Dictionary* userInfoNSDictionary() const;
    void setUserInfoNSDictionary(ns::Dictionary* userInfo);

    NSUserNotificationActivationType activationType() const;
    // The additional action the user chose, as identifier and title.
    std::optional<QPair<QString, QString>> additionalActivationAction() const;

private:
    ns::UserNotification* native() const;
    QString text(QString ns::UserNotification::*member) const;
    void setText(QString ns::UserNotification::*member, const QString& text);
};

}
