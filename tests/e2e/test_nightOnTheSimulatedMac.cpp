/*
 * Runs a sleep tracker inside the test process against a simulated Mac in a temporary home, drives
 * it by running the sim tool as a child process, then reads the history database to check what was
 * stored. The fixture installs the simulated Mac and points the program folder at the staged
 * build. It records banners through a presenter of its own and dialogs through a runner that
 * answers by default. It then installs the tracking application before creating and connecting the
 * tracker. Each test runs sim() to its end, waits for settled(), and only then queries the tables.
 * The destructor releases the tracker first, then removes the application and restores the dialog
 * runner and folders.
 */
#include "bridge/Foundation.h"
#include "bridge/messaging/nsUserNotifications.h"
#include "bridge/nsVariant.h"
#include "kit/KIVFolders.h"
#include "platform/InstallSimulatedMac.h"
#include "platform/SimTestSupport.h"
#include "tracking/sessionTracker.h"
#include "tracking/sleepTracker.h"
#include "tracking/trackingApplication.h"
#include "kit/KIVDialogs.h"
#include "tests/tracking/trackerTestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

using trackertest::waitFor;

namespace {

// A tracker of the program's own, in-process, on a simulated Mac in a temporary home; the
// stand-in tools and nocturo-sim run as real children.
class NightsOnTheSimulatedMac : public ::testing::Test {
protected:
    NightsOnTheSimulatedMac()
    {
        QString error;
        // EXPECT rather than ASSERT, because fatal assertions cannot be used in a constructor. A
        // failed install then shows up in the later checks.
        installation = platform::SimulatedMacInstallation::install(&error);
        EXPECT_TRUE(installation) << error.toStdString();
        KIV::mfolderMacOS = QFileInfo(QStringLiteral(NOCTURO_STAGE_DIR "/bin"));
        // The center receives ownership through the unique_ptr. banners stays a non-owning
        // pointer, used only to read what was presented.
        banners = new ns::RecordingUserNotificationPresenter;
        ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(
            std::unique_ptr<ns::UserNotificationPresenter>(banners));
        // Each dialog is recorded as 'message: explanation' and answered with a default answer, so
        // no test ever blocks on one. The previous runner is kept so it can be restored.
        previousRunner = KIV::setDialogRunner([this](const fw::DialogRequest& request) {
            dialogs << request.message + ": " + request.explanation;
            return fw::DialogAnswer{};
        });
        trackingApplication::install(&application);

        tracker = sleepTracker::create();
        // The history lives in the test's temporary home, so each test starts from an empty file.
        tracker->file = home.path() + "/sleepHistory.sqlite";
        tracker->connect();
    }

    ~NightsOnTheSimulatedMac() override
    {
        // The tracker is reset before the application is uninstalled and the runner restored, the
        // reverse of the setup order.
        tracker.reset();
        trackingApplication::install(nullptr);
        KIV::setDialogRunner(previousRunner);
        KIV::resetFoldersForTesting();
    }

    // Runs nocturo-sim to its end; the event loop turns meanwhile, so the tracker hears
    // the Mac.
    void sim(const QStringList& arguments)
    {
        QProcess sim;
        sim.setProcessChannelMode(QProcess::MergedChannels);
        sim.start(simtest::nocturoSim(), arguments);
        // Allows up to two minutes. On a non-zero exit the sim's merged output is printed.
        ASSERT_TRUE(waitFor([&] { return sim.state() == QProcess::NotRunning; }, 120000));
        ASSERT_EQ(sim.exitCode(), 0) << sim.readAll().toStdString();
    }

    // Every sleep has been completed and analysed.
    bool settled() const { return tracker->recordsToProcess().empty() && !tracker->trackingIsActive; }

    simtest::SimHome home;
    std::unique_ptr<platform::SimulatedMacInstallation> installation;
    ns::RecordingUserNotificationPresenter* banners = nullptr;
    QStringList dialogs;
    KIV::DialogRunner previousRunner;
    trackingApplication application;
    std::shared_ptr<sleepTracker> tracker;
};

}

TEST_F(NightsOnTheSimulatedMac, NocturoSimsNightBecomesTheHistory)
{
    ASSERT_TRUE(tracker->isConnected);

    // A night of 8 h with dark wakes at 1 h for 40 s and at 3 h for 700 s, ended by opening the
    // lid.
    sim({"sleep", "--for", "8h", "--dark-wake", "1h,40s,EC.LidOpen", "--dark-wake", "3h,700s,RTC/Maintenance",
         "--wake-reason", "EC.LidOpen"});
    // The sleep is completed three seconds after the wake, then analysed.
    ASSERT_TRUE(waitFor([&] { return settled(); }, 30000));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
    nocturoDatabase& history = *tracker->database();

    fw::RowSet start = history.SelectSQL("SELECT * FROM events WHERE type = 2 AND value = '0'");
    // This single night must give exactly one start row, and the matching value '1' row carries no
    // session UUID.
    ASSERT_EQ(start.RowCount(), 1);
    const QString uuid = start.Column("sessionUUID").StringValue();
    // 36 characters is the length of a UUID in its usual hyphenated text form.
    EXPECT_EQ(uuid.size(), 36);
    EXPECT_EQ(start.Column("options").IntegerValue(), 4) << "tracked by the collated start, woken by the user";
    fw::RowSet wake = history.SelectSQL("SELECT * FROM events WHERE type = 2 AND value = '1'");
    ASSERT_EQ(wake.RowCount(), 1);
    EXPECT_TRUE(wake.Column("sessionUUID").IsNull());

    fw::RowSet session = history.SelectSQL("SELECT * FROM sessions WHERE UUID = ?", uuid);
    ASSERT_EQ(session.RowCount(), 1);
    const QString log = session.Column("log").StringValue();
    EXPECT_TRUE(log.contains("Entering Sleep state due to 'Clamshell Sleep'")) << log.toStdString();
    EXPECT_TRUE(log.contains("DarkWake from"));
    EXPECT_TRUE(log.contains("Wake from Deep Idle [CDNVA] : due to EC.LidOpen"));
    // The session's length is its end total minus its start total, and must lie within a minute of
    // 8 h = 28800 s.
    EXPECT_NEAR(double(session.Column("endTotalSeconds").IntegerValue() - start.Column("startTotalSeconds").IntegerValue()),
                8 * 3600, 60);
    EXPECT_EQ(session.Column("batteryBefore").DoubleValue(), 87);
    EXPECT_FALSE(session.Column("batteryAfter").IsNull());
    EXPECT_EQ(session.Column("powerSourceBefore").StringValue(), "AC Power");

    fw::RowSet sleep = history.SelectSQL("SELECT * FROM sleepSessions WHERE UUID = ?", uuid);
    ASSERT_EQ(sleep.RowCount(), 1);
    const QString settingsText = sleep.Column("settings").StringValue();
    ASSERT_TRUE(settingsText.startsWith("<?xml")) << settingsText.toStdString();
    ns::Ref<ns::Error> parseError;
    // The settings column is an XML property list. It is parsed into a QVariantMap so that keys
    // can be checked by name.
    const QVariantMap settings =
        ns::variantFromObject(Foundation::NSDictionary_withString(settingsText, false, 0, parseError).get()).toMap();
    for (const char* key : {"pmsettings", "dnd_prefs", "heySiriEnabled", "WKGTEnabled", "trackingInitBy", "nocturo",
                            "IOPMUserTriggeredFullWake", "diagnosticInfo"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(settings.contains(key));
    }
    EXPECT_EQ(settings.value("trackingInitBy").toString(), "NSWorkspaceWillSleepNotification");
    EXPECT_TRUE(sleep.Column("assertions").StringValue().contains("Listed by owning process:"));
    EXPECT_EQ(sleep.Column("wakeReason").StringValue(), "EC.LidOpen");
    EXPECT_FALSE(sleep.Column("wakeReasonDiscovered").StringValue().isEmpty());
    EXPECT_EQ(sleep.Column("darkWakeCount").IntegerValue(), 3) << "the preparation and two dark wakes";
    // The expected 741 s counts 1 s for the preparation beside the 40 s and 700 s wakes, with 2 s
    // of slack.
    EXPECT_NEAR(sleep.Column("darkWakeTotalTime").DoubleValue(), 1 + 40 + 700, 2);
    EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep");
    EXPECT_GT(sleep.Column("mAhBefore").IntegerValue(), 0);
    EXPECT_GT(sleep.Column("mAhAfter").IntegerValue(), 0);

    // Every stretch in the history, in time order. Each row's length is its session's end minus
    // its event's start.
    fw::RowSet darkWakes = history.SelectSQL(
        "SELECT events.value, sessions.log, sessions.endTotalSeconds - events.startTotalSeconds AS length "
        "FROM events JOIN sessions ON events.sessionUUID = sessions.UUID WHERE events.type = 5 "
        "ORDER BY events.startTotalSeconds");
    QStringList reasons;
    QList<qint64> lengths;
    for (fw::RowSet& row : darkWakes) {
        reasons << row.Column("value").StringValue();
        lengths << row.Column("length").IntegerValue();
        // A stretch's log begins with the night's UUID and a tab; that prefix is what ties the
        // stretch to its night.
        EXPECT_TRUE(row.Column("log").StringValue().startsWith(uuid + "\t"));
    }
    EXPECT_EQ(reasons, QStringList({"Preparing to Sleep", "EC.LidOpen", "RTC/Maintenance"}))
        << reasons.join(", ").toStdString();
    // The preparation's length is not checked; only the two simulated wakes have exact lengths.
    ASSERT_EQ(lengths.size(), 3);
    EXPECT_EQ(lengths.at(1), 40);
    EXPECT_EQ(lengths.at(2), 700);

    // The 700-second dark wake is long insomnia.
    QStringList texts;
    // banners holds everything the notification center presented since the fixture was built.
    for (const auto& banner : banners->presented())
        texts << banner->informativeText;
    EXPECT_TRUE(texts.contains("Your Mac experienced Long insomnia during its last sleep")) << texts.join('\n').toStdString();
    EXPECT_GE(application.badSleeps(), 1);

}

TEST_F(NightsOnTheSimulatedMac, NightsBackToBackEachKeepTheirOwnReasonAndDarkWakes)
{
    struct Night {
        QString sleepReason;
        QStringList arguments;
        int darkWakes;
    };
    // This builds 32 dark wakes of 20 s, 110 s apart from 100 s. Even ones are rtc/Maintenance and
    // odd ones wifibt wlan. The last starts at 100 + 110 × 31 = 3510 s, inside the 1 h = 3600 s
    // night.
    QStringList restless;
    for (int wake = 0; wake < 32; ++wake)
        restless << "--dark-wake" << QString("%1s,20s,%2").arg(100 + 110 * wake).arg(wake % 2 ? "wifibt wlan" : "rtc/Maintenance");
    // Each darkWakes value is the night's own --dark-wake count; the history is expected to add
    // one for the preparation.
    const std::vector<Night> nights = {
        {"Idle Sleep", {"--for", "7h", "--dark-wake", "1h,30s,rtc/Maintenance"}, 1},
        {"Clamshell Sleep", {"--for", "6h", "--dark-wake", "1h,30s,EC.LidOpen", "--dark-wake", "2h,40s,EC.LidOpen"}, 2},
        {"Low Power Sleep", QStringList{"--for", "1h"} + restless, 32},
        {"Software Sleep", {"--for", "5h", "--dark-wake", "3h,20s,rtc/Maintenance"}, 1},
        {"Idle Sleep", {"--for", "8h"}, 0},
        {"Clamshell Sleep", {"--for", "30m", "--dark-wake", "10m,30s,rtc/Maintenance"}, 1},
    };
    // No pause between the nights: each begins right after the last one's wake, while
    // the sleeps before it are still being completed and analysed.
    QJsonArray steps;
    // Each night becomes one sleep step with its reason. The steps are written as a JSON scenario
    // that play runs in order.
    for (const Night& night : nights)
        steps.append(QJsonArray::fromStringList(QStringList{"sleep", "--sleep-reason", night.sleepReason} + night.arguments));
    QFile scenario(home.path() + "/back-to-back.json");
    ASSERT_TRUE(scenario.open(QIODevice::WriteOnly));
    scenario.write(QJsonDocument(QJsonObject{{"description", "Nights back to back"}, {"steps", steps}}).toJson());
    scenario.close();
    sim({"play", "--pause", "0", scenario.fileName()});
    // Twice the single-night wait, since six nights are completed and analysed here.
    ASSERT_TRUE(waitFor([&] { return settled(); }, 60000));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();

    nocturoDatabase& history = *tracker->database();
    fw::RowSet starts = history.SelectSQL(
        "SELECT events.sessionUUID, events.startTotalSeconds, sessions.endTotalSeconds, sleepSessions.sleepReason, "
        "sleepSessions.darkWakeCount FROM events JOIN sessions ON sessions.UUID = events.sessionUUID JOIN "
        "sleepSessions ON sleepSessions.UUID = events.sessionUUID WHERE events.type = 2 AND events.value = '0' "
        "ORDER BY events.rowid");
    // Starts come back in rowid order, the order the nights began, so they pair with the nights by
    // position.
    ASSERT_EQ(starts.RowCount(), qint64(nights.size()));
    for (const Night& night : nights) {
        const QString uuid = starts.Column("sessionUUID").StringValue();
        SCOPED_TRACE(night.arguments.join(' ').left(60).toStdString());
        EXPECT_EQ(starts.Column("sleepReason").StringValue(), night.sleepReason);
        EXPECT_EQ(starts.Column("darkWakeCount").IntegerValue(), night.darkWakes + 1) << "with the preparation";
        // The night's own stretches, and each lies inside the night (the preparation
        // begins with the session, a moment before its start row is written).
        fw::RowSet stretches = history.SelectSQL(
            "SELECT count(*), min(events.startTotalSeconds), max(sessions.endTotalSeconds) FROM events JOIN sessions "
            "ON sessions.UUID = events.sessionUUID WHERE events.type = 5 AND sessions.log LIKE ?",
            uuid + "\t%");
        EXPECT_EQ(stretches.ColumnAt(0).IntegerValue(), night.darkWakes + 1);
        EXPECT_GE(stretches.ColumnAt(1).IntegerValue(), starts.Column("startTotalSeconds").IntegerValue() - 1);
        // A stretch from the next night, recorded under this one, would end after this night's end
        // and fail here or in the count.
        EXPECT_LE(stretches.ColumnAt(2).IntegerValue(), starts.Column("endTotalSeconds").IntegerValue());
        // Moves to the next start row, in step with the loop over nights.
        starts.MoveNext();
    }
    EXPECT_EQ(history.SelectSQL("PRAGMA integrity_check").ColumnAt(0).StringValue(), "ok");
}
