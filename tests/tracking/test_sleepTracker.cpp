#include "tracking/sleepTracker.h"

#include "trackerTestSupport.h"
#include "trackingTestSupport.h"

#include "bridge/Foundation.h"
#include "bridge/klNotificationCenter.h"
#include "bridge/nsUserNotifications.h"
#include "bridge/nsVariant.h"
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "platform/Services.h"
#include "platform/SystemPreferences.h"
#include "platform/WorkspaceNotifications.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "tracking/batteryUpdateTimer.h"
#include "tracking/sessionTracker.h"
#include "tracking/trackingApplication.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using trackertest::DefaultsKey;

namespace {

// The night every test sleeps, as the log tool prints it: a first sleep entry, one dark
// wake of 40 seconds and one of 700, a battery change, the wake.
const char kNight[] =
    "Filtering the log data using \"subsystem == \\\"powerd\\\"\"\n"
    "Timestamp               Ty Process[PID:TID]\n"
    "2026-12-13 23:00:01.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] Entering Sleep state due to "
    "'Clamshell Sleep'\n"
    "2026-12-14 00:00:01.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] DarkWake from Deep Idle [CDN] : due to "
    "EC.LidOpen\n"
    "2026-12-14 00:00:41.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] Entering Sleep state due to "
    "'Maintenance Sleep'\n"
    "2026-12-14 02:00:01.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] DarkWake from Deep Idle [CDN] : due to "
    "RTC/Maintenance\n"
    "2026-12-14 02:00:01.100 Df powerd[321:2f3c] [com.apple.powerd:battery] Battery capacity change posted. "
    "Capacity:84 IsCharging:No\n"
    "2026-12-14 02:11:41.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] Entering Sleep state due to "
    "'Maintenance Sleep'\n"
    "2026-12-14 07:00:01.000 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] Wake from Deep Idle [CDNVA] : due to "
    "EC.LidOpen\n";

// The names of the tracker's messages to the program, in order. The values are not kept:
// they hold the session and the tracker.
class Recorder : public QObject, public klNotificationListener {
public:
    void notificationReceived(const QString& name, const QVariant&, const QVariant&) override { names << name; }
    QStringList names;
};

class recordingApplication : public trackingApplication, public trackingDiagnostics {
public:
    trackingDiagnostics* diagnostics() override { return this; }
    void setSleepStatus(qint64 status) override { statuses << status; }
    std::unique_ptr<KIVMethodTracker> startWithMethodName(const QString&, const QString&) override { return nullptr; }
    void beep() override { ++beeps; }
    QList<qint64> statuses;
    int beeps = 0;
};

class SleepTrackerTest : public ::testing::Test {
protected:
    SleepTrackerTest()
    {
        klNotificationCenter::resetForTesting();
        klNotificationCenter::listen(&recorder, {"asyncProgressView.show", "asyncProgressView.hide",
                                                 "nocturo.sessionTracker.addedReocrds",
                                                 "nocturo.sleepTracker.batteryInformation-Updated"});
        ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(
            std::make_unique<ns::RecordingUserNotificationPresenter>());
        trackingApplication::install(&application);
        platform::setSystemPreferencesOverride(&preferences);
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{{600, "Safari", "x"}});
        fw::setUnhandledExceptionHandler([this](std::exception_ptr error) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& e) {
                uncaught << QString::fromUtf8(e.what());
            }
        });

        // The log of the sleep is read back at wake, from a stand-in that prints the night.
        QFile night(folder.filePath("night.log"));
        night.open(QIODevice::WriteOnly);
        night.write(kNight);
        night.close();
        QFile tool(folder.filePath("log"));
        tool.open(QIODevice::WriteOnly);
        tool.write("#!/bin/sh\ncat \"" + folder.filePath("night.log").toUtf8() + "\"\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString logTool = tool.fileName();
        fw::Shell::setCommandResolver([logTool](const QString& program) {
            if (program == "/usr/bin/log")
                return logTool;
            if (program == "/usr/bin/pmset")
                return QStringLiteral("/bin/echo");
            return program;
        });

        mac.state().setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, "Clamshell Sleep");
        tracker = sleepTracker::create();
        tracker->file = folder.filePath("sleepHistory.sqlite");
        tracker->connect();
    }

    ~SleepTrackerTest() override
    {
        // A session holds its tracker until its analysis has finished: finish what a test
        // left running, so that no tracker outlives its test.
        if (tracker && tracker->isConnected) {
            if (tracker->trackingIsActive) {
                post(platform::kDidWakeNotification);
                clock.advance(10);
            }
            complete();
        }
        tracker.reset();
        fw::Shell::setCommandResolver({});
        fw::setUnhandledExceptionHandler({});
        platform::setRunningApplicationsOverride(std::nullopt);
        platform::setSystemPreferencesOverride(nullptr);
        trackingApplication::install(nullptr);
        klNotificationCenter::resetForTesting();
    }

    void post(const char* name) { platform::WorkspaceNotifications::shared().post(name); }

    // Sleeps for `seconds` on the Mac's clock and wakes; the completion and the analysis
    // have not run yet.
    void sleepAndWake(qint64 seconds)
    {
        post(platform::kWillSleepNotification);
        post(platform::kScreensDidSleepNotification);
        clock.advance(10);
        mac.advance(seconds * 1000);
        post(platform::kDidWakeNotification);
        post(platform::kScreensDidWakeNotification);
        clock.advance(10);
    }

    // Runs the completion and the analysis to their end.
    void complete()
    {
        clock.advance(sessionTracker::kCompletionDelayMilliseconds);
        for (int turn = 0; turn < 100000 && !tracker->recordsToProcess().empty(); ++turn)
            clock.turn();
        clock.advance(1);
    }

    fw::RowSet select(const QString& sql) { return tracker->database()->SelectSQL(sql); }

    testsupport::TempHome home;
    platform::FakeMac mac{QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::LocalTime).toUTC()};
    fw::ManualClock clock;
    QTemporaryDir folder;
    DefaultsKey readBack{"sessionTracker.collectLogOnWake", true};
    Recorder recorder;
    recordingApplication application;
    platform::MemorySystemPreferences preferences;
    trackingtest::ErrorDialogs dialogs;
    QStringList uncaught;
    std::shared_ptr<sleepTracker> tracker;
};

}

TEST_F(SleepTrackerTest, OneSleepFromItsStartToItsAnalysis)
{
    trackingtest::LogLines log;
    sleepAndWake(8 * 3600);
    EXPECT_EQ(log.lines().count("sleepTracker.collatedStartTracking tracking has already started, ignoring request "
                                "from NSWorkspaceScreensDidSleepNotification."),
              1);
    EXPECT_EQ(log.lines().count("sleepTracker.collatedEndTracking tracking is not active, ignoring request from "
                                "NSWorkspaceScreensDidWakeNotification."),
              1);
    EXPECT_EQ(application.statuses, QList<qint64>({1, 2, 0, 0}));
    ASSERT_EQ(tracker->recordsToProcess().size(), 1u);
    const QString uuid = tracker->recordsToProcess().front()->UUID;
    EXPECT_EQ(uuid.size(), 36);
    const auto storedLog = [&] {
        return tracker->database()->SelectSQL("SELECT log FROM sessions WHERE UUID = ?", uuid).Column("log");
    };
    clock.advance(sessionTracker::kCompletionDelayMilliseconds - 1);
    EXPECT_TRUE(storedLog().IsNull()) << "the completion waits 3000 ms after the end of tracking";
    clock.advance(1);
    EXPECT_FALSE(storedLog().IsNull());
    complete();

    EXPECT_TRUE(tracker->recordsToProcess().empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    EXPECT_EQ(recorder.names, QStringList({"asyncProgressView.show", "asyncProgressView.hide",
                                            "nocturo.sessionTracker.addedReocrds"}));

    fw::RowSet screen = select("SELECT value, sessionUUID, options FROM events WHERE type = 2 ORDER BY rowid");
    ASSERT_EQ(screen.RowCount(), 2);
    EXPECT_EQ(screen.Column("value").StringValue(), "0");
    EXPECT_EQ(screen.Column("sessionUUID").StringValue(), uuid);
    EXPECT_EQ(screen.Column("options").IntegerValue(), 4) << "the user woke the Mac";
    screen.MoveNext();
    EXPECT_EQ(screen.Column("value").StringValue(), "1");
    EXPECT_TRUE(screen.Column("sessionUUID").IsNull());
    EXPECT_TRUE(screen.Column("options").IsNull());

    fw::RowSet session = tracker->database()->SelectSQL("SELECT * FROM sessions WHERE UUID = ?", uuid);
    ASSERT_FALSE(session.AfterLastRow());
    EXPECT_EQ(session.Column("log").StringValue(), QString::fromUtf8(kNight));
    EXPECT_EQ(session.Column("batteryBefore").DoubleValue(), 87);
    EXPECT_EQ(session.Column("powerSourceBefore").StringValue(), "AC Power");
    EXPECT_GT(session.Column("endTotalSeconds").IntegerValue(), 0);
    EXPECT_TRUE(session.Column("powerSourceMixed").IsNull());

    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT * FROM sleepSessions WHERE UUID = ?", uuid);
    ASSERT_FALSE(sleep.AfterLastRow());
    EXPECT_EQ(sleep.Column("assertions").StringValue(), "-g assertions\n");
    EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 3) << "the preparation and two dark wakes";
    EXPECT_DOUBLE_EQ(sleep.Column("darkWakeTotalTime").DoubleValue(), 1 + 40 + 700);
    EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep");
    EXPECT_TRUE(sleep.Column("mAhBefore").IntegerValue() > 0);
    const QString settingsText = sleep.Column("settings").StringValue();
    ASSERT_TRUE(settingsText.startsWith("<?xml")) << settingsText.toStdString();
    ns::Ref<ns::Error> error;
    const QVariantMap settings =
        ns::variantFromObject(Foundation::NSDictionary_withString(settingsText, false, 0, error).get()).toMap();
    EXPECT_EQ(settings.value("trackingInitBy").toString(), "NSWorkspaceWillSleepNotification");
    EXPECT_TRUE(settings.value("nocturo").toMap().contains("NCDozoveDararOdazuvazodStatus"));
    EXPECT_EQ(settings.value("IOPMUserTriggeredFullWake"), QVariant(true));
    EXPECT_EQ(settings.value("diagnosticInfo").toMap().value("Collated Tracking"), QVariant(true));
    EXPECT_EQ(settings.value("diagnosticInfo").toMap().value("logLength").toDouble(), double(sizeof(kNight) - 1));
    EXPECT_TRUE(settings.contains("heySiriEnabled"));

    fw::RowSet darkWakes = select("SELECT events.value, events.options, sessions.log FROM events JOIN sessions ON "
                                  "events.sessionUUID = sessions.UUID WHERE events.type = 5 ORDER BY "
                                  "events.startTotalSeconds");
    QStringList reasons;
    for (fw::RowSet& row : darkWakes)
        reasons << row.Column("value").StringValue();
    EXPECT_EQ(reasons, QStringList({"Preparing to Sleep", "EC.LidOpen", "RTC/Maintenance"}));
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 0").ColumnAt(0).IntegerValue(), 1);

    // The 700-second dark wake is long insomnia: a banner, the bad-sleep count and the alert.
    const auto& delivered = ns::UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications();
    ASSERT_FALSE(delivered.empty());
    const ns::UserNotification* banner = delivered.back().get();
    EXPECT_EQ(banner->title, "Sleep issue detected");
    EXPECT_EQ(banner->informativeText, "Your Mac experienced Long insomnia during its last sleep");
    const QVariantMap userInfo = ns::variantFromObject(banner->userInfo.get()).toMap();
    EXPECT_EQ(userInfo.value("type").toLongLong(), 2);
    EXPECT_EQ(userInfo.value("sessionID").toString(), uuid);
    EXPECT_EQ(application.badSleeps(), 1);
    EXPECT_EQ(application.beeps, 1);
    EXPECT_TRUE(tracker->lastSleepReason.isEmpty()) << "the analysis took it";
}

TEST_F(SleepTrackerTest, TheScreensSleepAloneIsASessionToo)
{
    post(platform::kScreensDidSleepNotification);
    EXPECT_FALSE(tracker->trackingIsActive) << "the screens' sleep starts tracking 10 ms later";
    clock.advance(10);
    ASSERT_TRUE(tracker->currentSession);
    EXPECT_EQ(tracker->trackingStartedFromMessage, "NSWorkspaceScreensDidSleepNotification");
    EXPECT_EQ(ns::variantFromObject(tracker->currentSession->settings.get()).toMap().value("trackingInitBy").toString(),
              "NSWorkspaceScreensDidSleepNotification");
    post(platform::kScreensDidWakeNotification);
    clock.advance(10);
    EXPECT_FALSE(tracker->currentSession);
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 2").ColumnAt(0).IntegerValue(), 2);
}

TEST_F(SleepTrackerTest, AWakeWithoutASleepWritesNothingButTheStatus)
{
    post(platform::kDidWakeNotification);
    clock.advance(10);
    EXPECT_EQ(application.statuses, QList<qint64>({0}));
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 2").ColumnAt(0).IntegerValue(), 0);
}

TEST_F(SleepTrackerTest, TheStartRowsOptionsSayWhoWokeTheMac)
{
    struct Case {
        QJsonValue userTriggered;  // undefined: the registry lacks the key
        qint64 options;
    };
    const Case cases[] = {{true, 4}, {false, 6}, {QJsonValue(QJsonValue::Undefined), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.userTriggered.isUndefined())
            mac.state().remove({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"});
        else
            mac.state().setValue({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"}, c.userTriggered);
        sleepAndWake(3600);
        const QString uuid = tracker->recordsToProcess().back()->UUID;
        complete();
        fw::RowSet start = tracker->database()->SelectSQL(
            "SELECT options FROM events WHERE type = 2 AND sessionUUID = ?", uuid);
        EXPECT_EQ(start.Column("options").IntegerValue(), c.options);
    }
}

TEST_F(SleepTrackerTest, AChangeOfPowerSourceDuringTheSleepIsRecorded)
{
    trackingtest::LogLines log;
    post(platform::kWillSleepNotification);
    mac.state().setPowerSourceState("Battery Power");
    mac.advance(3600 * 1000);
    post(platform::kDidWakeNotification);
    clock.advance(10);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();
    fw::RowSet session = tracker->database()->SelectSQL("SELECT powerSourceMixed FROM sessions WHERE UUID = ?", uuid);
    EXPECT_TRUE(session.Column("powerSourceMixed").BooleanValue());
    EXPECT_TRUE(log.lines().contains("sessionTracker.stopTrackingDelayed Battery Power AC Power"));
}

TEST_F(SleepTrackerTest, TheBatteryIsReadAgainOnceItsReadingsAreValid)
{
    sleepAndWake(3600);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();
    ASSERT_EQ(tracker->batteryUpdaters().size(), 1u);
    EXPECT_EQ(tracker->batteryUpdaters().front()->Period(), 30000);
    EXPECT_EQ(tracker->batteryUpdaters().front()->recordUUID, uuid);

    mac.state().setBatteryPercent(80);
    recorder.names.clear();
    clock.advance(30000);
    clock.advance(1);
    EXPECT_TRUE(tracker->batteryUpdaters().empty());
    EXPECT_EQ(recorder.names, QStringList({"nocturo.sleepTracker.batteryInformation-Updated"}));
    fw::RowSet session = tracker->database()->SelectSQL("SELECT batteryAfter FROM sessions WHERE UUID = ?", uuid);
    EXPECT_EQ(session.Column("batteryAfter").IntegerValue(), 80);
    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT mAhAfter FROM sleepSessions WHERE UUID = ?", uuid);
    EXPECT_EQ(sleep.Column("mAhAfter").IntegerValue(), std::lround(4382 * 0.8));
}

TEST_F(SleepTrackerTest, AnUnchangedBatteryIsLeftAloneAndNothingIsPosted)
{
    sleepAndWake(3600);
    complete();
    recorder.names.clear();
    clock.advance(30000);
    clock.advance(1);
    EXPECT_TRUE(tracker->batteryUpdaters().empty());
    EXPECT_TRUE(recorder.names.isEmpty());
}

TEST_F(SleepTrackerTest, ATrackerThatGoesTakesItsPendingUpdatesWithIt)
{
    sleepAndWake(3600);
    complete();
    ASSERT_EQ(tracker->batteryUpdaters().size(), 1u);
    const std::weak_ptr<sleepTracker> weak = tracker;
    tracker.reset();
    EXPECT_TRUE(weak.expired()) << "no session holds it any more";
    mac.state().setBatteryPercent(50);
    recorder.names.clear();
    clock.advance(30000);
    clock.advance(1);
    EXPECT_TRUE(recorder.names.isEmpty());
}

TEST_F(SleepTrackerTest, AFailingAnalysisStillReleasesTheSession)
{
    sleepAndWake(3600);
    clock.advance(sessionTracker::kCompletionDelayMilliseconds);
    ASSERT_EQ(tracker->recordsToProcess().size(), 1u);
    // The analysis finds a registry that fails.
    struct failingRegistry : platform::Registry {
        std::optional<QVariantMap> copyProperties(const QString&) const override
        {
            throw std::runtime_error("the registry is gone");
        }
    } registry;
    platform::ServicesScope broken({.registry = &registry});
    for (int turn = 0; turn < 1000 && !tracker->recordsToProcess().empty(); ++turn)
        clock.turn();
    clock.advance(1);
    EXPECT_TRUE(tracker->recordsToProcess().empty());
    EXPECT_EQ(recorder.names, QStringList({"asyncProgressView.show", "asyncProgressView.hide",
                                            "nocturo.sessionTracker.addedReocrds"}));
    EXPECT_EQ(uncaught, QStringList({"the registry is gone"})) << "the failure still reaches the exception report";
}

TEST_F(SleepTrackerTest, ASessionThatCannotStartDoesNotLeaveTrackingOn)
{
    auto unconnected = sleepTracker::create();
    tracker.reset();
    post(platform::kWillSleepNotification);
    EXPECT_EQ(uncaught.size(), 1);
    EXPECT_FALSE(unconnected->trackingIsActive);
    EXPECT_FALSE(unconnected->currentSession);
    EXPECT_EQ(application.statuses, QList<qint64>({1, 0}));
}

TEST_F(SleepTrackerTest, ARefusedHistoryIsReportedOnceAndNeverWrittenWhateverTheSleeps)
{
    struct Case {
        const char* name;
        const char* change;
    };
    const Case cases[] = {
        {"no sleepSessions table", "DROP TABLE sleepSessions;"},
        {"newer version", "PRAGMA user_version=99;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = folder.filePath(QString("refused %1.sqlite").arg(c.name));
        {
            testsupport::HistoryFixture history;
            history.database().ExecuteSQL(c.change);
            QFile::copy(history.file(), file);
        }
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();
        const std::size_t shownBefore = dialogs.shown().size();

        tracker = sleepTracker::create();
        tracker->file = file;
        tracker->connect();
        for (int night = 0; night < 2; ++night) {
            sleepAndWake(3600);
            EXPECT_FALSE(tracker->currentSession);
            complete();
        }

        ASSERT_EQ(dialogs.shown().size(), shownBefore + 1);
        EXPECT_EQ(dialogs.shown().back().message, "Unable to connect to the sleep history database");
        EXPECT_TRUE(tracker->recordsToProcess().empty());
        EXPECT_TRUE(uncaught.isEmpty());
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        EXPECT_EQ(original.readAll(), before);
        original.close();
    }
}

TEST_F(SleepTrackerTest, AFailedSessionsRowIsShownAndTheSleepGoesOn)
{
    tracker->database()->ExecuteSQL("DROP TABLE sessions");
    post(platform::kWillSleepNotification);
    ASSERT_TRUE(tracker->currentSession);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().message, "Weird database error, please report to Kelvane.");
    EXPECT_TRUE(dialogs.shown().front().explanation.startsWith(
        "Unable to create the sessions record for " + tracker->currentSession->UUID + ". \n1 - "))
        << dialogs.shown().front().explanation.toStdString();
    EXPECT_EQ(select("SELECT count(*) FROM sleepSessions").ColumnAt(0).IntegerValue(), 1);
}

TEST_F(SleepTrackerTest, TheLastSleepReasonIsTakenOnceThenTheRegistryIsAsked)
{
    sleepAndWake(3600);
    const QString first = tracker->recordsToProcess().back()->UUID;
    mac.state().setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, "Idle Sleep");
    complete();
    EXPECT_TRUE(tracker->lastSleepReason.isEmpty());
    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT sleepReason FROM sleepSessions WHERE UUID = ?", first);
    EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep") << "read when the sleep began";

    // A screens' sleep reads no registry at its start: the analysis asks it.
    post(platform::kScreensDidSleepNotification);
    clock.advance(10);
    post(platform::kScreensDidWakeNotification);
    clock.advance(10);
    const QString second = tracker->recordsToProcess().back()->UUID;
    complete();
    fw::RowSet later = tracker->database()->SelectSQL("SELECT sleepReason FROM sleepSessions WHERE UUID = ?", second);
    EXPECT_EQ(later.Column("sleepReason").StringValue(), "Idle Sleep");
}

TEST_F(SleepTrackerTest, RemovingASessionThatIsNotPendingChangesNothing)
{
    sleepAndWake(3600);
    sessionTracker stranger;
    tracker->removeSessionTracker(&stranger);
    EXPECT_EQ(tracker->recordsToProcess().size(), 1u);
}

TEST(SessionPreferences, ReadingTheLogAtWakeIsOffWithoutAKey)
{
    fw::UserDefaults& defaults = fw::UserDefaults::standardUserDefaults();
    sessionTracker::setCollectLogOnWake(true);
    EXPECT_TRUE(sessionTracker::collectLogOnWake());
    EXPECT_EQ(defaults.objectForKey("sessionTracker.collectLogOnWake"), QVariant(true));
    sessionTracker::setCollectLogOnWake(false);
    EXPECT_FALSE(sessionTracker::collectLogOnWake());
    EXPECT_FALSE(defaults.objectForKey("sessionTracker.collectLogOnWake").isValid()) << "writing false removes the key";
}
