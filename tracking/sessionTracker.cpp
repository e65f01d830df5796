/*
 * Follows one sleep from its start to its stored analysis. The constructor records the start
 * state, writes the sessions and sleepSessions rows and starts the sleep actions. stopTracking
 * records the end and schedules stopTrackingDelayed, which gathers the after-sleep readings and
 * the power log into completion_ and starts a processing thread. On that thread processData parses
 * the log, builds diagnostics and hands storeCompletion and the sleep-level updates to
 * analysisResults.store; processingThreadRun stores completion_ itself only if it is still
 * pending. The object must be owned by a shared_ptr, because the scheduled call and the thread
 * each hold one.
 */
#include "tracking/sessionTracker.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsValues.h"
#include "bridge/messaging/userNotifications.h"
#include "fw/Scheduler.h"
#include "fw/Thread.h"
#include "fw/UserDefaults.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVRelativeDates.h"
#include "kit/KIVSystem.h"
#include "platform/RunningApplications.h"
#include "platform/Services.h"
#include "tracking/analysisResults.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/historyTransaction.h"
#include "tracking/powerLogParser.h"
#include "tracking/powerSourceReadings.h"
#include "tracking/settingsSnapshot.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/sleepAnalysis.h"
#include "tracking/sleepTracker.h"
#include "tracking/trackingApplication.h"

#include <cmath>

namespace {

const QString kAlertMeToUnknownReasonsKey = QStringLiteral("sessionTracker.alertMeToUnknownReasons");
const QString kCollectLogOnWakeKey = QStringLiteral("sessionTracker.collectLogOnWake");
const QString kUseHostShellKey = QStringLiteral("sessionTracker.useHostShellForDiagnosticMessages");

fw::UserDefaults& standardDefaults()
{
    return fw::UserDefaults::standardUserDefaults();
}

// The history the session writes to; a tracker that never connected has none.
nocturoDatabase& historyOf(const sleepTracker& tracker)
{
    // Every history access goes through here. In Constructor the std::logic_error thrown for a
    // missing database stops the sleep actions before it propagates.
    if (!tracker.database())
        throw std::logic_error("sessionTracker without an open history database");
    return *tracker.database();
}

QString rowOfSessionSelect(const QString& table)
{
    // The table name is spliced into the SQL; callers pass only literal table names, and the UUID
    // is bound as the parameter.
    return QStringLiteral("SELECT rowid,* FROM ") + table + QStringLiteral(" WHERE UUID = ?;");
}

// The sleep's start row.
QString startRowSelect()
{
    return QStringLiteral("SELECT rowid,* FROM events WHERE sessionUUID = ? AND type = ?;");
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
    // Off removes the key rather than storing false, so the defaults hold the key only while the
    // option is on; the getter reads through powerLogCapture.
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

QString sessionTracker::kLogCaptureFailedText()
{
    return QStringLiteral("The power log of the sleep that began at %1 could not be read, so its dark wakes are not "
                          "known: %2");
}

QString sessionTracker::kNotificationCaptionLongInsomnia()
{
    return QStringLiteral("Your Mac experienced a long Insomnia session at <time/> which lasted <duration/>.");
}

void sessionTracker::showDatabaseError(const QString& what, const QString& UUID, const QString& context,
                                       const fw::DatabaseException& error)
{
    // The message is what plus the UUID, then ". ", a line break, and the error's number and
    // message joined by " - ".
    KIV::msgBoxError(kDatabaseErrorTitle(),
                     what + UUID + QStringLiteral(". \n") + QString::number(error.ErrorNumber()) + QStringLiteral(" - ")
                         + error.ErrorMessage(),
                     context);
}

void sessionTracker::Constructor(std::shared_ptr<sleepTracker> owner, qint64 options)
{
    static const QString context = QStringLiteral("sessionTracker.Constructor");
    // This UUID keys the sleep's rows in sessions and sleepSessions and its start event.
    UUID = KIV::UUIDCreate();
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.Constructor UUID: ") + UUID);
    tracker = std::move(owner);
    startDateTime = fw::Date();
    optionsFromTracker = options;

    // Started before the try, so the catch below can always stop the sleep actions.
    sleepController_ = std::make_unique<dozoveDararOdazuvazod>();
    sleepController_->start();

    try {
        capture_.collectDiagnosticMessagesStart(trackingApplication::current().powerDPID());

        settings = settingsSnapshot::currentSettingsAsNSDictionary();

        // Zero is stored for optimized charging and health when they cannot be read;
        // batteryChargeStart and powerSourceStart keep whatever they held.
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
        // A failed insert is shown to the user but does not end construction; later updates find
        // no row and skip it.
        try {
            historyOf(*tracker).AddRow(QStringLiteral("sessions"), session);
        } catch (const fw::DatabaseException& e) {
            showDatabaseError(QStringLiteral("Unable to create the sessions record for "), UUID, context, e);
        }

        QString assertions = pmAssertionManagement::currentAssertionsCleaned();
        runningApps_.clear();
        // PIDs are keyed by their decimal text for replacePIDWithAppInfo, and the thread yields
        // after each application.
        for (const platform::RunningApplicationInfo& application : platform::runningApplications()) {
            runningApps_.insert(QString::number(application.pid), application.localizedName);
            fw::Thread::yield();
        }
        assertions = pmAssertionManagement::replacePIDWithAppInfo(assertions, runningApps_);

        fw::DatabaseRow sleep;
        sleep.setColumn(QStringLiteral("UUID"), UUID);
        sleep.setColumn(QStringLiteral("assertions"), assertions);
        QVariantMap battery;
        // Without a smart battery the mAh columns are left out; if "charge" or "capacity" was
        // absent, the invalid variant stores 0.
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

    // Taken at the end of construction, so the difference computed in stopTracking leaves out the
    // start-up work.
    CPUTimeDuringSleep = double(fw::Ticks());
}

void sessionTracker::stopTracking()
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("sessionTracker.stopTracking"));
    // Turns the starting tick count into the ticks elapsed since construction.
    CPUTimeDuringSleep = double(fw::Ticks()) - CPUTimeDuringSleep;
    endDate = fw::Date();
    takeSleepReason();
    // stopTrackingDelayed compares this count, so that it skips the timed battery update once
    // another sleep has begun.
    sleepsStartedAtEnd_ = tracker->sleepsStarted();
    sleepController_->stop();
    const std::shared_ptr<sessionTracker> self = shared_from_this();
    // The callback's shared_ptr keeps the session alive until the completion runs. Clearing
    // completionCall_ first is how nextSleepBegins and completeAtQuit see that nothing is pending.
    completionCall_ = fw::CallLater(kCompletionDelayMilliseconds, static_cast<QObject*>(nullptr), [self] {
        self->completionCall_ = 0;
        self->stopTrackingDelayed();
    });
    sessionDuration = endDate.TotalSeconds() - startDateTime.TotalSeconds();
}

void sessionTracker::takeSleepReason()
{
    // Taken now, on the main thread, and kept with this session: by the time its analysis
    // runs the next sleep may have begun and put its own reason in the tracker and the
    // registry.
    sleepReason = tracker->lastSleepReason;
    // Clearing it keeps the next session from reusing it. The registry is asked only when the
    // tracker held no reason, and only a string value is taken.
    tracker->lastSleepReason.clear();
    if (!sleepReason.isEmpty())
        return;
    if (const std::optional<QVariantMap> rootDomain =
            platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"))) {
        const QVariant registered = rootDomain->value(QStringLiteral("Last Sleep Reason"));
        if (registered.typeId() == QMetaType::QString)
            sleepReason = registered.toString();
    }
}

sessionTracker::readingsAfter sessionTracker::readingsNow()
{
    readingsAfter now;
    // Optimized charging and health are read here but not kept.
    qint64 unusedOptimized = 0;
    qint64 unusedHealth = 0;
    const powerSourceReadings readings;
    readings.currentPowerSourceAndBatteryStats(now.powerSource, now.charge, unusedOptimized, unusedHealth);
    // False without a smart battery, and the battery map then stays as readingsAfter built it.
    now.hasBattery = readings.currentBatterymAh(now.battery);
    return now;
}

void sessionTracker::nextSleepBegins()
{
    // Nothing is done before stopTracking has scheduled the completion or after it has run.
    if (completionCall_ == 0)
        return;
    capture_.endCaptureNow();
    // The completion would read the battery during the next sleep; the last readings
    // before it are this sleep's.
    readingsAtNextSleep_ = readingsNow();
}

void sessionTracker::completeAtQuit()
{
    if (completionCall_ == 0)
        return;
    // Runs the completion at once, on the calling thread, instead of after the delay.
    fw::CancelCallLater(completionCall_);
    completionCall_ = 0;
    stopTrackingDelayed();
}

void sessionTracker::stopTrackingDelayed()
{
    static const QString context = QStringLiteral("sessionTracker.stopTrackingDelayed");
    const std::unique_ptr<KIVMethodTracker> trail =
        trackingApplication::methodTrail(context, QStringLiteral("collect power information"));
    nocturoDatabase& database = historyOf(*tracker);

    // Readings taken when the next sleep began take precedence over ones taken now.
    const readingsAfter after = readingsAtNextSleep_ ? *readingsAtNextSleep_ : readingsNow();
    const QString& powerSourceNow = after.powerSource;
    const double chargeNow = after.charge;

    trackingApplication::checkpoint(trail, QStringLiteral("End collection of diagnostic messages"));
    sleepLog = capture_.collectDiagnosticMessagesEnd(startDateTime, trackingApplication::current().powerDPID());
    logCaptureFailure = capture_.captureFailure();
    if (!logCaptureFailure.isEmpty())
        KIV::log(QStringLiteral("sessionTracker.stopTrackingDelayed the power log could not be read: ") +
                 logCaptureFailure);

    // The completed rows are not written here: they go into the analysis's transaction,
    // so that one sleep costs one write to the disk. A sleep whose analysis is cut short
    // is then found at the next launch as it was at its wake, with its log still in the
    // system log.
    completion_ = completedRows{};
    trackingApplication::checkpoint(trail, QStringLiteral("Update session info record"));
    completion_->batteryAfter = chargeNow;
    // For example, a sleep that started on "Battery Power" and ended on "AC Power" is flagged as
    // mixed.
    if (powerSourceNow != powerSourceStart) {
        KIV::log(QStringLiteral("sessionTracker.stopTrackingDelayed ") + powerSourceNow + QLatin1Char(' ') +
                 powerSourceStart);
        completion_->powerSourceMixed = true;
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Get options from event record"));
    quint64 options = 0;
    {
        // The options come from the sleep's start event of type kTypeScreen; without that row they
        // start from 0.
        fw::RowSet rows = database.SelectSQL(startRowSelect(), UUID, qint64(sleepTrackerDatabase::kTypeScreen));
        if (!rows.AfterLastRow())
            options = quint64(rows.Column(QStringLiteral("options")).IntegerValue());
        rows.Close();
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Update options info"));
    ns::Ref<ns::MutableDictionary> actions = ns::MutableDictionary::withCapacity(1);
    actions->setObject(ns::Number::withInteger(qint64(sleepController_->status())).get(),
                       QString::fromLatin1(settingsSnapshot::kSleepActionsStatus));
    // The sleep actions' final status is recorded in the settings snapshot under its own key.
    settings->setObject(actions.get(), QString::fromLatin1(settingsSnapshot::kNocturo));

    if (const std::optional<QVariantMap> rootDomain =
            platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"))) {
        // The flag is recorded only when the root domain reports it, and a false value also sets
        // kOptionNotUserWake.
        const auto userWake = rootDomain->find(QString::fromLatin1(settingsSnapshot::kUserTriggeredFullWake));
        if (userWake != rootDomain->end()) {
            settingsSnapshot::setValue(*settings, settingsSnapshot::kUserTriggeredFullWake, *userWake);
            if (!userWake->toBool())
                options = KIV::setBit(options, sleepTrackerDatabase::kOptionNotUserWake, true);
        }
    }
    // Tracker options are added, so start-row options of 0 and tracker options of 4 give 4.
    if (optionsFromTracker != 0)
        options += quint64(optionsFromTracker);
    trackingApplication::checkpoint(trail, QStringLiteral("Save options to event record"));
    completion_->options = qint64(options);

    trackingApplication::checkpoint(trail, QStringLiteral("Update battery information"));
    if (after.hasBattery) {
        const QVariantMap& battery = after.battery;
        // A missing value reads as 0, which schedules no timed battery update.
        const qint64 invalidWakeSeconds = battery.value(QStringLiteral("BatteryInvalidWakeSeconds")).toLongLong();
        // Once the next sleep has begun, the battery's readings belong to that sleep.
        if (invalidWakeSeconds > 0 && tracker->sleepsStarted() == sleepsStartedAtEnd_)
            tracker->timedBatteryUpdatesAdd(UUID, double(invalidWakeSeconds));
        completion_->mAhAfter = battery.value(QStringLiteral("charge")).toLongLong();
    }

    trackingApplication::checkpoint(trail, QStringLiteral("Begin threaded processing data"));
    // The thread is started only once per session.
    if (!processingThread_) {
        processingThread_ = std::make_shared<fw::Thread>();
        const std::shared_ptr<sessionTracker> self = shared_from_this();
        // The handler's shared_ptr keeps the session alive until processingThreadRun clears the
        // handler.
        processingThread_->setRunHandler([self](fw::Thread& thread) { self->processingThreadRun(thread); });
        processingThread_->Start();
    }
}

bool sessionTracker::storeCompletion()
{
    static const QString context = QStringLiteral("sessionTracker.stopTrackingDelayed");
    // completion_ is taken and cleared before any write, so a later call returns true at once with
    // nothing written.
    if (!completion_)
        return true;
    const completedRows completion = *completion_;
    completion_.reset();
    nocturoDatabase& database = historyOf(*tracker);
    bool written = true;
    try {
        // A database error here is shown, makes the result false and lets the remaining updates
        // run.
        fw::RowSet rows = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sessions")), UUID);
        // A row that could not be created at the start was reported then.
        if (!rows.AfterLastRow()) {
            rows.EditRow();
            rows.setColumn(QStringLiteral("log"), sleepLog);
            rows.setColumn(QStringLiteral("endTotalSeconds"), qint64(endDate.TotalSeconds()));
            rows.setColumn(QStringLiteral("endGMTOffset"), endDate.GMTOffset());
            rows.setColumn(QStringLiteral("batteryAfter"), completion.batteryAfter);
            if (completion.powerSourceMixed)
                rows.setColumn(QStringLiteral("powerSourceMixed"), true);
            rows.SaveRow();
        }
        rows.Close();
    } catch (const fw::DatabaseException& e) {
        showDatabaseError(QStringLiteral("Unable to update the sessions record for "), UUID, context, e);
        written = false;
    }

    // A failure here is no row's own: it ends the analysis, as it would have ended the
    // completion.
    {
        fw::RowSet rows = database.SelectSQL(startRowSelect(), UUID, qint64(sleepTrackerDatabase::kTypeScreen));
        // Written only when the value differs, so stored options of 4 and completed options of 4
        // write nothing. Errors in this block are not caught here and reach the caller.
        if (!rows.AfterLastRow() && rows.Column(QStringLiteral("options")).IntegerValue() != completion.options) {
            rows.EditRow();
            rows.setColumn(QStringLiteral("options"), completion.options);
            rows.SaveRow();
        }
        rows.Close();
    }

    // mAhAfter is set only when the after-sleep readings had a battery.
    if (completion.mAhAfter) {
        try {
            fw::RowSet rows = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sleepSessions")), UUID);
            if (!rows.AfterLastRow()) {
                rows.EditRow();
                rows.setColumn(QStringLiteral("mAhAfter"), *completion.mAhAfter);
                rows.SaveRow();
            }
            rows.Close();
        } catch (const fw::DatabaseException& e) {
            showDatabaseError(QStringLiteral("Unable to update the battery information on the sleepSessions record "
                                             "for "), UUID, context, e);
            written = false;
        }
    }
    return written;
}

void sessionTracker::processingThreadRun(fw::Thread& thread)
{
    // This local shared_ptr keeps the session alive after removeSessionTracker and the handler
    // reset below drop the other references.
    const std::shared_ptr<sessionTracker> self = shared_from_this();
    std::exception_ptr failure;
    {
        const std::unique_ptr<KIVMethodTracker> trail = trackingApplication::methodTrail(
            QStringLiteral("sessionTracker.processingThreadRun"), QStringLiteral("Processing last Sleep data..."));
        try {
            processData();
        } catch (...) {
            // The first failure is held and reported at the end, so cleanup and the notifications
            // still happen.
            failure = std::current_exception();
        }
        // An analysis that failed before it stored anything still leaves its sleep
        // completed.
        if (completion_) {
            try {
                // The leftover completion is written inside a historyTransaction on the history; a
                // failure here is reported only if the analysis had not already failed.
                historyTransaction transaction(historyOf(*tracker));
                storeCompletion();
            } catch (...) {
                if (!failure)
                    failure = std::current_exception();
            }
        }
    }
    // Whatever the analysis did, the session is done with: it leaves the tracker and the
    // progress shown since the wake is hidden.
    tracker->removeSessionTracker(this);
    // This copy keeps the thread object alive while its hide notification is sent.
    const std::shared_ptr<fw::Thread> ended = processingThread_;
    processingThread_.reset();
    klNotificationCenter::send(QStringLiteral("asyncProgressView.hide"), QVariant(), QVariant::fromValue(ended));
    klNotificationCenter::send(QStringLiteral("nocturo.sessionTracker.addedReocrds"), QVariant(),
                               QVariant::fromValue(self));
    // Dropping the handler releases its copy of this session.
    thread.setRunHandler({});
    if (failure)
        fw::reportUnhandledException(failure);
}

void sessionTracker::processSleepLog(const QString& log, qint64& count, double& total, powerLogParser::host& results)
{
    // The parser works on a copy. batteryChargeStart, the dates and the duration are inputs only
    // and are not taken back.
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
    // Issues raised by the results go out as banners; analysedAtLaunch_ is passed along.
    analysisResults results(
        *tracker,
        [this](const QString& message, qint64 type, const QString& sessionUUID) {
            notifiyUserOfSleepingIssue(message, type, sessionUUID);
        },
        analysedAtLaunch_);
    // A capture the log tool refused holds the tool's message, not the sleep: parsed, it
    // would read as a sleep that never happened.
    const bool haveLog = logCaptureFailure.isEmpty();
    if (haveLog)
        processSleepLog(sleepLog, darkWakeCount, darkWakeTotalTime, results);

    // Nothing below yields until the results are stored.
    std::optional<QVariantMap> rootDomain;
    // At launch the registry is not read, so the wake reason and type are stored empty and the CPU
    // time is left out.
    if (!analysedAtLaunch_)
        rootDomain = platform::registry().copyProperties(QStringLiteral("IOPMrootDomain"));
    const QString wakeReason = rootDomain ? rootDomain->value(QStringLiteral("Wake Reason")).toString() : QString();
    const QString wakeType = rootDomain ? rootDomain->value(QStringLiteral("Wake Type")).toString() : QString();

    // Gets an empty log when the capture failed.
    const QString wakeReasonDiscovered =
        shChartScreenEvent::discoverWakeReason_jun22(wakeReason, haveLog ? sleepLog : QString());

    ns::Ref<ns::MutableDictionary> diagnostics = ns::MutableDictionary::withCapacity(7);
    if (!analysedAtLaunch_)
        diagnostics->setObject(ns::Number::withDouble(CPUTimeDuringSleep / 60.0).get(),
                               QStringLiteral("CPUTimeAsSeconds"));
    // Counts UTF-8 bytes, so an "é" in the log counts as 2.
    diagnostics->setObject(ns::Number::withDouble(double(sleepLog.toUtf8().size())).get(), QStringLiteral("logLength"));
    // The value 4 in the tracker options marks collated tracking.
    if ((optionsFromTracker & 4) == 4)
        diagnostics->setObject(ns::Number::withBool(true).get(), QStringLiteral("Collated Tracking"));
    diagnostics->setObject(Foundation::NSString(wakeReason).get(), QStringLiteral("Wake Reason"));
    diagnostics->setObject(Foundation::NSString(wakeType).get(), QStringLiteral("Wake Type"));
    if (!haveLog)
        diagnostics->setObject(Foundation::NSString(logCaptureFailure).get(),
                               QString::fromLatin1(kDiagnosticLogCaptureFailure));
    if (analysedAtLaunch_)
        diagnostics->setObject(ns::Number::withBool(true).get(), QString::fromLatin1(kDiagnosticCompletedAtLaunch));
    settings->setObject(diagnostics.get(), QString::fromLatin1(settingsSnapshot::kDiagnosticInfo));

    QString settingsText;
    ns::Ref<ns::Error> error;
    const std::optional<QByteArray> serialised =
        Foundation::NSDictionary_toString(settings.get(), Foundation::NSPropertyListXMLFormat, error);
    if (serialised)
        settingsText = QString::fromUtf8(*serialised);
    // An empty serialisation is reported, but the empty text is still stored in the sleepSessions
    // row.
    if (settingsText.isEmpty())
        KIV::msgBoxError(QStringLiteral("Unable to convert the settings to XML"),
                                 error ? error->localizedDescription() : QString(), context);

    // storeCompletion goes in as the first callback; the second writes the launch-time end, any
    // log error event and the sleepSessions analysis columns, and reports whether all of them were
    // written.
    results.store([this] { return storeCompletion(); }, [&] {
        // Only at launch with storeEnd are the end rows written, using the last battery charge the
        // results saw; otherwise written starts true.
        bool written = !storeEndAtLaunch_ || storeEndAtLaunch(results.lastBatteryCharge());
        if (!haveLog) {
            QString ignored;
            // A sleep without a log gets an error event at its end that names its start time and
            // the failure; "&& written" keeps any earlier failure.
            written = tracker->writeEvent(endDate, sleepTrackerDatabase::kTypeError,
                                          kLogCaptureFailedText().arg(KIV::abbreviatedDateAndTime(startDateTime),
                                                                      logCaptureFailure),
                                          ignored)
                      && written;
        }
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
            return false;
        }
        return written;
    });

    // A sleep analysed at launch raises no banners, bad-sleep alerts or beep.
    if (analysedAtLaunch_)
        return;

    sleepAnalysis::sleepFacts facts;
    facts.sessionDuration = sessionDuration;
    facts.darkWakeCount = darkWakeCount;
    facts.powerSourceStart = powerSourceStart;
    facts.endDate = endDate;
    // issuesFor decides from these facts; each issue becomes a kTypeScreen banner for this sleep.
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
    // hasError may have been set by the log parser and taken back by processSleepLog.
    if (hasError)
        trackingApplication::current().beep();
}

void sessionTracker::analyseAtLaunch(bool storeEnd)
{
    // processData reads both flags. A settings dictionary is created if none exists, so its
    // setObject calls have a target.
    analysedAtLaunch_ = true;
    storeEndAtLaunch_ = storeEnd;
    if (!settings)
        settings = ns::MutableDictionary::withCapacity(1);
    processData();
}

bool sessionTracker::storeEndAtLaunch(std::optional<double> lastBatteryCharge)
{
    static const QString context = QStringLiteral("sleepTracker.completeUnfinishedSessions");
    nocturoDatabase& database = historyOf(*tracker);
    // Without a last charge from the results, the sleep is stored as ending at its starting
    // charge.
    const double chargeAfter = lastBatteryCharge.value_or(batteryChargeStart);
    try {
        fw::RowSet session = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sessions")), UUID);
        if (!session.AfterLastRow()) {
            session.EditRow();
            session.setColumn(QStringLiteral("log"), sleepLog);
            session.setColumn(QStringLiteral("endTotalSeconds"), qint64(endDate.TotalSeconds()));
            session.setColumn(QStringLiteral("endGMTOffset"), endDate.GMTOffset());
            session.setColumn(QStringLiteral("batteryAfter"), chargeAfter);
            session.SaveRow();
        }
        session.Close();

        // Only the start event with value '0' whose options are still 0 gets the tracker's
        // options, so options that are already set stay.
        fw::RowSet start = database.SelectSQL(
            QStringLiteral("SELECT rowid, options FROM events WHERE sessionUUID = ? AND type = ? AND value = '0';"),
            UUID, qint64(sleepTrackerDatabase::kTypeScreen));
        if (!start.AfterLastRow() && start.Column(QStringLiteral("options")).IntegerValue() == 0) {
            start.EditRow();
            start.setColumn(QStringLiteral("options"), optionsFromTracker);
            start.SaveRow();
        }
        start.Close();

        // The mAh after the sleep were never read: they follow the charge in percent.
        fw::RowSet sleep = database.SelectSQL(rowOfSessionSelect(QStringLiteral("sleepSessions")), UUID);
        if (!sleep.AfterLastRow() && !sleep.Column(QStringLiteral("mAhBefore")).IsNull()
            && !sleep.Column(QStringLiteral("mAhCapacity")).IsNull()) {
            const double mAhBefore = sleep.Column(QStringLiteral("mAhBefore")).DoubleValue();
            const double capacity = sleep.Column(QStringLiteral("mAhCapacity")).DoubleValue();
            sleep.EditRow();
            // Estimated from the change in charge: mAhBefore 4000, capacity 5000 and a charge
            // going from 80 to 70 give 4000 + (-10 / 100) * 5000 = 3500, rounded to the nearest
            // integer.
            sleep.setColumn(QStringLiteral("mAhAfter"),
                            qint64(std::lround(mAhBefore + (chargeAfter - batteryChargeStart) / 100.0 * capacity)));
            sleep.SaveRow();
        }
        sleep.Close();
    } catch (const fw::DatabaseException& e) {
        KIV::log(context + QStringLiteral(" unable to store the end of the sleep ") + UUID + QStringLiteral(": ")
                 + sleepTrackerDatabase::errorText(e));
        return false;
    }
    return true;
}

void sessionTracker::notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID)
{
    // The banner's user info carries the issue type and the session's UUID.
    ns::Ref<ns::MutableDictionary> userInfo = ns::MutableDictionary::withCapacity(2);
    userInfo->setObject(ns::Number::withInteger(type).get(), QStringLiteral("type"));
    userInfo->setObject(Foundation::NSString(sessionUUID).get(), QStringLiteral("sessionID"));
    userNotifications::userNotification banner;
    banner.setTitle(QStringLiteral("Sleep issue detected"));
    banner.setInformativeText(message);
    banner.setUserInfoNSDictionary(userInfo.get());
    banner.deliverNotification();
}
