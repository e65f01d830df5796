#include "tracking/sleepTracker.h"

#include "bridge/messaging/KLNotificationObserver.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/nsVariant.h"
#include "fw/Scheduler.h"
#include "kit/KIVSystem.h"
#include "platform/Services.h"
#include "platform/WorkspaceNotifications.h"
#include "tracking/batteryUpdateTimer.h"
#include "tracking/sessionTracker.h"
#include "tracking/trackingApplication.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

namespace {

// The start of a sleep requested by the screens' sleep, and every end, wait this long.
constexpr qint64 kCollatedDelayMilliseconds = 10;

}

std::shared_ptr<sleepTracker> sleepTracker::create()
{
    auto tracker = std::make_shared<sleepTracker>();
    tracker->Constructor();
    return tracker;
}

sleepTracker::sleepTracker() = default;

sleepTracker::~sleepTracker()
{
    // The history itself is closed by the database base.
    timedBatteryUpdatesRemoveAll();
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sleepTracker.Destructor"));
}

void sleepTracker::Constructor()
{
    observer_ = std::make_unique<KLNotificationObserver>();
    const std::weak_ptr<sleepTracker> weak = weak_from_this();
    observer_->setReceivedMessageHandler([weak](KLNotificationObserver&, const QString& name, ns::Notification*) {
        const std::shared_ptr<sleepTracker> tracker = weak.lock();
        if (!tracker)
            return;
        // The notification is delivered from the event loop, which an exception must not
        // cross; it goes to the program's report of uncaught exceptions instead.
        try {
            tracker->receivedMessage(name);
        } catch (...) {
            fw::reportUnhandledException(std::current_exception());
        }
    });
    ns::Object* center = ns::workspaceNotificationCenter();
    for (const char* name : {platform::kScreensDidSleepNotification, platform::kScreensDidWakeNotification,
                             platform::kWillSleepNotification, platform::kDidWakeNotification})
        observer_->addNotification(center, QString::fromLatin1(name));
}

void sleepTracker::connect()
{
    sleepTrackerDatabase::connect();
    if (!isConnected)
        return;
    // The history is usable even when a sleep of an earlier run cannot be completed.
    try {
        completeUnfinishedSessions();
    } catch (const fw::DatabaseException& e) {
        KIV::log(QStringLiteral("sleepTracker.completeUnfinishedSessions ") + errorText(e));
    }
}

void sleepTracker::completePendingSessions(int limitMilliseconds)
{
    // Nothing may leave here: the program is on its way out of its event loop. A failure
    // goes to the exception report, as it would from the event loop.
    try {
        if (trackingIsActive && currentSession)
            collatedEndTracking(QStringLiteral("the program's quit"));
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
    }
    const std::vector<std::shared_ptr<sessionTracker>> pending = recordsToProcess_;
    for (const std::shared_ptr<sessionTracker>& session : pending) {
        try {
            session->completeAtQuit();
        } catch (...) {
            fw::reportUnhandledException(std::current_exception());
        }
    }
    // The analyses are cooperative threads: they go on only while the scheduler turns,
    // and the event loop has already ended.
    const QDeadlineTimer limit(limitMilliseconds);
    while (!recordsToProcess_.empty() && !limit.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        fw::Scheduler::instance().turn();
    }
    if (!recordsToProcess_.empty())
        KIV::log(QStringLiteral("sleepTracker.completePendingSessions %1 sleep(s) left for the next launch")
                     .arg(recordsToProcess_.size()));
}

void sleepTracker::receivedMessage(const QString& name)
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sleepTracker.receivedMessage ") + name);
    const std::weak_ptr<sleepTracker> weak = weak_from_this();
    if (name == QLatin1String(platform::kWillSleepNotification)) {
        collatedStartTracking(name);
        registryStepsAfterWillSleep(name);
    } else if (name == QLatin1String(platform::kScreensDidSleepNotification)) {
        fw::CallLater(kCollatedDelayMilliseconds, weak, [weak, name] {
            if (const std::shared_ptr<sleepTracker> tracker = weak.lock())
                tracker->collatedStartTracking(name);
        });
    } else if (name == QLatin1String(platform::kDidWakeNotification) ||
               name == QLatin1String(platform::kScreensDidWakeNotification)) {
        trackingApplication::reportSleepStatus(trackingDiagnostics::kAwake);
        fw::CallLater(kCollatedDelayMilliseconds, weak, [weak, name] {
            if (const std::shared_ptr<sleepTracker> tracker = weak.lock())
                tracker->collatedEndTracking(name);
        });
    }
}

void sleepTracker::registryStepsAfterWillSleep(const QString& name)
{
    const std::optional<QVariantMap> rootDomain = platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"));
    lastSleepReason = rootDomain ? rootDomain->value(QStringLiteral("Last Sleep Reason")).toString() : QString();

    int recognized = 0;
    if (rootDomain) {
        for (const char* key :
             {"wake", "WakeByCalendarDate", "MaintenanceWakeCalendarDate", "WakeRelativeToSleep", "Last Sleep Reason"}) {
            const auto found = rootDomain->find(QString::fromLatin1(key));
            if (found == rootDomain->end())
                continue;
            const ns::Ref<ns::Object> value = ns::objectFromVariant(*found);
            KIV::log(QStringLiteral("sleepTracker.receivedMessage ") + name +
                             QStringLiteral(" IOPMrootDomain: \"") + QString::fromLatin1(key) + QStringLiteral("\" ") +
                             (value ? value->description() : found->toString()));
            ++recognized;
        }
    }
    KIV::log(QStringLiteral("sleepTracker.receivedMessage ") + name + QStringLiteral(" found ") +
                     QString::number(recognized) + QStringLiteral(" recognized keys."));
}

void sleepTracker::collatedStartTracking(const QString& requester)
{
    // Connect has told the user once; a session would only fail again at every sleep.
    if (historyRefused()) {
        KIV::log(QStringLiteral("sleepTracker.collatedStartTracking the sleep history database was refused, ignoring "
                                "request from ") +
                 requester + QStringLiteral("."));
        return;
    }
    if (trackingIsActive) {
        KIV::log(QStringLiteral("sleepTracker.collatedStartTracking tracking has already started, ignoring "
                                        "request from ") +
                         requester + QStringLiteral("."));
        return;
    }
    trackingIsActive = true;
    ++sleepsStarted_;
    // What the log and the battery say from now on belongs to this sleep: an update still
    // pending would read it into the last sleep's rows, a capture still running into the
    // last sleep's log.
    timedBatteryUpdatesRemoveAll();
    for (const std::shared_ptr<sessionTracker>& ended : recordsToProcess_)
        ended->nextSleepBegins();
    KIV::log(QStringLiteral("sleepTracker.collatedStartTracking tracking is started from ") + requester +
                     QStringLiteral("."));
    trackingApplication::reportSleepStatus(trackingDiagnostics::kPreparingToSleep);
    trackingStartedFromMessage = requester;

    auto session = std::make_shared<sessionTracker>();
    try {
        session->Constructor(shared_from_this(), kOptionCollatedTracking);
    } catch (...) {
        // A session that could not start must not leave tracking on: the next sleep
        // starts afresh. The failure itself still goes to the exception reporter.
        trackingIsActive = false;
        trackingApplication::reportSleepStatus(trackingDiagnostics::kAwake);
        throw;
    }
    currentSession = session;

    QString error;
    writeEvent(fw::Date(), kTypeScreen, QStringLiteral("0"), error, session->UUID, 0);
    trackingApplication::reportSleepStatus(trackingDiagnostics::kAsleep);
}

void sleepTracker::collatedEndTracking(const QString& requester)
{
    if (!trackingIsActive || !currentSession) {
        KIV::log(QStringLiteral("sleepTracker.collatedEndTracking tracking is not active, ignoring request "
                                        "from ") +
                         requester + QStringLiteral("."));
        return;
    }
    KIV::log(QStringLiteral("sleepTracker.collatedEndTracking tracking will now cease, request from ") +
                     requester + QStringLiteral("."));
    trackingIsActive = false;
    const std::shared_ptr<sessionTracker> session = currentSession;
    klNotificationCenter::send(QStringLiteral("asyncProgressView.show"), QVariant::fromValue(session),
                               QVariant::fromValue(shared_from_this()));
    recordsToProcess_.push_back(session);
    session->stopTracking();
    currentSession.reset();

    QString error;
    writeEvent(fw::Date(), kTypeScreen, QStringLiteral("1"), error, QString(), 0);
}

void sleepTracker::removeSessionTracker(const sessionTracker* session)
{
    for (auto it = recordsToProcess_.rbegin(); it != recordsToProcess_.rend(); ++it) {
        if (it->get() != session)
            continue;
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("sleepTracker.removeSessionTracker removed session ") + session->UUID);
        recordsToProcess_.erase(std::next(it).base());
        return;
    }
}
