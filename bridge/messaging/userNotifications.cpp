/*
 * Connects program code to the native user-notification centre in both directions. Program objects
 * use the userNotification wrapper, whose accessors go straight to a native ns::UserNotification
 * and whose deliver and remove calls go to the default centre. In the other direction,
 * registerDelegate makes a native delegate, installs it on the centre and maps it to the program's
 * QObject. The centre's calls reach the module's free functions, which look the program delegate
 * up in that map and hand it a wrapper around the notification. Until registerDelegate has made
 * the map, every forwarded call finds no delegate.
 */
#include "bridge/messaging/userNotifications.h"

#include "bridge/Log.h"
#include "bridge/NSObjectToHostMap.h"

#include <memory>

namespace userNotifications {

namespace {

// The native delegate: an object of its own class whose two methods hand the centre's
// calls to the module, which finds the program delegate in the forwarding map.
class KLNoteCenterDeleagte : public ns::Object, public ns::UserNotificationCenterDelegate {
public:
    KLNoteCenterDeleagte() : Object(nativeClass()) {}

    // Made once, on the first call, with NSObject as its superclass.
    static const ns::Class* nativeClass()
    {
        static const ns::Class* const cls =
            new ns::Class(QStringLiteral("KLNoteCenterDeleagte"), ns::Class::named(u"NSObject"));
        return cls;
    }

    bool shouldPresentNotification(ns::UserNotificationCenter* center, ns::UserNotification* notification) override
    {
        return userNotifications::shouldPresentNotification(this, center, notification);
    }
    void didActivateNotification(ns::UserNotificationCenter* center, ns::UserNotification* notification) override
    {
        userNotifications::didActivateNotification(this, center, notification);
    }
};

// Made by the first registerDelegate call and kept for the rest of the process.
std::unique_ptr<NSObjectToHostMap> forwardingMap;

// Finds the program delegate for a native delegate. The map must exist and still hold a live
// object for receiver, and that object must implement userNotificationsDelegate. Otherwise it logs
// the method, the receiver's class name and its address as a number, and returns null.
userNotificationsDelegate* delegateFor(ns::Object* receiver, const char* method)
{
    if (forwardingMap) {
        const auto ref = forwardingMap->lookup(receiver);
        if (ref && *ref)
            if (auto* delegate = dynamic_cast<userNotificationsDelegate*>(ref->data()))
                return delegate;
    }
    ns::log(QStringLiteral("userNotifications.%1 failed to forward: %2 %3")
                .arg(QLatin1String(method), receiver ? receiver->className() : QString())
                .arg(quintptr(receiver)));
    return nullptr;
}

}

ns::UserNotificationCenter* defaultUserNotificationCenter()
{
    return ns::UserNotificationCenter::defaultUserNotificationCenter();
}

void detail::registerDelegate(QObject* delegate)
{
    if (!forwardingMap)
        forwardingMap = std::make_unique<NSObjectToHostMap>();
    // The native delegate lives for the rest of the process, like the centre it serves.
    auto* native = new KLNoteCenterDeleagte;
    // While useUNUserNotifications is set, the native delegate is still recorded in the map but
    // the centre never learns of it, so it is never called.
    if (!useUNUserNotifications)
        defaultUserNotificationCenter()->setDelegate(native);
    forwardingMap->register_(native, delegate);
}

// With no program delegate the answer is false, so the centre does not present the banner.
bool shouldPresentNotification(ns::Object* receiver, ns::UserNotificationCenter*, ns::UserNotification* notification)
{
    userNotificationsDelegate* delegate = delegateFor(receiver, "shouldPresentNotification");
    if (!delegate)
        return false;
    // retainIt is true, so the wrapper takes its own reference instead of adopting the centre's.
    userNotification wrapper(notification, true);
    return delegate->UserNotification_shouldPresent(wrapper);
}

void didActivateNotification(ns::Object* receiver, ns::UserNotificationCenter*, ns::UserNotification* notification)
{
    // When no program delegate is found the activation is dropped, after delegateFor has logged
    // it.
    userNotificationsDelegate* delegate = delegateFor(receiver, "didActivateNotification");
    if (!delegate)
        return;
    userNotification wrapper(notification, true);
    delegate->UserNotification_didActivateNotification(wrapper);
}

// ---- userNotification

userNotification::userNotification()
    : OSObject(useUNUserNotifications ? nullptr : new ns::UserNotification, false)
{
}

userNotification::userNotification(ns::Object* handle, bool retainIt) : OSObject(handle, retainIt) {}

// Every accessor below goes through this and tests it. A wrapper with no native notification reads
// as empty text, false, null or ActivationTypeNone, and ignores writes.
ns::UserNotification* userNotification::native() const
{
    return ns::cast<ns::UserNotification>(mHandle);
}

void userNotification::deliverNotification()
{
    // Does nothing while useUNUserNotifications is set or when there is no native notification;
    // removeFromDisplay follows the same rule.
    if (!useUNUserNotifications && native())
        defaultUserNotificationCenter()->deliverNotification(native());
}

void userNotification::removeFromDisplay()
{
    if (!useUNUserNotifications && native())
        defaultUserNotificationCenter()->removeDeliveredNotification(native());
}

void userNotification::setAdditionalActions(const QList<QPair<QString, QString>>& actions)
{
    // An empty list returns early and leaves earlier actions in place rather than clearing them,
    // while a non-empty list replaces them all. For example, {("reply","Reply"),("later","Later")}
    // becomes two actions in that order.
    if (actions.isEmpty() || !native())
        return;
    std::vector<ns::Ref<ns::UserNotificationAction>> made;
    for (const auto& [identifier, title] : actions)
        made.push_back(ns::UserNotificationAction::withIdentifier(identifier, title));
    native()->additionalActions = std::move(made);
}

// The seven text properties share this reader and setText through a pointer to the member, such as
// &ns::UserNotification::title.
QString userNotification::text(QString ns::UserNotification::*member) const
{
    return native() ? native()->*member : QString();
}

void userNotification::setText(QString ns::UserNotification::*member, const QString& text)
{
    if (native())
        native()->*member = text;
}

QString userNotification::title() const { return text(&ns::UserNotification::title); }
void userNotification::setTitle(const QString& text) { setText(&ns::UserNotification::title, text); }
QString userNotification::subtitle() const { return text(&ns::UserNotification::subtitle); }
void userNotification::setSubtitle(const QString& text) { setText(&ns::UserNotification::subtitle, text); }
QString userNotification::informativeText() const { return text(&ns::UserNotification::informativeText); }
void userNotification::setInformativeText(const QString& text) { setText(&ns::UserNotification::informativeText, text); }
QString userNotification::identifier() const { return text(&ns::UserNotification::identifier); }
void userNotification::setIdentifier(const QString& text) { setText(&ns::UserNotification::identifier, text); }
QString userNotification::actionButtonTitle() const { return text(&ns::UserNotification::actionButtonTitle); }
void userNotification::setActionButtonTitle(const QString& text) { setText(&ns::UserNotification::actionButtonTitle, text); }
QString userNotification::otherButtonTitle() const { return text(&ns::UserNotification::otherButtonTitle); }
void userNotification::setOtherButtonTitle(const QString& text) { setText(&ns::UserNotification::otherButtonTitle, text); }
QString userNotification::soundName() const { return text(&ns::UserNotification::soundName); }
void userNotification::setSoundName(const QString& text) { setText(&ns::UserNotification::soundName, text); }

ns::Image* userNotification::contentNSImage() const
{
    return native() ? native()->contentImage.get() : nullptr;
}

void userNotification::setContentNSImage(ns::Image* image)
{
    // The native notification keeps its own reference to the image.
    if (native())
        native()->contentImage = ns::Ref<ns::Image>::retained(image);
}

bool userNotification::hasActionButton() const
{
    return native() && native()->hasActionButton;
}

void userNotification::setHasActionButton(bool value)
{
    if (native())
        native()->hasActionButton = value;
}

ns::Dictionary* userNotification::userInfoNSDictionary() const
{
    return native() ? native()->userInfo.get() : nullptr;
}

void userNotification::setUserInfoNSDictionary(ns::Dictionary* userInfo)
{
    if (native())
        native()->userInfo = ns::Ref<ns::Dictionary>::retained(userInfo);
}

NSUserNotificationActivationType userNotification::activationType() const
{
    // The two enumerations share the values 0 to 4, so the conversion keeps the meaning.
    return native() ? NSUserNotificationActivationType(native()->activationType()) : NSUserNotificationActivationTypeNone;
}

std::optional<QPair<QString, QString>> userNotification::additionalActivationAction() const
{
    // nullopt results both when there is no native notification and when the activation chose no
    // additional action.
    const ns::UserNotificationAction* action = native() ? native()->additionalActivationAction() : nullptr;
    if (!action)
        return std::nullopt;
    return QPair<QString, QString>(action->identifier(), action->title());
}

}
