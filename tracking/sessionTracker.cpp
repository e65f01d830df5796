#include "tracking/sessionTracker.h"

#include "bridge/Foundation.h"
#include "bridge/klNotificationCenter.h"
#include "bridge/nsValues.h"
#include "bridge/userNotifications.h"
#include "fw/Scheduler.h"
#include "fw/Thread.h"
#include "fw/UserDefaults.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVSystem.h"
#include "platform/RunningApplications.h"
#include "platform/Services.h"
#include "tracking/darkWakeSession.h"
#include "tracking/dozoveDararOdazuvazod.h"
#include "tracking/pmAssertionManagement.h"
#include "tracking/powerLogParser.h"
#include "tracking/powerSourceReadings.h"
#include "tracking/settingsSnapshot.h"
#include "tracking/shChartScreenEvent.h"
#include "tracking/sleepAnalysis.h"
#include "tracking/sleepTracker.h"
#include "tracking/trackingApplication.h"

namespace {

const QString kAlertMeToUnknownReasonsKey = QStringLiteral("sessionTracker.alertMeToUnknownReasons");
const QString kCollectLogOnWakeKey = QStringLiteral("sessionTracker.collectLogOnWake");
const QString kUseHostShellKey = QStringLiteral("sessionTracker.useHostShellForDiagnosticMessages");

fw::UserDefaults& standardDefaults()
{
    return fw::UserDefaults::standardUserDefaults();
}

// Where the log parser's findings go: the history rows and stretches through the
// session's tracker, the warnings through the session, the bad sleeps to the application.
class parserResults : public powerLogParser::host {
public:
    explicit parserResults(sleepTracker& tracker,
                           std::function<void(const QString&, qint64, const QString&)> notify)
        : tracker_(tracker), notify_(std::move(notify))
    {
    }

    void writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                    qint64 options) override
    {
        QString error;
        tracker_.writeEvent(date, type, value, error, sessionUUID, options);
    }
    void storeDarkWake(const darkWakeStretch& stretch) override { darkWakeSession(tracker_, stretch).store(); }
    void notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID) override
    {
        notify_(message, type, sessionUUID);
    }
    void raiseBadSleeps() override { trackingApplication::raiseBadSleeps(); }

private:
    sleepTracker& tracker_;
    std::function<void(const QString&, qint64, const QString&)> notify_;
};

// The history the session writes to; a tracker that never connected has none.
nocturoDatabase& historyOf(const sleepTracker& tracker)
{
    if (!tracker.database())
        throw std::logic_error("sessionTracker without an open history database");
    return *tracker.database();
}

QString rowOfSessionSelect(const QString& table)
{
    return QStringLiteral("SELECT rowid,* FROM ") + table + QStringLiteral(" WHERE UUID = ?;");
}

}

sessionTracker::sessionTracker() = default;

sessionTracker::~sessionTracker()
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.Destructor ") + UUID);
}

bool sessionTracker::alertMeToUnknownReasons()
{
    return standardDefaults().boolForKey(kAlertMeToUnknownReasonsKey);
}

void sessionTracker::setAlertMeToUnknownReasons(bool on)
{
    standardDefaults().setBool(on, kAlertMeToUnknownReasonsKey);
}

bool sessionTracker::collectLogOnWake()
{
    return powerLogCapture::collectLogOnWake();
}

void sessionTracker::setCollectLogOnWake(bool on)
{
    if (on)
        standardDefaults().setBool(true, kCollectLogOnWakeKey);
    else
        standardDefaults().removeObjectForKey(kCollectLogOnWakeKey);
}

bool sessionTracker::OLD_useHostShellForDiagnosticMessages()
{
    return standardDefaults().boolForKey(kUseHostShellKey);
}

void sessionTracker::setOLD_useHostShellForDiagnosticMessages(bool on)
{
    standardDefaults().setBool(on, kUseHostShellKey);
}

QString sessionTracker::kDatabaseErrorTitle()
{
    return QStringLiteral("Weird database error, please report to Kelvane.");
}

QString sessionTracker::kNotificationCaptionLongInsomnia()
{
    return QStringLiteral("Your Mac experienced a long Insomnia session at <time/> which lasted <duration/>.");
}

void sessionTracker::showDatabaseError(const QString& what, const QString& UUID, const QString& context,
                                       const fw::DatabaseException& error)
{
    KIV::msgBoxError(kDatabaseErrorTitle(),
                     what + UUID + QStringLiteral(". \n") + QString::number(error.ErrorNumber()) + QStringLiteral(" - ")
                         + error.ErrorMessage(),
                     context);
}

void sessionTracker::Constructor(std::shared_ptr<sleepTracker> owner, qint64 options)
{
    static const QString context = QStringLiteral("sessionTracker.Constructor");
    UUID = KIV::UUIDCreate();
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.Constructor UUID: ") + UUID);
    tracker = std::move(owner);
    startDateTime = fw::Date();
    optionsFromTracker = options;

    sleepController_ = std::make_unique<dozoveDararOdazuvazod>();
    sleepController_->start();

    try {
        capture_.collectDiagnosticMessagesStart(trackingApplication::current().powerDPID());

        settings = settingsSnapshot::currentSettingsAsNSDictionary();

        qint64 optimizedCharging = 0;
        qint64 batteryHealth = 0;
        powerSourceReadings().currentPowerSourceAndBatteryStats(powerSourceStart, batteryChargeStart, optimizedCharging,
                                                     batteryHealth);
        settings->setObject(ns::Number::withInteger(optimizedCharging).get(),
                            QString::fromLatin1(settingsSnapshot::kOptimizedBatteryCharging));
        settings->setObject(Foundation::NSString(tracker->trackingStartedFromMessage).get(),
                            QString::fromLatin1(settingsSnapshot::kTrackingInitBy));

        fw::DatabaseRow session;
        session.setColumn(QStringLiteral("UUID"), UUID);
        session.setColumn(QStringLiteral("batteryBefore"), batteryChargeStart);
        session.setColumn(QStringLiteral("powerSourceBefore"), powerSourceStart);
        try {
            historyOf(*tracker).AddRow(QStringLiteral("sessions"), session);
        } catch (const fw::DatabaseException& e) {
            showDatabaseError(QStringLiteral("Unable to create the sessions record for "), UUID, context, e);
        }

        QString assertions = pmAssertionManagement::currentAssertionsCleaned();
        runningApps_.clear();
        for (const platform::RunningApplicationInfo& application : platform::runningApplications()) {
            runningApps_.insert(QString::number(application.pid), application.localizedName);
            fw::Thread::yield();
        }
        assertions = pmAssertionManagement::replacePIDWithAppInfo(assertions, runningApps_);

        fw::DatabaseRow sleep;
        sleep.setColumn(QStringLiteral("UUID"), UUID);
        sleep.setColumn(QStringLiteral("assertions"), assertions);
        QVariantMap battery;
        if (powerSourceReadings().currentBatterymAh(battery)) {
            sleep.setColumn(QStringLiteral("mAhBefore"), battery.value(QStringLiteral("charge")).toLongLong());
            sleep.setColumn(QStringLiteral("mAhCapacity"), battery.value(QStringLiteral("capacity")).toLongLong());
        }
        sleep.setColumn(QStringLiteral("batteryHealth"), batteryHealth);
        if (KIV::useDetailedLogging)
            KIV::log(QStringLiteral("sessionTracker.Constructor batteryHealth: ") + QString::number(batteryHealth));
        try {
            historyOf(*tracker).AddRow(QStringLiteral("sleepSessions"), sleep);
        } catch (const fw::DatabaseException& e) {
            showDatabaseError(QStringLiteral("Unable to create the sleepSession record for "), UUID, context, e);
        }
    } catch (...) {
        // A sleep that cannot be tracked must not leave the sleep actions applied.
        sleepController_->stop();
        throw;
    }

    CPUTimeDuringSleep = double(fw::Ticks());
}

void sessionTracker::stopTracking()
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.stopTracking"));
    CPUTimeDuringSleep = double(fw::Ticks()) - CPUTimeDuringSleep;
    endDate = fw::Date();
    sleepController_->stop();
    const std::shared_ptr<sessionTracker> self = shared_from_this();
    fw::CallLater(kCompletionDelayMilliseconds, static_cast<QObject*>(nullptr), [self] { self->stopTrackingDelayed(); });
    sessionDuration = endDate.TotalSeconds() - startDateTime.TotalSeconds();
}

void sessionTracker::stopTrackingDelayed()
{
    static const QString context = QStringLiteral("sessionTracker.stopTrackingDelayed");
    const std::unique_ptr<KIVMethodTracker> trail =
        trackingApplication::methodTrail(context, QStringLiteral("collect power information"));
    nocturoDatabase& database = historyOf(*tracker);

    QString powerSourceNow;
    double chargeNow = 0;
    qint64 unusedOptimized = 0;
    qint64 unusedHealth = 0;
    powerSourceReadings().currentPowerSourceAndBatteryStats(powerSourceNow, chargeNow, unusedOptimized, unusedHealth);

    trackingApplication::checkpoint(trail, QStringLiteral("End collection of diagnostic messages"));
    sleepLog = capture_.collectDiagnosticMessagesEnd(startDateTime, trackingApplication::current().powerDPID());

    trackingApplication::checkpoint(trail, QStringLiteral("Update session info record"));
    try {
        fw::RowSet rows = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sessions")), UUID);
        // A row that could not be created at the start was reported then.
        if (!rows.AfterLastRow()) {
            rows.EditRow();
            rows.setColumn(QStringLiteral("log"), sleepLog);
            rows.setColumn(QStringLiteral("endTotalSeconds"), qint64(endDate.TotalSeconds()));
            rows.setColumn(QStringLiteral("endGMTOffset"), endDate.GMTOffset());
            rows.setColumn(QStringLiteral("batteryAfter"), chargeNow);
            if (powerSourceNow != powerSourceStart) {
                KIV::log(QStringLiteral("sessionTracker.stopTrackingDelayed ") + powerSourceNow +
                                 QLatin1Char(' ') + powerSourceStart);
                rows.setColumn(QStringLiteral("powerSourceMixed"), true);
            }
            rows.SaveRow();
        }
        rows.Close();
    } catch (const fw::DatabaseException& e) {
        showDatabaseError(QStringLiteral("Unable to update the sessions record for "), UUID, context, e);
    }

    static const QString startRowSelect =
        QStringLiteral("SELECT rowid,* FROM events WHERE sessionUUID = ? AND type = ?;");
    trackingApplication::checkpoint(trail, QStringLiteral("Get options from event record"));
    quint64 options = 0;
    {
        fw::RowSet rows = database.SelectSQL(startRowSelect, UUID, qint64(sleepTrackerDatabase::kTypeScreen));
        if (!rows.AfterLastRow())
            options = quint64(rows.Column(QStringLiteral("options")).IntegerValue());
        rows.Close();
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Update options info"));
    ns::Ref<ns::MutableDictionary> actions = ns::MutableDictionary::withCapacity(1);
    actions->setObject(ns::Number::withInteger(qint64(sleepController_->status())).get(),
                       QString::fromLatin1(settingsSnapshot::kSleepActionsStatus));
    settings->setObject(actions.get(), QString::fromLatin1(settingsSnapshot::kNocturo));

    if (const std::optional<QVariantMap> rootDomain =
            platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"))) {
        const auto userWake = rootDomain->find(QString::fromLatin1(settingsSnapshot::kUserTriggeredFullWake));
        if (userWake != rootDomain->end()) {
            settingsSnapshot::setValue(*settings, settingsSnapshot::kUserTriggeredFullWake, *userWake);
            if (!userWake->toBool())
                options = KIV::setBit(options, sleepTrackerDatabase::kOptionNotUserWake, true);
        }
    }
    if (optionsFromTracker != 0)
        options += quint64(optionsFromTracker);

    trackingApplication::checkpoint(trail, QStringLiteral("Save options to event record"));
    {
        fw::RowSet rows = database.SelectSQL(startRowSelect, UUID, qint64(sleepTrackerDatabase::kTypeScreen));
        if (!rows.AfterLastRow() && quint64(rows.Column(QStringLiteral("options")).IntegerValue()) != options) {
            rows.EditRow();
            rows.setColumn(QStringLiteral("options"), qint64(options));
            rows.SaveRow();
        }
        rows.Close();
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Update battery information"));
    QVariantMap battery;
    if (powerSourceReadings().currentBatterymAh(battery)) {
        const qint64 invalidWakeSeconds = battery.value(QStringLiteral("BatteryInvalidWakeSeconds")).toLongLong();
        if (invalidWakeSeconds > 0)
            tracker->timedBatteryUpdatesAdd(UUID, double(invalidWakeSeconds));
        try {
            fw::RowSet rows = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sleepSessions")), UUID);
            if (!rows.AfterLastRow()) {
                rows.EditRow();
                rows.setColumn(QStringLiteral("mAhAfter"), battery.value(QStringLiteral("charge")).toLongLong());
                rows.SaveRow();
            }
            rows.Close();
        } catch (const fw::DatabaseException& e) {
            showDatabaseError(QStringLiteral("Unable to update the battery information on the sleepSessions record "
                                             "for "), UUID, context, e);
        }
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Begin threaded processing data"));
    if (!processingThread_) {
        processingThread_ = std::make_shared<fw::Thread>();
        const std::shared_ptr<sessionTracker> self = shared_from_this();
        processingThread_->setRunHandler([self](fw::Thread& thread) { self->processingThreadRun(thread); });
        processingThread_->Start();
    }
}

void sessionTracker::processingThreadRun(fw::Thread& thread)
{
    const std::shared_ptr<sessionTracker> self = shared_from_this();
    std::exception_ptr failure;
    {
        const std::unique_ptr<KIVMethodTracker> trail = trackingApplication::methodTrail(
            QStringLiteral("sessionTracker.processingThreadRun"), QStringLiteral("Processing last Sleep data..."));
        try {
            processData();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Whatever the analysis did, the session is done with: it leaves the tracker and the
    // progress shown since the wake is hidden.
    tracker->removeSessionTracker(this);
    const std::shared_ptr<fw::Thread> ended = processingThread_;
    processingThread_.reset();
    klNotificationCenter::send(QStringLiteral("asyncProgressView.hide"), QVariant(), QVariant::fromValue(ended));
    klNotificationCenter::send(QStringLiteral("nocturo.sessionTracker.addedReocrds"), QVariant(),
                               QVariant::fromValue(self));
    thread.setRunHandler({});
    if (failure)
        fw::reportUnhandledException(failure);
}

void sessionTracker::processSleepLog(const QString& log, qint64& count, double& total)
{
    powerLogParser::session sleep;
    sleep.UUID = UUID;
    sleep.batteryChargeStart = batteryChargeStart;
    sleep.powerSourceStart = powerSourceStart;
    sleep.startDateTime = startDateTime;
    sleep.endDate = endDate;
    sleep.sessionDuration = sessionDuration;
    sleep.darkWakesTooLong = darkWakesTooLong;
    sleep.darkWakesByBluetooth = darkWakesByBluetooth;
    sleep.hasError = hasError;
    parserResults results(*tracker, [this](const QString& message, qint64 type, const QString& sessionUUID) {
        notifiyUserOfSleepingIssue(message, type, sessionUUID);
    });
    // The fields the parser changes are taken back even when it fails half-way.
    struct takeBack {
        sessionTracker& to;
        const powerLogParser::session& from;
        ~takeBack()
        {
            to.powerSourceStart = from.powerSourceStart;
            to.darkWakesTooLong = from.darkWakesTooLong;
            to.darkWakesByBluetooth = from.darkWakesByBluetooth;
            to.hasError = from.hasError;
        }
    } back{*this, sleep};
    powerLogParser::processSleepLog(log, sleep, results, count, total);
}

void sessionTracker::processData()
{
    static const QString context = QStringLiteral("sessionTracker.processData");
    qint64 darkWakeCount = 0;
    double darkWakeTotalTime = 0;
    processSleepLog(sleepLog, darkWakeCount, darkWakeTotalTime);

    const std::optional<QVariantMap> rootDomain = platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"));
    const QString wakeReason = rootDomain ? rootDomain->value(QStringLiteral("Wake Reason")).toString() : QString();
    const QString wakeType = rootDomain ? rootDomain->value(QStringLiteral("Wake Type")).toString() : QString();

    const QString wakeReasonDiscovered = shChartScreenEvent::discoverWakeReason_jun22(wakeReason, sleepLog);

    QString sleepReason;
    if (!tracker->lastSleepReason.isEmpty()) {
        sleepReason = tracker->lastSleepReason;
        tracker->lastSleepReason.clear();
    } else if (rootDomain) {
        const QVariant registered = rootDomain->value(QStringLiteral("Last Sleep Reason"));
        if (registered.typeId() == QMetaType::QString)
            sleepReason = registered.toString();
    }

    ns::Ref<ns::MutableDictionary> diagnostics = ns::MutableDictionary::withCapacity(5);
    diagnostics->setObject(ns::Number::withDouble(CPUTimeDuringSleep / 60.0).get(), QStringLiteral("CPUTimeAsSeconds"));
    diagnostics->setObject(ns::Number::withDouble(double(sleepLog.toUtf8().size())).get(), QStringLiteral("logLength"));
    if ((optionsFromTracker & 4) == 4)
        diagnostics->setObject(ns::Number::withBool(true).get(), QStringLiteral("Collated Tracking"));
    diagnostics->setObject(Foundation::NSString(wakeReason).get(), QStringLiteral("Wake Reason"));
    diagnostics->setObject(Foundation::NSString(wakeType).get(), QStringLiteral("Wake Type"));
    settings->setObject(diagnostics.get(), QString::fromLatin1(settingsSnapshot::kDiagnosticInfo));

    QString settingsText;
    ns::Ref<ns::Error> error;
    const std::optional<QByteArray> serialised =
        Foundation::NSDictionary_toString(settings.get(), Foundation::NSPropertyListXMLFormat, error);
    if (serialised)
        settingsText = QString::fromUtf8(*serialised);
    if (settingsText.isEmpty())
        KIV::msgBoxError(QStringLiteral("Unable to convert the settings to XML"),
                                 error ? error->localizedDescription() : QString(), context);

    try {
        fw::RowSet rows = historyOf(*tracker).SelectSQL(rowOfSessionSelect(QStringLiteral("sleepSessions")), UUID);
        if (!rows.AfterLastRow()) {
            rows.EditRow();
            rows.setColumn(QStringLiteral("settings"), settingsText);
            rows.setColumn(QStringLiteral("wakeReason"), wakeReason);
            rows.setColumn(QStringLiteral("wakeReasonDiscovered"), wakeReasonDiscovered);
            rows.setColumn(QStringLiteral("darkWakeCount"), darkWakeCount);
            rows.setColumn(QStringLiteral("darkWakeTotalTime"), darkWakeTotalTime);
            rows.setColumn(QStringLiteral("sleepReason"), sleepReason);
            rows.SaveRow();
        }
        rows.Close();
    } catch (const fw::DatabaseException& e) {
        showDatabaseError(QStringLiteral("Unable to update the sleepSessions record for "), UUID, context, e);
    }

    sleepAnalysis::sleepFacts facts;
    facts.sessionDuration = sessionDuration;
    facts.darkWakeCount = darkWakeCount;
    facts.powerSourceStart = powerSourceStart;
    facts.endDate = endDate;
    facts.notificationBits = quint64(standardDefaults().integerForKey(QStringLiteral("sleepIssueNotificationBits")));
    facts.darkWakesByBluetooth = darkWakesByBluetooth;
    facts.darkWakesTooLong = darkWakesTooLong;
    facts.wakeReasonDiscovered = wakeReasonDiscovered;
    facts.alertMeToUnknownReasons = alertMeToUnknownReasons();
    for (const sleepAnalysis::sleepIssue& issue : sleepAnalysis::issuesFor(facts)) {
        notifiyUserOfSleepingIssue(issue.message, sleepTrackerDatabase::kTypeScreen, UUID);
        if (issue.raisesBadSleeps)
            trackingApplication::raiseBadSleeps();
    }

    if (KIV::useDetailedLogging)
        KIV::log(context);
    if (hasError)
        trackingApplication::current().beep();
}

void sessionTracker::notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID)
{
    ns::Ref<ns::MutableDictionary> userInfo = ns::MutableDictionary::withCapacity(2);
    userInfo->setObject(ns::Number::withInteger(type).get(), QStringLiteral("type"));
    userInfo->setObject(Foundation::NSString(sessionUUID).get(), QStringLiteral("sessionID"));
    userNotifications::userNotification banner;
    banner.setTitle(QStringLiteral("Sleep issue detected"));
    banner.setInformativeText(message);
    banner.setUserInfoNSDictionary(userInfo.get());
    banner.deliverNotification();
}
