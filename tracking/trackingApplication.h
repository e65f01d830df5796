#pragma once
// What sleep tracking needs of the application object and of its diagnostics object,
// which live above this library: the sleep status and method trails of the crash
// breadcrumb, the power daemon's process ID found at start-up, the bad-sleep count that
// the Dock badge shows, and the system alert. The application installs its own; until
// then a default keeps the bad-sleep count in memory and has no diagnostics.
#include <QString>
#include <QtGlobal>

#include <memory>

// The trail of one long method; each checkpoint is recorded in the crash breadcrumb. The
// trail ends when the object goes.
class KIVMethodTracker {
public:
    virtual ~KIVMethodTracker() = default;
    virtual void setCheckpoint(const QString& name) = 0;
};

class trackingDiagnostics {
public:
    // 0 awake, 1 preparing to sleep, 2 asleep.
    enum macSleepStatus : qint64 { kAwake = 0, kPreparingToSleep = 1, kAsleep = 2 };

    virtual ~trackingDiagnostics() = default;
    virtual void setSleepStatus(qint64 status) = 0;
    // Null when no trail is kept.
    virtual std::unique_ptr<KIVMethodTracker> startWithMethodName(const QString& method, const QString& description) = 0;
};

class trackingApplication {
public:
    virtual ~trackingApplication() = default;

    // The diagnostics object; null before it is made and once the application is about
    // to quit, when the reports are skipped.
    virtual trackingDiagnostics* diagnostics() { return nullptr; }
    // The power daemon's process ID as the start-up probe found it; 0 while unknown.
    virtual qint64 powerDPID() const { return 0; }
    // Bad sleeps since the history window was last activated.
    virtual qint64 badSleeps() const { return badSleeps_; }
    virtual void setBadSleeps(qint64 count) { badSleeps_ = count; }
    // The system alert sound.
    virtual void beep() {}

    // The installed application, or the default.
    static trackingApplication& current();
    // Installs `application` (kept by the caller, removed before it goes); nullptr puts
    // the default back.
    static void install(trackingApplication* application);

    // Shorthands for the trackers' callers: each does nothing without diagnostics.
    static void reportSleepStatus(qint64 status);
    static std::unique_ptr<KIVMethodTracker> methodTrail(const QString& method, const QString& description);
    static void checkpoint(const std::unique_ptr<KIVMethodTracker>& trail, const QString& name);
    // badSleeps plus one.
    static void raiseBadSleeps();

private:
    qint64 badSleeps_ = 0;
};
