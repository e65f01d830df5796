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

    // The observer's handler.
    virtual void receivedMessage(const QString& name);
    // The collated requests; the requester is the notification's name.
    virtual void collatedStartTracking(const QString& requester);
    virtual void collatedEndTracking(const QString& requester);
    // The session leaves the sessions still to be processed (the last match only).
    virtual void removeSessionTracker(const sessionTracker* session);

    // A one-shot update of the session's battery values after `delaySeconds`.
    virtual void timedBatteryUpdatesAdd(const QString& UUID, double delaySeconds);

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

    std::unique_ptr<KLNotificationObserver> observer_;
    std::vector<std::shared_ptr<sessionTracker>> recordsToProcess_;
    std::vector<std::shared_ptr<batteryUpdateTimer>> batteryUpdaters_;
};

Q_DECLARE_METATYPE(std::shared_ptr<sleepTracker>)
Q_DECLARE_METATYPE(std::shared_ptr<batteryUpdateTimer>)
