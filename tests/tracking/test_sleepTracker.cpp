/*
 * Drives sleepTracker end to end through the workspace notifications the Mac posts, with a FakeMac
 * for the hardware, a ManualClock for timers, a shell script standing in for the log tool and a
 * temporary SQLite history file. The fixture records the messages the tracker posts, the banners
 * it delivers, the sleep statuses and beeps it reports and any unhandled exception, then connects
 * a tracker. Its destructor finishes any session still running before it undoes every override. A
 * sleep runs in this order: will-sleep starts a session; did-wake ends tracking and queues the
 * session in recordsToProcess; after kCompletionDelayMilliseconds the log is read and the analysis
 * advances with each turn of the clock, writing events, sessions and sleepSessions rows; a battery
 * updater is then scheduled. The tests check those rows, the single write transaction, completion
 * at the next connect, failures and quitting.
 */
#include "tracking/sleepTracker.h"

#include "trackerTestSupport.h"
#include "trackingTestSupport.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/messaging/nsUserNotifications.h"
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
#include "tracking/powerLogParser.h"
#include "tracking/sessionTracker.h"
#include "tracking/trackingApplication.h"

#include <QFile>
#include <functional>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <utility>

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
    // Only the names are kept, so tests compare the order of posted messages without holding the
    // session or tracker alive.
    void notificationReceived(const QString& name, const QVariant&, const QVariant&) override { names << name; }
    QStringList names;
};

// The application is its own diagnostics object: statuses and beeps are recorded for the tests to
// compare, and no method tracker is created.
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
        // Listeners from earlier tests are dropped, so the recorder receives only this test's
        // messages.
        klNotificationCenter::resetForTesting();
        // The manual clock stands still during a parse: let it yield after every line, so
        // the main thread's work can fall between two of them.
        parserYield = std::exchange(powerLogParser::yieldMilliseconds, 0);
        // Only these four names are recorded; a message posted under any other name never reaches
        // `names`.
        klNotificationCenter::listen(&recorder, {"asyncProgressView.show", "asyncProgressView.hide",
                                                 "nocturo.sessionTracker.addedReocrds",
                                                 "nocturo.sleepTracker.batteryInformation-Updated"});
        // Banners go to a recording presenter, so tests can read the delivered notifications and
        // nothing is shown on screen.
        ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(
            std::make_unique<ns::RecordingUserNotificationPresenter>());
        trackingApplication::install(&application);
        platform::setSystemPreferencesOverride(&preferences);
        // A fixed one-entry list of running applications replaces the real ones for the fixture's
        // lifetime.
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{{600, "Safari", "x"}});
        // Each std::exception reported as unhandled is rethrown only to read its message, which
        // goes into `uncaught` for tests to check.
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
        // The script cats the night file, so the tracker reads kNight verbatim, which the first
        // test compares with the stored log.
        setLogTool("cat \"" + folder.filePath("night.log").toUtf8() + "\"\n");
        const QString logTool = folder.filePath("log");
        // /usr/bin/log resolves to the script and pmset to /bin/echo, so pmset's "output" is its
        // own arguments; this is why the assertions column holds "-g assertions\n".
        fw::Shell::setCommandResolver([logTool](const QString& program) {
            if (program == "/usr/bin/log")
                return logTool;
            if (program == "/usr/bin/pmset")
                return QStringLiteral("/bin/echo");
            return program;
        });

        // The tracker reads this reason when a sleep begins; later tests change it to tell that
        // reading apart from the analysis's own read.
        mac.state().setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, "Clamshell Sleep");
        tracker = sleepTracker::create();
        // The history file must be set before connect(), which opens it.
        tracker->file = folder.filePath("sleepHistory.sqlite");
        tracker->connect();
    }

    ~SleepTrackerTest() override
    {
        // A session holds its tracker until its analysis has finished: finish what a test
        // left running, so that no tracker outlives its test.
        if (tracker && tracker->isConnected) {
            // A session still tracking is first woken, so that complete() has something queued to
            // finish.
            if (tracker->trackingIsActive) {
                post(platform::kDidWakeNotification);
                clock.advance(10);
            }
            complete();
        }
        // The tracker is released while the overrides it was built with are still installed.
        tracker.reset();
        fw::Shell::setCommandResolver({});
        fw::setUnhandledExceptionHandler({});
        platform::setRunningApplicationsOverride(std::nullopt);
        platform::setSystemPreferencesOverride(nullptr);
        trackingApplication::install(nullptr);
        klNotificationCenter::resetForTesting();
        // The parser's yield is restored last, after the tracker that used it has gone.
        powerLogParser::yieldMilliseconds = parserYield;
    }

    void post(const char* name) { platform::WorkspaceNotifications::shared().post(name); }

    // Holds the parser's yield setting so that the destructor can restore it.
    qint64 parserYield = 0;

    // The stand-in of the log tool: a shell script's body.
    void setLogTool(const QByteArray& body)
    {
        QFile tool(folder.filePath("log"));
        tool.open(QIODevice::WriteOnly);
        // The shebang is prepended, so callers pass only the script's body.
        tool.write("#!/bin/sh\n" + body);
        tool.close();
        // Only the owner can execute the script, which is enough for the test process that runs
        // it.
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // SQLite's count of the write transactions the history file has seen (the file
    // change counter of its header, which a rollback-journal database moves once per
    // transaction).
    quint32 transactionsSoFar() const
    {
        QFile file(tracker->file);
        file.open(QIODevice::ReadOnly);
        const QByteArray header = file.read(28);
        // The counter is stored big-endian in bytes 24 to 27, so bytes 00 00 01 02 read as 258.
        return quint32(quint8(header[24])) << 24 | quint32(quint8(header[25])) << 16 | quint32(quint8(header[26])) << 8
               | quint32(quint8(header[27]));
    }

    // Returns the first row's first column, which is "ok" when the database passes the check.
    QString integrity() { return select("PRAGMA integrity_check").ColumnAt(0).StringValue(); }

    // Sleeps for `seconds` on the Mac's clock and wakes; the completion and the analysis
    // have not run yet.
    void sleepAndWake(qint64 seconds)
    {
        // Both sleep notifications are posted; the second is logged as ignored because tracking
        // has already started.
        post(platform::kWillSleepNotification);
        post(platform::kScreensDidSleepNotification);
        // The manual clock is advanced so that the tracker's work deferred by 10 ms can run; the
        // fake Mac's clock is separate and moves only through mac.advance, in milliseconds.
        clock.advance(10);
        mac.advance(seconds * 1000);
        post(platform::kDidWakeNotification);
        post(platform::kScreensDidWakeNotification);
        clock.advance(10);
    }

    // Runs the completion and the analysis to their end.
    void complete()
    {
        // Waits out the completion delay, then turns the clock until the queue is empty. The
        // 100000-turn cap ends a stuck analysis instead of looping forever, and the final
        // millisecond runs work scheduled at the very end.
        clock.advance(sessionTracker::kCompletionDelayMilliseconds);
        for (int turn = 0; turn < 100000 && !tracker->recordsToProcess().empty(); ++turn)
            clock.turn();
        clock.advance(1);
    }

    fw::RowSet select(const QString& sql) { return tracker->database()->SelectSQL(sql); }

    testsupport::TempHome home;
    // The fake Mac's clock starts just before kNight's first line, so every time in the log falls
    // within the first sleep.
    platform::FakeMac mac{QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::LocalTime).toUTC()};
    fw::ManualClock clock;
    QTemporaryDir folder;
    // Reading the log at wake is turned on, without which the session log would stay empty.
    DefaultsKey readBack{"sessionTracker.collectLogOnWake", true};
    Recorder recorder;
    recordingApplication application;
    platform::MemorySystemPreferences preferences;
    trackingtest::ErrorDialogs dialogs;
    QStringList uncaught;
    // Held by shared_ptr because queued sessions also hold the tracker until their analysis ends.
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
    // One status per posted notification, in the order they were posted.
    EXPECT_EQ(application.statuses, QList<qint64>({1, 2, 0, 0}));
    ASSERT_EQ(tracker->recordsToProcess().size(), 1u);
    const std::shared_ptr<sessionTracker> ended = tracker->recordsToProcess().front();
    const QString uuid = ended->UUID;
    // 36 characters is the length of a UUID in its hyphenated text form.
    EXPECT_EQ(uuid.size(), 36);
    // One millisecond short of the delay, the log is still empty; the next millisecond fills it.
    clock.advance(sessionTracker::kCompletionDelayMilliseconds - 1);
    EXPECT_TRUE(ended->sleepLog.isEmpty()) << "the completion waits 3000 ms after the end of tracking";
    clock.advance(1);
    EXPECT_FALSE(ended->sleepLog.isEmpty());
    complete();

    EXPECT_TRUE(tracker->recordsToProcess().empty());
    EXPECT_TRUE(dialogs.shown().empty());
    EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
    EXPECT_EQ(recorder.names, QStringList({"asyncProgressView.show", "asyncProgressView.hide",
                                            "nocturo.sessionTracker.addedReocrds"}));

    // The start row (value "0") carries the session's UUID and who woke the Mac; the end row
    // (value "1") carries neither.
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
    // No test set a battery percent, so 87 is the fake Mac's own reading at the start of the
    // sleep.
    EXPECT_EQ(session.Column("batteryBefore").DoubleValue(), 87);
    EXPECT_EQ(session.Column("powerSourceBefore").StringValue(), "AC Power");
    EXPECT_GT(session.Column("endTotalSeconds").IntegerValue(), 0);
    EXPECT_TRUE(session.Column("powerSourceMixed").IsNull());

    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT * FROM sleepSessions WHERE UUID = ?", uuid);
    ASSERT_FALSE(sleep.AfterLastRow());
    EXPECT_EQ(sleep.Column("assertions").StringValue(), "-g assertions\n");
    EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 3) << "the preparation and two dark wakes";
    // The preparation's 1 second plus the two dark wakes of 40 s and 700 s.
    EXPECT_DOUBLE_EQ(sleep.Column("darkWakeTotalTime").DoubleValue(), 1 + 40 + 700);
    EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep");
    EXPECT_TRUE(sleep.Column("mAhBefore").IntegerValue() > 0);
    const QString settingsText = sleep.Column("settings").StringValue();
    ASSERT_TRUE(settingsText.startsWith("<?xml")) << settingsText.toStdString();
    ns::Ref<ns::Error> error;
    // The settings are stored as XML property-list text and are parsed back here so that single
    // keys can be checked.
    const QVariantMap settings =
        ns::variantFromObject(Foundation::NSDictionary_withString(settingsText, false, 0, error).get()).toMap();
    EXPECT_EQ(settings.value("trackingInitBy").toString(), "NSWorkspaceWillSleepNotification");
    EXPECT_TRUE(settings.value("nocturo").toMap().contains("NCDozoveDararOdazuvazodStatus"));
    EXPECT_EQ(settings.value("IOPMUserTriggeredFullWake"), QVariant(true));
    EXPECT_EQ(settings.value("diagnosticInfo").toMap().value("Collated Tracking"), QVariant(true));
    // logLength counts kNight's characters without its terminating NUL.
    EXPECT_EQ(settings.value("diagnosticInfo").toMap().value("logLength").toDouble(), double(sizeof(kNight) - 1));
    EXPECT_TRUE(settings.contains("heySiriEnabled"));

    // Each type-5 row is one dark-wake stretch, joined here to the sessions row written for it.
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
    // The banner's userInfo ties it to the sleep by UUID and gives its type, 2 here.
    EXPECT_EQ(userInfo.value("type").toLongLong(), 2);
    EXPECT_EQ(userInfo.value("sessionID").toString(), uuid);
    EXPECT_EQ(application.badSleeps(), 1);
    EXPECT_EQ(application.beeps, 1);
    EXPECT_TRUE(tracker->lastSleepReason.isEmpty()) << "the analysis took it";
}

TEST_F(SleepTrackerTest, TheScreensSleepAloneIsASessionToo)
{
    post(platform::kScreensDidSleepNotification);
    // Right after the post, tracking has not begun yet.
    EXPECT_FALSE(tracker->trackingIsActive) << "the screens' sleep starts tracking 10 ms later";
    clock.advance(10);
    ASSERT_TRUE(tracker->currentSession);
    // The notification that started tracking is kept by name, both on the tracker and in the
    // session's settings.
    EXPECT_EQ(tracker->trackingStartedFromMessage, "NSWorkspaceScreensDidSleepNotification");
    EXPECT_EQ(ns::variantFromObject(tracker->currentSession->settings.get()).toMap().value("trackingInitBy").toString(),
              "NSWorkspaceScreensDidSleepNotification");
    post(platform::kScreensDidWakeNotification);
    clock.advance(10);
    EXPECT_FALSE(tracker->currentSession);
    // A sleep of the screens alone still writes both a start row and an end row.
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 2").ColumnAt(0).IntegerValue(), 2);
}

TEST_F(SleepTrackerTest, AWakeWithoutASleepWritesNothingButTheStatus)
{
    post(platform::kDidWakeNotification);
    clock.advance(10);
    // The wake still reports status 0, though no session exists to end.
    EXPECT_EQ(application.statuses, QList<qint64>({0}));
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 2").ColumnAt(0).IntegerValue(), 0);
}

TEST_F(SleepTrackerTest, TheStartRowsOptionsSayWhoWokeTheMac)
{
    struct Case {
        QJsonValue userTriggered;  // undefined: the registry lacks the key
        qint64 options;
    };
    // true gives 4 and false gives 6; a missing key gives 4, the same as true.
    const Case cases[] = {{true, 4}, {false, 6}, {QJsonValue(QJsonValue::Undefined), 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        if (c.userTriggered.isUndefined())
            mac.state().remove({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"});
        else
            mac.state().setValue({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"}, c.userTriggered);
        sleepAndWake(3600);
        // The same tracker serves every case, so each case reads its rows by the UUID of its own
        // sleep.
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
    // The power source changes while the Mac sleeps, so the start and end readings differ.
    mac.state().setPowerSourceState("Battery Power");
    mac.advance(3600 * 1000);
    post(platform::kDidWakeNotification);
    clock.advance(10);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();
    fw::RowSet session = tracker->database()->SelectSQL("SELECT powerSourceMixed FROM sessions WHERE UUID = ?", uuid);
    EXPECT_TRUE(session.Column("powerSourceMixed").BooleanValue());
    // The log line names both sources, in the order the tracker reports them.
    EXPECT_TRUE(log.lines().contains("sessionTracker.stopTrackingDelayed Battery Power AC Power"));
}

TEST_F(SleepTrackerTest, TheBatteryIsReadAgainOnceItsReadingsAreValid)
{
    sleepAndWake(3600);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();
    ASSERT_EQ(tracker->batteryUpdaters().size(), 1u);
    // A 30 s updater is scheduled for this sleep's UUID once the analysis has run.
    EXPECT_EQ(tracker->batteryUpdaters().front()->Period(), 30000);
    EXPECT_EQ(tracker->batteryUpdaters().front()->recordUUID, uuid);

    mac.state().setBatteryPercent(80);
    recorder.names.clear();
    // Past the 30 s period the updater runs once, removes itself, writes the new readings and
    // posts one message.
    clock.advance(30000);
    clock.advance(1);
    EXPECT_TRUE(tracker->batteryUpdaters().empty());
    EXPECT_EQ(recorder.names, QStringList({"nocturo.sleepTracker.batteryInformation-Updated"}));
    fw::RowSet session = tracker->database()->SelectSQL("SELECT batteryAfter FROM sessions WHERE UUID = ?", uuid);
    EXPECT_EQ(session.Column("batteryAfter").IntegerValue(), 80);
    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT mAhAfter FROM sleepSessions WHERE UUID = ?", uuid);
    // The fake Mac's charge is 4382 mAh times the percent, here 3505.6, which is rounded to 3506.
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
    // The updater still ends when the battery has not changed, but it writes and posts nothing.
    EXPECT_TRUE(recorder.names.isEmpty());
}

TEST_F(SleepTrackerTest, ATrackerThatGoesTakesItsPendingUpdatesWithIt)
{
    sleepAndWake(3600);
    complete();
    ASSERT_EQ(tracker->batteryUpdaters().size(), 1u);
    const std::weak_ptr<sleepTracker> weak = tracker;
    // The updater does not keep the tracker alive: with no session pending, releasing it frees the
    // tracker.
    tracker.reset();
    EXPECT_TRUE(weak.expired()) << "no session holds it any more";
    mac.state().setBatteryPercent(50);
    recorder.names.clear();
    clock.advance(30000);
    clock.advance(1);
    // After the tracker is gone, the updater's period passes without a message.
    EXPECT_TRUE(recorder.names.isEmpty());
}

TEST_F(SleepTrackerTest, AFailingAnalysisStillReleasesTheSession)
{
    sleepAndWake(3600);
    clock.advance(sessionTracker::kCompletionDelayMilliseconds);
    ASSERT_EQ(tracker->recordsToProcess().size(), 1u);
    // The analysis finds a registry that fails.
    struct failingRegistry : platform::Registry {
        // Any registry query made during the analysis throws.
        std::optional<QVariantMap> copyProperties(const QString&) const override
        {
            throw std::runtime_error("the registry is gone");
        }
    } registry;
    // Only the registry service is replaced, and only for this scope.
    platform::ServicesScope broken({.registry = &registry});
    // At most 1000 turns, so a session that is never released ends the loop instead of hanging the
    // test.
    for (int turn = 0; turn < 1000 && !tracker->recordsToProcess().empty(); ++turn)
        clock.turn();
    clock.advance(1);
    EXPECT_TRUE(tracker->recordsToProcess().empty());
    // The progress view is still hidden and the added-records message still posted even though the
    // analysis threw.
    EXPECT_EQ(recorder.names, QStringList({"asyncProgressView.show", "asyncProgressView.hide",
                                            "nocturo.sessionTracker.addedReocrds"}));
    EXPECT_EQ(uncaught, QStringList({"the registry is gone"})) << "the failure still reaches the exception report";
    EXPECT_EQ(select("SELECT count(*) FROM sessions WHERE log IS NOT NULL AND endTotalSeconds IS NOT NULL")
                  .ColumnAt(0)
                  .IntegerValue(),
              1)
        << "the sleep is completed all the same";
}

TEST_F(SleepTrackerTest, ASessionThatCannotStartDoesNotLeaveTrackingOn)
{
    // A tracker that was never connected receives the will-sleep, since the fixture's tracker is
    // released before the post.
    auto unconnected = sleepTracker::create();
    tracker.reset();
    post(platform::kWillSleepNotification);
    // Starting the session fails with exactly one unhandled exception, and tracking is turned back
    // off.
    EXPECT_EQ(uncaught.size(), 1);
    EXPECT_FALSE(unconnected->trackingIsActive);
    EXPECT_FALSE(unconnected->currentSession);
    // Status 1 is reported, then reset to 0 when the session cannot start.
    EXPECT_EQ(application.statuses, QList<qint64>({1, 0}));
}

TEST_F(SleepTrackerTest, ARefusedHistoryIsReportedOnceAndNeverWrittenWhateverTheSleeps)
{
    struct Case {
        const char* name;
        const char* change;
    };
    // Two ways a history file is refused: a missing table, and a schema version newer than the
    // tracker knows.
    const Case cases[] = {
        {"no sleepSessions table", "DROP TABLE sleepSessions;"},
        {"newer version", "PRAGMA user_version=99;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, so the two refusals never share one.
        const QString file = folder.filePath(QString("refused %1.sqlite").arg(c.name));
        {
            testsupport::HistoryFixture history;
            history.database().ExecuteSQL(c.change);
            QFile::copy(history.file(), file);
        }
        QFile original(file);
        ASSERT_TRUE(original.open(QIODevice::ReadOnly));
        // The file's bytes are kept so that the end of the case can prove nothing was written to
        // it.
        const QByteArray before = original.readAll();
        original.close();
        const std::size_t shownBefore = dialogs.shown().size();

        // Replacing the tracker releases the fixture's connected one.
        tracker = sleepTracker::create();
        tracker->file = file;
        tracker->connect();
        for (int night = 0; night < 2; ++night) {
            sleepAndWake(3600);
            EXPECT_FALSE(tracker->currentSession);
            complete();
        }

        // Across two full nights the refusal is shown once, at connect.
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
    // Dropping the table makes the sessions insert fail at the start of the sleep.
    tracker->database()->ExecuteSQL("DROP TABLE sessions");
    post(platform::kWillSleepNotification);
    ASSERT_TRUE(tracker->currentSession);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_EQ(dialogs.shown().front().message, "Weird database error, please report to Kelvane.");
    // The explanation names the session's UUID and begins the error text with SQLite's code 1.
    EXPECT_TRUE(dialogs.shown().front().explanation.startsWith(
        "Unable to create the sessions record for " + tracker->currentSession->UUID + ". \n1 - "))
        << dialogs.shown().front().explanation.toStdString();
    // The sleep still goes on, and its sleepSessions row is written.
    EXPECT_EQ(select("SELECT count(*) FROM sleepSessions").ColumnAt(0).IntegerValue(), 1);
}

TEST_F(SleepTrackerTest, TheLastSleepReasonIsTakenOnceThenTheRegistryIsAsked)
{
    sleepAndWake(3600);
    const QString first = tracker->recordsToProcess().back()->UUID;
    // The registry changes after the sleep began; the first sleep must keep the reason read at its
    // start.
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
    // A session never queued in this tracker; removing it leaves the queue as it was.
    sessionTracker stranger;
    tracker->removeSessionTracker(&stranger);
    EXPECT_EQ(tracker->recordsToProcess().size(), 1u);
}

TEST_F(SleepTrackerTest, EachSleepKeepsItsOwnReasonAndRowsWhenTheNextBeginsDuringItsAnalysis)
{
    mac.state().setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, "Idle Sleep");
    sleepAndWake(3600);
    const QString first = tracker->recordsToProcess().back()->UUID;
    clock.advance(sessionTracker::kCompletionDelayMilliseconds);
    // With the parser yielding after every line, five turns leave the first log half parsed.
    for (int turn = 0; turn < 5; ++turn)
        clock.turn();
    ASSERT_EQ(tracker->recordsToProcess().size(), 1u) << "the first sleep's log is being parsed";

    // The next sleep begins on the main thread between two lines of that parse.
    mac.state().setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, "Clamshell Sleep");
    // This sleep starts while the first sleep's parse is still running and reads the newer reason.
    post(platform::kWillSleepNotification);
    ASSERT_TRUE(tracker->currentSession);
    const QString second = tracker->currentSession->UUID;
    // The first analysis finishes while the second sleep is still tracking.
    for (int turn = 0; turn < 1000 && !tracker->recordsToProcess().empty(); ++turn)
        clock.turn();
    mac.advance(3600 * 1000);
    post(platform::kDidWakeNotification);
    clock.advance(10);
    complete();

    const auto reasonOf = [&](const QString& uuid) {
        return tracker->database()->SelectSQL("SELECT sleepReason FROM sleepSessions WHERE UUID = ?", uuid)
            .Column("sleepReason")
            .StringValue();
    };
    EXPECT_EQ(reasonOf(first), "Idle Sleep");
    EXPECT_EQ(reasonOf(second), "Clamshell Sleep");

    // The first sleep's analysis wrote its rows together: the second's start row is not
    // among them.
    fw::RowSet stretches = tracker->database()->SelectSQL(
        "SELECT min(events.rowid), max(events.rowid), count(*) FROM events JOIN sessions ON sessions.UUID = "
        "events.sessionUUID WHERE events.type = 5 AND sessions.log LIKE ?",
        first + "%");
    EXPECT_EQ(stretches.ColumnAt(2).IntegerValue(), 3);
    fw::RowSet start =
        tracker->database()->SelectSQL("SELECT rowid FROM events WHERE type = 2 AND value = '0' AND sessionUUID = ?", second);
    const qint64 startRow = start.ColumnAt(0).IntegerValue();
    // The second sleep's start row lies outside the rowid range of the first sleep's three
    // stretches.
    EXPECT_TRUE(startRow < stretches.ColumnAt(0).IntegerValue() || startRow > stretches.ColumnAt(1).IntegerValue());
}

TEST_F(SleepTrackerTest, ASleepsCompletionAndAnalysisAreOneTransaction)
{
    sleepAndWake(8 * 3600);
    const quint32 atWake = transactionsSoFar();
    complete();
    // The difference in the header counter is 1, so the completion and the whole analysis were
    // written in a single transaction.
    EXPECT_EQ(transactionsSoFar() - atWake, 1u)
        << "the log, the end, the options, the battery after, three stretches, a battery row and the results";
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 5").ColumnAt(0).IntegerValue(), 3);
    EXPECT_EQ(select("SELECT count(*) FROM sessions WHERE log IS NULL OR endTotalSeconds IS NULL").ColumnAt(0).IntegerValue(),
              0);
}

TEST_F(SleepTrackerTest, AFailureInTheMiddleOfAnAnalysisKeepsWhatWasWrittenBeforeIt)
{
    // The second stretch's own sessions row cannot be written.
    tracker->database()->ExecuteSQL(
        "CREATE TRIGGER failing BEFORE INSERT ON sessions WHEN NEW.log LIKE '%' || char(9) || '%' AND "
        "( SELECT count(*) FROM events WHERE type = 5 ) = 2 BEGIN SELECT RAISE(ABORT, 'disk trouble'); END;");
    trackingtest::LogLines log;
    sleepAndWake(8 * 3600);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();

    QStringList stored;
    for (fw::RowSet& row : select("SELECT events.value, sessions.UUID IS NOT NULL AS whole FROM events LEFT JOIN "
                                  "sessions ON sessions.UUID = events.sessionUUID WHERE events.type = 5 ORDER BY "
                                  "events.rowid"))
        stored << row.Column("value").StringValue() + (row.Column("whole").BooleanValue() ? "" : " (no sessions row)");
    // The failed stretch keeps its event row but has no sessions row; the stretches before and
    // after it are stored whole.
    EXPECT_EQ(stored, QStringList({"Preparing to Sleep", "EC.LidOpen (no sessions row)", "RTC/Maintenance"}));
    // 19 is SQLite's constraint error code, which RAISE(ABORT) produces.
    EXPECT_EQ(log.linesStartingWith("darkWakeSession.Destructor darkWake data, not written to datebase: 19 - "
                                    "\"disk trouble\".")
                  .size(),
              1);
    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT darkWakeCount FROM sleepSessions WHERE UUID = ?", uuid);
    EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 3) << "the rows after the failure are stored too";
    // The database still passes the integrity check after the abort, and no dialog is shown.
    EXPECT_EQ(integrity(), "ok");
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SleepTrackerTest, PendingBatteryUpdatesEndWhenTheNextSleepStarts)
{
    struct Case {
        const char* when;
        qint64 afterWakeMilliseconds;  // when the next sleep begins
    };
    // The next sleep begins either after the completion has run or while it is still waiting.
    const Case cases[] = {{"after the completion", sessionTracker::kCompletionDelayMilliseconds + 5000},
                          {"within the completion delay", 1000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        mac.state().setBatteryPercent(74);
        sleepAndWake(8 * 3600);
        const QString night = tracker->recordsToProcess().back()->UUID;
        clock.advance(c.afterWakeMilliseconds);
        post(platform::kWillSleepNotification);
        // Raising the battery during the next sleep must not reach the earlier sleep's record.
        mac.state().setBatteryPercent(89);
        clock.advance(60000);
        complete();
        EXPECT_TRUE(tracker->batteryUpdaters().empty());
        fw::RowSet session = tracker->database()->SelectSQL("SELECT batteryAfter FROM sessions WHERE UUID = ?", night);
        // The earlier sleep keeps 74, the reading taken before the next sleep ended its updater.
        EXPECT_EQ(session.Column("batteryAfter").IntegerValue(), 74);
        // The second sleep is woken and completed so that the next case starts with nothing
        // pending.
        post(platform::kDidWakeNotification);
        clock.advance(10);
        complete();
    }
}

TEST_F(SleepTrackerTest, ALogTheToolRefusedIsAFailedCaptureNotASleeplessNight)
{
    const QString message = "log: Must be admin to run 'stream' or 'show' commands";
    setLogTool("echo \"" + message.toUtf8() + "\"\nexit 1\n");
    sleepAndWake(3600);
    const QString uuid = tracker->recordsToProcess().back()->UUID;
    complete();

    // A refused capture yields no dark-wake stretches, not a night of zero wakes from a read log.
    EXPECT_EQ(select("SELECT count(*) FROM events WHERE type = 5").ColumnAt(0).IntegerValue(), 0);
    fw::RowSet sleep = tracker->database()->SelectSQL("SELECT * FROM sleepSessions WHERE UUID = ?", uuid);
    EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 0);
    EXPECT_EQ(sleep.Column("darkWakeTotalTime").DoubleValue(), 0);
    ns::Ref<ns::Error> error;
    const QVariantMap settings = ns::variantFromObject(
        Foundation::NSDictionary_withString(sleep.Column("settings").StringValue(), false, 0, error).get()).toMap();
    // The tool's message is kept in the settings' diagnostics, in one explanatory event row of
    // type 16, and in the session's log.
    EXPECT_EQ(settings.value("diagnosticInfo").toMap().value("Log Capture Failure").toString(), message);
    fw::RowSet why = select("SELECT value, sessionUUID FROM events WHERE type = 16");
    ASSERT_EQ(why.RowCount(), 1);
    EXPECT_TRUE(why.Column("value").StringValue().endsWith("could not be read, so its dark wakes are not known: "
                                                           + message))
        << why.Column("value").StringValue().toStdString();
    EXPECT_TRUE(tracker->database()->SelectSQL("SELECT log FROM sessions WHERE UUID = ?", uuid)
                    .Column("log")
                    .StringValue()
                    .contains(message));

    for (const auto& banner : ns::UserNotificationCenter::defaultUserNotificationCenter()->deliveredNotifications())
        EXPECT_FALSE(banner->informativeText.contains("unable to fall asleep")) << banner->informativeText.toStdString();
    // No insomnia banner and no bad sleep come from a capture that failed.
    EXPECT_EQ(application.badSleeps(), 0);
}

TEST_F(SleepTrackerTest, QuittingCompletesEverySleepItHasSeen)
{
    struct Case {
        const char* when;
        std::function<void()> reach;
    };
    // Quitting is tried while asleep, within the completion delay, and in the middle of the
    // analysis.
    const Case cases[] = {
        {"while the Mac sleeps", [&] {
             post(platform::kWillSleepNotification);
             mac.advance(3600 * 1000);
         }},
        {"within the completion delay", [&] {
             sleepAndWake(3600);
             clock.advance(1000);
         }},
        {"during the analysis", [&] {
             sleepAndWake(3600);
             clock.advance(sessionTracker::kCompletionDelayMilliseconds);
             clock.turn();
             clock.turn();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        c.reach();
        // completePendingSessions finishes everything at once: the checks follow without another
        // turn of the clock.
        tracker->completePendingSessions();
        EXPECT_FALSE(tracker->trackingIsActive);
        EXPECT_TRUE(tracker->recordsToProcess().empty());
        EXPECT_EQ(select("SELECT count(*) FROM sessions WHERE endTotalSeconds IS NULL OR log IS NULL")
                      .ColumnAt(0)
                      .IntegerValue(),
                  0);
        EXPECT_EQ(select("SELECT count(*) FROM sleepSessions WHERE darkWakeCount IS NULL").ColumnAt(0).IntegerValue(),
                  0);
    }
    // Each of the three cases left one completed sleep in the shared history file.
    EXPECT_EQ(select("SELECT count(*) FROM sleepSessions").ColumnAt(0).IntegerValue(), 3);
    EXPECT_TRUE(uncaught.isEmpty()) << uncaught.join('\n').toStdString();
}

TEST_F(SleepTrackerTest, ASleepLeftUnfinishedIsCompletedAtTheNextConnect)
{
    struct Case {
        const char* state;
        std::function<void()> reach;
        qint64 endSinceStart;  // seconds
        const char* olderVersion = nullptr;  // what an older version had stored besides
    };
    // The copy's end: the wake row when there is one, else the wake line of the log.
    const Case cases[] = {
        {"asleep", [&] { post(platform::kWillSleepNotification); }, 8 * 3600},
        {"woken", [&] { sleepAndWake(2 * 3600); }, 2 * 3600},
        {"being analysed", [&] {
             sleepAndWake(2 * 3600);
             clock.advance(sessionTracker::kCompletionDelayMilliseconds);
             clock.turn();
         }, 2 * 3600},
        // An older version stored the completion on its own, then the analysis's rows
        // one by one.
        {"completed, then cut short in its analysis", [&] { sleepAndWake(2 * 3600); }, 3 * 3600,
         "UPDATE sessions SET log = ?, endTotalSeconds = ( SELECT startTotalSeconds + 10800 FROM events WHERE type = 2 "
         "AND value = '0' AND sessionUUID = sessions.UUID ) WHERE UUID = ?"},
    };
    int copies = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        c.reach();
        // The file as a crash at this moment leaves it.
        const QString copy = folder.filePath(QString("crashed-%1.sqlite").arg(++copies));
        // The copy captures the file at this point; the original is then completed normally so
        // that the fixture is left clean.
        ASSERT_TRUE(QFile::copy(tracker->file, copy));
        // While still asleep the session is current; otherwise it is the last one queued.
        const QString uuid = tracker->trackingIsActive ? tracker->currentSession->UUID
                                                       : tracker->recordsToProcess().back()->UUID;
        if (tracker->trackingIsActive) {
            post(platform::kDidWakeNotification);
            clock.advance(10);
        }
        complete();
        {
            // An older analysis cut short had stored a stretch already.
            nocturoDatabase crashed;
            crashed.setDatabaseFile(copy);
            crashed.Connect();
            // The stretch added here must not be stored a second time when the relaunched tracker
            // completes the sleep.
            testsupport::HistoryFixture(crashed).addDarkWake(uuid, fw::Date(), fw::Date(), "EC.LidOpen", 3, 4);
            if (c.olderVersion)
                crashed.ExecuteSQL(c.olderVersion, QString::fromUtf8(kNight), uuid);
        }

        auto relaunched = sleepTracker::create();
        relaunched->file = copy;
        // Connecting the relaunched tracker finds the unfinished sleep in the copy and completes
        // it.
        relaunched->connect();
        ASSERT_TRUE(relaunched->isConnected);
        nocturoDatabase& history = *relaunched->database();
        fw::RowSet start = history.SelectSQL("SELECT startTotalSeconds FROM events WHERE type = 2 AND value = '0' AND "
                                             "sessionUUID = ?", uuid);
        fw::RowSet session = history.SelectSQL("SELECT * FROM sessions WHERE UUID = ?", uuid);
        EXPECT_NEAR(double(session.Column("endTotalSeconds").IntegerValue() - start.ColumnAt(0).IntegerValue()),
                    double(c.endSinceStart), 2);
        EXPECT_TRUE(session.Column("log").StringValue().contains("Entering Sleep state due to 'Clamshell Sleep'"));
        fw::RowSet sleep = history.SelectSQL("SELECT * FROM sleepSessions WHERE UUID = ?", uuid);
        EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 3);
        EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep");
        EXPECT_TRUE(sleep.Column("settings").StringValue().contains("Completed At Launch"));
        // Three stretches exactly: the one already in the copy was not repeated.
        EXPECT_EQ(history.SelectSQL("SELECT count(*) FROM events JOIN sessions ON sessions.UUID = events.sessionUUID "
                                    "WHERE events.type = 5 AND sessions.log LIKE ?", uuid + "%")
                      .ColumnAt(0)
                      .IntegerValue(),
                  3)
            << "each stretch once";
        EXPECT_EQ(history.SelectSQL("SELECT count(*) FROM sleepSessions WHERE darkWakeCount IS NULL")
                      .ColumnAt(0)
                      .IntegerValue(),
                  0);
        EXPECT_EQ(history.SelectSQL("PRAGMA integrity_check").ColumnAt(0).StringValue(), "ok");
    }
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(SessionPreferences, ReadingTheLogAtWakeIsOffWithoutAKey)
{
    fw::UserDefaults& defaults = fw::UserDefaults::standardUserDefaults();
    sessionTracker::setCollectLogOnWake(true);
    EXPECT_TRUE(sessionTracker::collectLogOnWake());
    EXPECT_EQ(defaults.objectForKey("sessionTracker.collectLogOnWake"), QVariant(true));
    sessionTracker::setCollectLogOnWake(false);
    EXPECT_FALSE(sessionTracker::collectLogOnWake());
    // Since false removes the key, a missing key reads as off.
    EXPECT_FALSE(defaults.objectForKey("sessionTracker.collectLogOnWake").isValid()) << "writing false removes the key";
}
