#pragma once
// The one object that turns the workspace's sleep and wake notifications into sleep
// sessions and owns the open history. "NSWorkspaceWillSleepNotification" starts a sleep
// at once, "NSWorkspaceScreensDidSleepNotification" 10 ms later; whichever runs first
// begins the session and writes its start row, the other is ignored. Either wake
// notification ends it 10 ms later: the session is handed to the sessions still to be
// processed, completed 3000 ms later and analysed on its own cooperative thread, and
// the wake row is written.
//
// Made with create(), held through std::shared_ptr: each session holds its tracker, so
// a replaced tracker lives until its last session has been analysed.
#include "tracking/sleepTrackerDatabase.h"

#include <QMetaType>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class KLNotificationObserver;
class batteryUpdateTimer;
class sessionTracker;

class sleepTracker : public sleepTrackerDatabase, public std::enable_shared_from_this<sleepTracker> {
public:
    // A new tracker whose Constructor has run; the caller sets `file` and connects.
    static std::shared_ptr<sleepTracker> create();

    sleepTracker();
    // Stops the pending battery updates and closes the database when it was connected.
    ~sleepTracker() override;

    // Observes the four workspace notifications. The observer holds the tracker weakly.
    virtual void Constructor();
    // Connects the history, then completes the sleeps a previous run left unfinished.
    void connect() override;

    // The observer's handler.
    virtual void receivedMessage(const QString& name);
    // The collated requests; the requester is the notification's name.
    virtual void collatedStartTracking(const QString& requester);
    virtual void collatedEndTracking(const QString& requester);
    // The session leaves the sessions still to be processed (the last match only).
    virtual void removeSessionTracker(const sessionTracker* session);

    // A one-shot update of the session's battery values after `delaySeconds`. The
    // pending updates end when the next sleep starts: the battery then belongs to it.
    virtual void timedBatteryUpdatesAdd(const QString& UUID, double delaySeconds);

    // At quit, before the history closes: a sleep still tracked ends now, the
    // completions waiting for their delay run at once, and the analyses run to their end
    // (within `limitMilliseconds` of real time; a sleep still unfinished then is
    // completed at the next launch).
    void completePendingSessions(int limitMilliseconds = kQuitLimitMilliseconds);
    static constexpr int kQuitLimitMilliseconds = 10000;

    // Sleeps a previous run of the program left unfinished because it quit or crashed
    // in the middle of one, completed from the history and the power log; see
    // unfinishedSessions.cpp. Called by connect.
    void completeUnfinishedSessions();

    // How many sleeps this tracker has started.
    qint64 sleepsStarted() const { return sleepsStarted_; }

    // The session being tracked; none while idle.
    std::shared_ptr<sessionTracker> currentSession;
    // The root domain's "Last Sleep Reason" when the Mac went to sleep; the analysis of
    // that sleep takes it and empties it.
    QString lastSleepReason;
    // The notification that began the current or last session.
    QString trackingStartedFromMessage;
    bool trackingIsActive = false;

    // Ended sessions whose completion and analysis have not finished yet.
    const std::vector<std::shared_ptr<sessionTracker>>& recordsToProcess() const { return recordsToProcess_; }
    // The pending timed battery updates, oldest first.
    const std::vector<std::shared_ptr<batteryUpdateTimer>>& batteryUpdaters() const { return batteryUpdaters_; }

    // A class-wide flag nothing reads at present.
    static inline bool OLD_useCollatedTracking = false;

private:
    void registryStepsAfterWillSleep(const QString& name);
    void timedBatteryUpdatePerform(batteryUpdateTimer& timer);
    void timedBatteryUpdatesRemoveAll();
    void completeUnfinishedSession(qint64 startRow, const QString& UUID, const fw::Date& start,
                                   const std::optional<fw::Date>& storedEnd, const QString& storedLog,
                                   double batteryBefore, const QString& powerSourceBefore);

    std::unique_ptr<KLNotificationObserver> observer_;
    std::vector<std::shared_ptr<sessionTracker>> recordsToProcess_;
    std::vector<std::shared_ptr<batteryUpdateTimer>> batteryUpdaters_;
    qint64 sleepsStarted_ = 0;
};

Q_DECLARE_METATYPE(std::shared_ptr<sleepTracker>)
Q_DECLARE_METATYPE(std::shared_ptr<batteryUpdateTimer>)
