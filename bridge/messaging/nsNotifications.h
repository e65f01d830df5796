#pragma once
// Native notifications: NSNotification and what a notification centre does with its
// observers (addObserver:selector:name:object:, removeObserver:name:object:, posting).
//
// Any native object can act as a centre: the default centre, the workspace's centre, or
// one a test makes. Its observers live in a table found by the centre's address. There
// is no selector runtime: an observer is registered with the function that stands for
// its method, which the centre calls with the observer and the notification.
//
// The sender of a notification is one of our native objects, a Qt object standing in for
// an AppKit one (a view is its QWidget, a window its top-level widget) or none; the
// centre and the notification know it only by address and never dereference it.
#include "bridge/nsCollections.h"

#include <QString>
#include <functional>
#include <memory>
#include <vector>

namespace ns {

class Notification : public Object {
public:
    Notification(QString name, const void* object, Ref<Dictionary> userInfo = nullptr);

    const QString& name() const { return name_; }
    const void* object() const { return object_; }
    Dictionary* userInfo() const { return userInfo_.get(); }

    QString description() const override;

private:
    QString name_;
    const void* object_;
    Ref<Dictionary> userInfo_;
};

// The body of an observer's method, called with the observer and the notification. The
// notification is valid for the call; an observer that keeps it retains it.
using NotificationMethod = void (*)(Object* observer, Notification* notification);

class NotificationObservers {
public:
    // The table of a centre, made on first use and kept for the life of the process.
    static NotificationObservers& of(const Object* center);

    // An empty name observes every name; a null object observes every sender. The centre
    // does not retain the observer: it must be removed before it is freed. Registering
    // the same observer twice makes two deliveries.
    void addObserver(Object* observer, NotificationMethod method, const QString& name, const void* object);
    // Removes the observer's registrations that match: an empty name matches every name,
    // a null object every sender. Removing what is not registered does nothing.
    void removeObserver(Object* observer, const QString& name, const void* object);
    void removeObserver(Object* observer) { removeObserver(observer, {}, nullptr); }

    // Calls the matching observers at once, on the posting thread, in the order they
    // registered. An observer removed during the delivery is not called for it; one added
    // during it first hears the next notification. Exceptions of observers propagate.
    void postNotification(Notification* notification);
    void postNotificationName(const QString& name, const void* object, Ref<Dictionary> userInfo = nullptr);

    // Where a centre's notifications come from when something outside the program posts
    // them: called once for each name, when it is first observed, so the source can start
    // forwarding that name.
    using Source = std::function<void(const QString& name)>;
    void setSource(Source source);

    // How many registrations the observer has here (tests).
    int registrationCount(const Object* observer) const;

private:
    struct Registration {
        Object* observer;
        NotificationMethod method;
        QString name;
        const void* object;
        bool removed = false;
    };
    std::vector<std::shared_ptr<Registration>> registrations_;
    Source source_;
    std::vector<QString> sourcedNames_;
};

// The shared workspace's notification centre (NSWorkspace notificationCenter). It hears
// what the simulated Mac posts to its workspace: every name that is observed here is
// forwarded from there, with the shared workspace as the sender.
Object* workspaceNotificationCenter();

// Posts "kCFLocaleCurrentLocaleDidChangeNotification" to the default centre whenever the
// application receives QEvent::LocaleChange, Qt's word for a change of the user's locale.
// Started by the first observer of that name on the default centre.
inline constexpr char kCFLocaleCurrentLocaleDidChangeNotification[] = "kCFLocaleCurrentLocaleDidChangeNotification";

}
