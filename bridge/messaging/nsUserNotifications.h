#pragma once
// The system's user notifications (banners): NSUserNotification, its actions and the
// user-notification centre with its delegate. The centre shows what it is given through
// a presenter: desktop notifications over D-Bus where the session bus offers them,
// otherwise a recording presenter that only keeps them. Presenters hand the user's
// activation of a banner back to the centre, which tells its delegate. Main thread only.
#include "bridge/nsAppKit.h"
#include "bridge/nsCollections.h"

#include <QString>
#include <memory>
#include <vector>

namespace ns {

class UserNotificationAction : public Object {
public:
    UserNotificationAction(QString identifier, QString title);
    // actionWithIdentifier:title:
    static Ref<UserNotificationAction> withIdentifier(const QString& identifier, const QString& title);

    const QString& identifier() const { return identifier_; }
    const QString& title() const { return title_; }

private:
    QString identifier_;
    QString title_;
};

class UserNotification : public Object {
public:
    // NSUserNotificationActivationType, the system's values.
    enum ActivationType : int64_t {
        ActivationTypeNone = 0,
        ActivationTypeContentsClicked = 1,
        ActivationTypeActionButtonClicked = 2,
        ActivationTypeReplied = 3,
        ActivationTypeAdditionalActionClicked = 4,
    };

    UserNotification();

    // Text properties read nil as empty text.
    QString title, subtitle, informativeText, identifier, actionButtonTitle, otherButtonTitle, soundName;
    bool hasActionButton = true;
    Ref<Image> contentImage;
    Ref<Dictionary> userInfo;
    std::vector<Ref<UserNotificationAction>> additionalActions;

    // Set by the centre when the user activates the banner.
    ActivationType activationType() const { return activationType_; }
    UserNotificationAction* additionalActivationAction() const { return additionalActivationAction_.get(); }

private:
    friend class UserNotificationCenter;
    ActivationType activationType_ = ActivationTypeNone;
    Ref<UserNotificationAction> additionalActivationAction_;
};

class UserNotificationCenter;

// NSUserNotificationCenterDelegate: what the centre asks and tells its delegate.
class UserNotificationCenterDelegate {
public:
    virtual ~UserNotificationCenterDelegate() = default;
    virtual bool shouldPresentNotification(UserNotificationCenter* center, UserNotification* notification) = 0;
    virtual void didActivateNotification(UserNotificationCenter* center, UserNotification* notification) = 0;
};

// Where delivered banners are shown. A presenter reports activations with
// UserNotificationCenter::activate.
class UserNotificationPresenter {
public:
    virtual ~UserNotificationPresenter() = default;
    virtual void present(UserNotificationCenter& center, UserNotification* notification) = 0;
    virtual void withdraw(UserNotification* notification) = 0;
};

// Keeps what it is asked to present; used where there is no notification service, and
// by tests. The first banner it receives is logged, once.
class RecordingUserNotificationPresenter : public UserNotificationPresenter {
public:
    void present(UserNotificationCenter& center, UserNotification* notification) override;
    void withdraw(UserNotification* notification) override;

    const std::vector<Ref<UserNotification>>& presented() const { return presented_; }

private:
    std::vector<Ref<UserNotification>> presented_;
    bool logged_ = false;
};

class UserNotificationCenter : public Object {
public:
    UserNotificationCenter();
    // The process's centre, made on first use with the desktop's notification service
    // when the session bus offers one, otherwise with a recording presenter.
    static UserNotificationCenter* defaultUserNotificationCenter();

    // The delegate is not retained.
    UserNotificationCenterDelegate* delegate() const { return delegate_; }
    void setDelegate(UserNotificationCenterDelegate* delegate) { delegate_ = delegate; }

    // Keeps the notification among the delivered ones and presents it unless the
    // delegate answers that it should not be.
    void deliverNotification(UserNotification* notification);
    void removeDeliveredNotification(UserNotification* notification);
    const std::vector<Ref<UserNotification>>& deliveredNotifications() const { return delivered_; }

    // The user activated a delivered banner: records how and tells the delegate.
    void activate(UserNotification* notification, UserNotification::ActivationType type,
                  UserNotificationAction* additionalAction = nullptr);

    UserNotificationPresenter& presenter() const { return *presenter_; }
    void setPresenter(std::unique_ptr<UserNotificationPresenter> presenter) { presenter_ = std::move(presenter); }

private:
    UserNotificationCenterDelegate* delegate_ = nullptr;
    std::unique_ptr<UserNotificationPresenter> presenter_;
    std::vector<Ref<UserNotification>> delivered_;
};

}
