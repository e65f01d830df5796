/*
 * Gives each notification centre its own observer table, made on first use and looked up by the
 * centre's address. Posting copies the registrations that match by name and sender and calls them
 * in the order they were added, skipping any removed meanwhile. A table may have a source, called
 * once for each new non-empty name that is observed. The default centre's source posts the locale
 * notification when the application locale changes; the workspace centre's source forwards what
 * the simulated workspace posts.
 */
#include "bridge/messaging/nsNotifications.h"

#include "bridge/nsAppKit.h"
#include "bridge/nsSystem.h"
#include "bridge/nsVariant.h"
#include "platform/WorkspaceNotifications.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <algorithm>
#include <unordered_map>

namespace ns {

// The object is kept as a bare address.
Notification::Notification(QString name, const void* object, Ref<Dictionary> userInfo)
    : Object(requireClass(u"NSNotification")), name_(std::move(name)), object_(object), userInfo_(std::move(userInfo))
{
}

QString Notification::description() const
{
    // The address prints in hexadecimal: an object at address 255 shows as 0xff.
    return QStringLiteral("NSConcreteNotification {name = %1; object = 0x%2}")
        .arg(name_)
        .arg(quintptr(object_), 0, 16);
}

namespace {

// Posts the locale notification when the application hears that the locale changed.
class LocaleChangeSource : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Only the application's own LocaleChange counts. The notification has no object, and
        // returning false lets the event go on.
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LocaleChange)
            NotificationObservers::of(NotificationCenter::defaultCenter())
                .postNotificationName(QString::fromLatin1(kCFLocaleCurrentLocaleDidChangeNotification), nullptr);
        return false;
    }
};

void startDefaultCenterSource(const QString& name)
{
    static QPointer<LocaleChangeSource> source;
    // The static QPointer allows one source at a time, and nothing starts before the application
    // object exists.
    if (name != QLatin1String(kCFLocaleCurrentLocaleDidChangeNotification) || source || !QCoreApplication::instance())
        return;
    source = new LocaleChangeSource;
    // Parented to the application, it is freed with it, which clears the QPointer.
    source->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(source);
}

class WorkspaceNotificationCenter : public Object {
public:
    WorkspaceNotificationCenter() : Object(requireClass(u"NSNotificationCenter")) {}
};

// What the simulated Mac posts to its workspace reaches the workspace's centre. The
// forwarding lasts for the life of the process, like the centre.
void forwardFromSimulatedWorkspace(Object* center, const QString& name)
{
    platform::WorkspaceNotifications::shared().observe(name, [center](const QString& posted, const QVariantMap& info) {
        // An empty map gives no userInfo; otherwise the map is converted and handed on as a
        // dictionary, with the workspace as sender.
        const Ref<Object> userInfo = info.isEmpty() ? nullptr : objectFromVariant(info);
        NotificationObservers::of(center).postNotificationName(posted, Workspace::shared(),
                                                               Ref<Dictionary>::retained(cast<Dictionary>(userInfo.get())));
    });
}

}

NotificationObservers& NotificationObservers::of(const Object* center)
{
    // Never destroyed: observers still registered at exit remove themselves from it.
    static auto& tables = *new std::unordered_map<const Object*, std::unique_ptr<NotificationObservers>>;
    // Any call, even a removal, creates the table for a centre seen for the first time.
    auto& table = tables[center];
    if (!table) {
        table = std::make_unique<NotificationObservers>();
        if (center == NotificationCenter::defaultCenter())
            table->setSource(startDefaultCenterSource);
    }
    return *table;
}

void NotificationObservers::addObserver(Object* observer, NotificationMethod method, const QString& name,
                                        const void* object)
{
    if (!observer || !method)
        return;
    registrations_.push_back(std::make_shared<Registration>(Registration{observer, method, name, object}));
    // The source runs once per distinct non-empty name: two observers of the locale name start it
    // once.
    if (source_ && !name.isEmpty() && std::find(sourcedNames_.begin(), sourcedNames_.end(), name) == sourcedNames_.end()) {
        sourcedNames_.push_back(name);
        source_(name);
    }
}

void NotificationObservers::removeObserver(Object* observer, const QString& name, const void* object)
{
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        // An empty name or a null object matches anything here, so removeObserver(o, "", nullptr)
        // removes every registration of o.
        const bool matches = registration->observer == observer && (name.isEmpty() || registration->name == name)
                             && (!object || registration->object == object);
        if (matches)
            registration->removed = true;
        return matches;
    });
}

void NotificationObservers::postNotification(Notification* notification)
{
    if (!notification)
        return;
    // Held for the delivery, so an observer that drops its own reference cannot free it mid-call.
    const Ref<Notification> held = Ref<Notification>::retained(notification);
    std::vector<std::shared_ptr<Registration>> matching;
    for (const auto& registration : registrations_)
        if ((registration->name.isEmpty() || registration->name == notification->name())
            && (!registration->object || registration->object == notification->object()))
            matching.push_back(registration);
    for (const auto& registration : matching)
        if (!registration->removed)
            registration->method(registration->observer, notification);
}

void NotificationObservers::postNotificationName(const QString& name, const void* object, Ref<Dictionary> userInfo)
{
    const auto notification = make<Notification>(name, object, std::move(userInfo));
    postNotification(notification.get());
}

void NotificationObservers::setSource(Source source)
{
    source_ = std::move(source);
    // A new source is told about names again, starting from its first observer.
    sourcedNames_.clear();
}

int NotificationObservers::registrationCount(const Object* observer) const
{
    return int(std::count_if(registrations_.begin(), registrations_.end(),
                             [observer](const auto& registration) { return registration->observer == observer; }));
}

Object* workspaceNotificationCenter()
{
    // Made once and never freed. The source is set before the centre is returned, so its first
    // observer already starts forwarding.
    static Object* const center = [] {
        Object* made = new WorkspaceNotificationCenter;
        NotificationObservers::of(made).setSource([made](const QString& name) { forwardFromSimulatedWorkspace(made, name); });
        return made;
    }();
    return center;
}

}
