/*
 * Tests the launch-time crash check. A breadcrumb left in user defaults by a run that did not quit
 * cleanly makes a new detector record one history event and present one notification. A fresh
 * breadcrumb holding the boot session and the current time then replaces the old one, and
 * destroying the detector removes it. The cases vary the previous breadcrumb, the boot session the
 * simulated Mac reports, and whether a tracker database is available. Further tests cover a second
 * start, a non-dictionary breadcrumb, a broken history, a crash handler that throws, sleep status
 * in the breadcrumb and the source of the boot session.
 */
#include "diagnosticsTestScope.h"

#include "bridge/messaging/userNotifications.h"
#include "diagnostics/NocturoCrashDetector.h"
#include "kit/KIVValues.h"

#include <QFile>
#include <QJsonObject>

namespace {

// These are two distinct boot sessions. A breadcrumb holding the other one counts as a restart.
const QString kThisBoot = QStringLiteral("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
const QString kEarlierBoot = QStringLiteral("11111111-2222-3333-4444-555555555555");

class launchCheck : public diagnosticsTestScope {};

TEST_F(launchCheck, ReportsARunThatDidNotQuitCleanlyOnceAndStartsAFreshBreadcrumb)
{
    struct Case {
        const char* what;
        QVariantMap previous;  // none: a first launch or a clean quit
        QString boot;
        bool withTracker;
        QString eventValue;  // empty: no event
        QString noticeRef;   // empty: no notice
        bool restarted;
    };
    const QString opening = NocturoCrashDetector::kEventOpening;
    // The event text is kEventOpening followed by the trail "functionName.checkPoint.", or
    // "Sitting Idle." when there is no trail. A restart sentence is added when the stored boot
    // session differs from the current one or none is known. The notice's "Ref:" names the same
    // trail without the final dot, or "not available".
    const Case cases[] = {
        {"first launch", {}, kThisBoot, true, {}, {}, false},
        {"killed while idle",
         {{"BootSessionUUID", kThisBoot}, {"lastUpdateTotalSeconds", 3.0e9}},
         kThisBoot,
         true,
         opening + "Sitting Idle.",
         "Ref: not available",
         false},
        {"killed inside a trail at a checkpoint",
         {{"BootSessionUUID", kThisBoot}, {"functionName", "dozoveDararOdazuvazod.start"}, {"checkPoint", "managing Wi-Fi"}},
         kThisBoot,
         true,
         opening + "dozoveDararOdazuvazod.start.managing Wi-Fi.",
         "Ref: dozoveDararOdazuvazod.start.managing Wi-Fi",
         false},
        {"a trail without a checkpoint",
         {{"BootSessionUUID", kThisBoot}, {"functionName", "sessionTracker.processingThreadRun"}},
         kThisBoot,
         true,
         opening + "sessionTracker.processingThreadRun.",
         "Ref: sessionTracker.processingThreadRun",
         false},
        {"the Mac restarted since",
         {{"BootSessionUUID", kEarlierBoot}, {"macAsleep", 2}},
         kThisBoot,
         true,
         opening + "Sitting Idle. Mac has been restared.",
         "Ref: not available",
         true},
        {"the system gives no boot session",
         {{"BootSessionUUID", kThisBoot}},
         {},
         true,
         opening + "Sitting Idle. Mac has been restared.",
         "Ref: not available",
         true},
        {"no tracker", {{"BootSessionUUID", kThisBoot}}, kThisBoot, false, {}, "Ref: not available", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no breadcrumb, so the first launch has nothing to report.
        defaults.defaults->removeObjectForKey(KIVAppDiagnostics::kBreadcrumbKey);
        if (!c.previous.isEmpty())
            storeBreadcrumb(c.previous);
        setBootSession(c.boot);
        recordingHistory history;
        const size_t noticesBefore = notices->presented().size();
        {
            // The factory takes a function rather than a database, so the no-tracker case returns
            // nullptr. The notice is still presented, but no event is written.
            const auto detector =
                NocturoCrashDetector::make([&]() -> sleepTrackerDatabase* { return c.withTracker ? &history : nullptr; });
            if (c.eventValue.isEmpty()) {
                EXPECT_TRUE(history.events.empty());
            } else {
                ASSERT_EQ(history.events.size(), 1u);
                EXPECT_EQ(history.events[0].type, 16);
                EXPECT_EQ(history.events[0].value, c.eventValue);
            }
            if (c.noticeRef.isEmpty()) {
                EXPECT_EQ(notices->presented().size(), noticesBefore);
            } else {
                ASSERT_EQ(notices->presented().size(), noticesBefore + 1);
                const ns::UserNotification& notice = *notices->presented().back();
                EXPECT_EQ(notice.title, "Possible Nocturo crash");
                EXPECT_EQ(notice.informativeText,
                          "Nocturo unexpectedly quit. Please report this to Kelvane. " + c.noticeRef);
                EXPECT_EQ(notice.actionButtonTitle, "Report");
                // userInfo carries every previous breadcrumb key plus the two marker keys.
                // macAsleep passes through unchanged, for example 2 in the restart case.
                QVariantMap expectedInfo = c.previous;
                expectedInfo.insert("notification.is.from.KIVCrashDetector", true);
                expectedInfo.insert("MacRestartedSinceLastCheckIn", c.restarted);
                const QVariantMap userInfo = KIV::HostValue(notice.userInfo.get()).toMap();
                EXPECT_EQ(userInfo.keys(), expectedInfo.keys());
                EXPECT_EQ(userInfo.value("MacRestartedSinceLastCheckIn").toBool(), c.restarted);
                EXPECT_EQ(userInfo.value("macAsleep"), c.previous.value("macAsleep"));
            }
            const QVariantMap fresh = KIVAppDiagnostics::storedBreadcrumb();
            // Without a boot session, the fresh breadcrumb holds only the time, because the key is
            // left out rather than stored empty.
            const QStringList freshKeys = c.boot.isEmpty() ? QStringList{"lastUpdateTotalSeconds"}
                                                           : QStringList{"BootSessionUUID", "lastUpdateTotalSeconds"};
            EXPECT_EQ(fresh.keys(), freshKeys);
            EXPECT_EQ(fresh.value("BootSessionUUID").toString(), c.boot);
            // The new time must be within 2 seconds of now.
            EXPECT_NEAR(fresh.value("lastUpdateTotalSeconds").toDouble(), fw::Date().TotalSeconds(), 2);
        }
        EXPECT_FALSE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey))
            << "a clean quit removes the breadcrumb";
    }
}

TEST_F(launchCheck, TheStartAfterTheOneThatReportedACrashReportsNothing)
{
    setBootSession(kThisBoot);
    recordingHistory history;
    const size_t noticesBefore = notices->presented().size();
    storeBreadcrumb({{"BootSessionUUID", kThisBoot}});
    // The first detector reports the stored breadcrumb and replaces it, and reset() destroys it,
    // which removes that breadcrumb. The second detector therefore finds nothing, giving one event
    // and one notice in total.
    NocturoCrashDetector::make([&]() -> sleepTrackerDatabase* { return &history; }).reset();
    NocturoCrashDetector::make([&]() -> sleepTrackerDatabase* { return &history; }).reset();
    EXPECT_EQ(history.events.size(), 1u);
    EXPECT_EQ(notices->presented().size(), noticesBefore + 1);
}

TEST_F(launchCheck, ABreadcrumbThatIsNoDictionaryOrABrokenHistoryStillEndsInAFreshStart)
{
    setBootSession(kThisBoot);
    // A string stored where a dictionary belongs is handled like no breadcrumb: no event is
    // written and a fresh breadcrumb is stored.
    defaults.defaults->setObject(Foundation::NSString("garbage").get(), KIVAppDiagnostics::kBreadcrumbKey);
    recordingHistory history;
    {
        const auto detector = NocturoCrashDetector::make([&]() -> sleepTrackerDatabase* { return &history; });
        EXPECT_TRUE(history.events.empty());
        EXPECT_EQ(KIVAppDiagnostics::storedBreadcrumb().value("BootSessionUUID").toString(), kThisBoot);
    }
    storeBreadcrumb({{"BootSessionUUID", kThisBoot}});
    // With broken set, no event is recorded, yet the notice is still presented.
    history.broken = true;
    const size_t noticesBefore = notices->presented().size();
    const auto detector = NocturoCrashDetector::make([&]() -> sleepTrackerDatabase* { return &history; });
    EXPECT_EQ(notices->presented().size(), noticesBefore + 1) << "the notice goes without the event";
}

// A detector whose crash handling fails.
class failingDetector : public KIVAppDiagnostics {
protected:
    friend class KIVAppDiagnostics;
    // Throwing here lets the next test check that make passes the error on to its caller.
    void handleCrashDetected(const QString&, bool) override { throw std::runtime_error("history gone"); }
};

TEST_F(launchCheck, AFailedCheckLeavesThePreviousBreadcrumbInPlace)
{
    setBootSession(kThisBoot);
    storeBreadcrumb({{"BootSessionUUID", kEarlierBoot}, {"functionName", "sleepHistoryViewer.showLastSleep"}});
    // make rethrows, and the old breadcrumb, with its earlier boot session, is still in place for
    // the next launch to find.
    EXPECT_THROW(KIVAppDiagnostics::make<failingDetector>(), std::runtime_error);
    EXPECT_EQ(KIVAppDiagnostics::storedBreadcrumb().value("functionName").toString(), "sleepHistoryViewer.showLastSleep");
    EXPECT_EQ(KIVAppDiagnostics::storedBreadcrumb().value("BootSessionUUID").toString(), kEarlierBoot);
}

TEST_F(launchCheck, TheSleepStatusComesAndGoesInTheBreadcrumbOnlyWhileOneIsStored)
{
    setBootSession(kThisBoot);
    const auto detector = KIVAppDiagnostics::make<NocturoCrashDetector>(NocturoCrashDetector::trackerSource());
    const double launched = KIVAppDiagnostics::storedBreadcrumb().value("lastUpdateTotalSeconds").toDouble();
    // The two 60000 advances appear as 120 seconds in lastUpdateTotalSeconds, so the simulated
    // clock counts in milliseconds.
    mac.advance(60000);
    detector->setSleepStatus(trackingDiagnostics::kPreparingToSleep);
    // Preparing to sleep stores 1 and asleep stores 2. Awake removes the key and refreshes the
    // time.
    EXPECT_EQ(KIVAppDiagnostics::storedBreadcrumb().value("macAsleep").toLongLong(), 1);
    detector->setSleepStatus(trackingDiagnostics::kAsleep);
    EXPECT_EQ(KIVAppDiagnostics::storedBreadcrumb().value("macAsleep").toLongLong(), 2);
    mac.advance(60000);
    detector->setSleepStatus(trackingDiagnostics::kAwake);
    const QVariantMap awake = KIVAppDiagnostics::storedBreadcrumb();
    EXPECT_FALSE(awake.contains("macAsleep"));
    EXPECT_NEAR(awake.value("lastUpdateTotalSeconds").toDouble(), launched + 120, 1);

    // Once the breadcrumb is gone, setSleepStatus must not create it again.
    defaults.defaults->removeObjectForKey(KIVAppDiagnostics::kBreadcrumbKey);
    detector->setSleepStatus(trackingDiagnostics::kAsleep);
    EXPECT_FALSE(defaults.defaults->objectForKey(KIVAppDiagnostics::kBreadcrumbKey));
}

}

namespace {

TEST_F(launchCheck, TheBootSessionIsTheKernelsBootUnlessTheSimulatedMacNamesOne)
{
    // Without a boot session from the simulated Mac, currentBootSessionUUID falls back to the
    // kernel's boot id, upper-cased.
    QJsonObject rootDomain = mac.state().value({"registry", "IOPMrootDomain"}).toObject();
    rootDomain.remove("BootSessionUUID");
    mac.state().setValue({"registry", "IOPMrootDomain"}, rootDomain);
    QFile bootId("/proc/sys/kernel/random/boot_id");
    ASSERT_TRUE(bootId.open(QIODevice::ReadOnly));
    EXPECT_EQ(KIVAppDiagnostics::currentBootSessionUUID(), QString::fromLatin1(bootId.readAll().trimmed()).toUpper());
    // A boot session named by the simulated Mac again takes precedence over the kernel's.
    setBootSession(kEarlierBoot);
    EXPECT_EQ(KIVAppDiagnostics::currentBootSessionUUID(), kEarlierBoot);
}

}
