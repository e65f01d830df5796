#pragma once
// One tracked sleep, from the start of tracking until its analysis has been stored.
//
// Start (Constructor, main thread): the session gets its UUID, starts the sleep actions
// and the capture of the power daemon's log, takes the settings snapshot, and creates its
// `sessions` and `sleepSessions` rows with the battery, power source and power
// assertions at the start.
// End (stopTracking, main thread): the end is fixed, the sleep actions are undone and the
// completion is scheduled 3000 ms later.
// Completion (main thread): the capture ends, the log, the end, the battery after and
// the start row's option flags are taken, the snapshot gets the sleep actions' status
// and whether the user woke the Mac; then the analysis starts on the session's own
// cooperative thread.
// Analysis: the log is parsed, the wake classified, and the completed rows, the parsed
// rows, the snapshot and the results are stored in one transaction; then the user is
// warned of sleep problems. Whatever happens in it, the session then leaves its tracker
// and "asyncProgressView.hide" and "nocturo.sessionTracker.addedReocrds" are posted.
// What belongs to the sleep is taken when it ends (its sleep reason) or when the next
// sleep begins (its battery readings and the end of its log).
#include "bridge/nsCollections.h"
#include "fw/Database.h"
#include "fw/Date.h"
#include "tracking/powerLogCapture.h"
#include "tracking/powerLogParser.h"

#include <QMap>
#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>

namespace fw {
class Thread;
}
class dozoveDararOdazuvazod;
class sleepTracker;

class sessionTracker : public std::enable_shared_from_this<sessionTracker> {
public:
    // How long after the end of tracking the session is completed.
    static constexpr qint64 kCompletionDelayMilliseconds = 3000;

    sessionTracker();
    virtual ~sessionTracker();

    // The start of the sleep; `options` are the tracker's flags for the session (4).
    // Database errors on the session's rows are shown and the start goes on; any other
    // failure propagates, and what was started by then (the sleep actions, the capture)
    // is ended when the session goes.
    virtual void Constructor(std::shared_ptr<sleepTracker> tracker, qint64 options);
    // The end of tracking, once per session.
    virtual void stopTracking();
    // The analysis, on the session's thread.
    virtual void processData();

    // The next sleep begins: a capture still running for this one ends now.
    void nextSleepBegins();
    // At quit: a completion still waiting for its delay runs now (the capture already
    // holds the log), and with it the analysis thread starts.
    void completeAtQuit();
    // A sleep that a previous run of the program left unfinished, analysed at launch
    // from what the history and the log still hold. The caller fills in the session's
    // identity, times, battery, power source, log, sleep reason and end; with
    // `storeEnd` the end, the log and the battery after it are stored with the analysis
    // (its completion never ran). The analysis is marked in the snapshot's
    // "diagnosticInfo", reads no registry (its wake is long past) and warns nobody.
    void analyseAtLaunch(bool storeEnd);

    // User defaults of the sessions, read and written straight through.
    // "sessionTracker.alertMeToUnknownReasons": warn of a wake without a found reason.
    static bool alertMeToUnknownReasons();
    static void setAlertMeToUnknownReasons(bool on);
    // "sessionTracker.collectLogOnWake": read the log back at wake; false removes the key.
    static bool collectLogOnWake();
    static void setCollectLogOnWake(bool on);
    // "sessionTracker.useHostShellForDiagnosticMessages": nothing reads it at present.
    static bool OLD_useHostShellForDiagnosticMessages();
    static void setOLD_useHostShellForDiagnosticMessages(bool on);

    // "Weird database error, please report to Kelvane."
    static QString kDatabaseErrorTitle();
    static QString kNotificationCaptionLongInsomnia();
    // The error event of a sleep whose log could not be read: %1 the sleep's start, %2
    // the log tool's message.
    static QString kLogCaptureFailedText();
    // Keys of the snapshot's "diagnosticInfo": the log tool's message when the capture
    // failed, and true for a sleep completed at a later launch.
    static constexpr const char* kDiagnosticLogCaptureFailure = "Log Capture Failure";
    static constexpr const char* kDiagnosticCompletedAtLaunch = "Completed At Launch";
    // The error dialog of a history row of session `UUID` that could not be written;
    // `what` ends where the UUID follows.
    static void showDatabaseError(const QString& what, const QString& UUID, const QString& context,
                                  const fw::DatabaseException& error);

    QString UUID;
    std::shared_ptr<sleepTracker> tracker;
    double batteryChargeStart = 0;
    // Emptied by the log parser at the first change to another source.
    QString powerSourceStart;
    fw::Date startDateTime;
    fw::Date endDate;
    double sessionDuration = 0;  // seconds from the start to the end of tracking
    QString sleepLog;
    // Why the capture gave no log (the log tool's message); empty when it worked. A
    // sleep without its log is stored without stretches.
    QString logCaptureFailure;
    // The registry's reason for this sleep, taken when tracking ends: the tracker's
    // reason read at "NSWorkspaceWillSleepNotification", else the registry's at the end.
    QString sleepReason;
    // The settings snapshot, stored by the analysis.
    ns::Ref<ns::MutableDictionary> settings;
    // Ticks (1/60 s) at the start; from the end of tracking, those elapsed until then.
    double CPUTimeDuringSleep = 0;
    qint64 optionsFromTracker = 0;

    // Found by the log parser.
    qint64 darkWakesByBluetooth = 0;
    qint64 darkWakesTooLong = 0;
    bool hasError = false;

    // The analysis thread while it exists.
    std::shared_ptr<fw::Thread> processingThread() const { return processingThread_; }

private:
    // The power source and battery after the sleep.
    struct readingsAfter {
        QString powerSource;
        double charge = 0;
        bool hasBattery = false;
        QVariantMap battery;  // "charge", "BatteryInvalidWakeSeconds", ...
    };
    static readingsAfter readingsNow();

    void takeSleepReason();
    // The completion's rows; false after a failure it reported. A failure on the start
    // row's options is not caught.
    bool storeCompletion();
    // The completion's rows of a sleep completed at launch; false after a failure.
    bool storeEndAtLaunch(std::optional<double> lastBatteryCharge);
    void stopTrackingDelayed();
    void processingThreadRun(fw::Thread& thread);
    // Parses the log into the rows of `results`; adds the stretches found to `count` and
    // their seconds to `total`.
    void processSleepLog(const QString& log, qint64& count, double& total, powerLogParser::host& results);
    void notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID);

    std::unique_ptr<dozoveDararOdazuvazod> sleepController_;
    std::shared_ptr<fw::Thread> processingThread_;
    // The pending completion; 0 once it ran.
    quint64 completionCall_ = 0;
    // The tracker's count of started sleeps when this one ended: a later sleep has begun
    // when it differs, and the battery then belongs to that sleep.
    qint64 sleepsStartedAtEnd_ = 0;
    // What the completion found, stored with the analysis's rows.
    struct completedRows {
        double batteryAfter = 0;
        bool powerSourceMixed = false;
        qint64 options = 0;  // of the start row
        std::optional<qint64> mAhAfter;
    };
    std::optional<completedRows> completion_;
    // Taken when the next sleep began before this one was completed.
    std::optional<readingsAfter> readingsAtNextSleep_;
    bool analysedAtLaunch_ = false;
    bool storeEndAtLaunch_ = false;
    // Process ID (decimal text) to the name of each application running at the start.
    QMap<QString, QString> runningApps_;
    powerLogCapture capture_;
};

Q_DECLARE_METATYPE(std::shared_ptr<sessionTracker>)
Q_DECLARE_METATYPE(std::shared_ptr<fw::Thread>)
