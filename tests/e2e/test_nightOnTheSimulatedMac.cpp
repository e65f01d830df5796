#include "bridge/Foundation.h"
#include "bridge/nsUserNotifications.h"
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
#include <QProcess>

#include <gtest/gtest.h>

using trackertest::waitFor;

TEST(NightOnTheSimulatedMac, NocturoSimsNightBecomesTheHistory)
{
    simtest::SimHome home;
    QString error;
    const std::unique_ptr<platform::SimulatedMacInstallation> installation =
        platform::SimulatedMacInstallation::install(&error);
    ASSERT_TRUE(installation) << error.toStdString();
    KIV::mfolderMacOS = QFileInfo(QStringLiteral(NOCTURO_STAGE_DIR "/bin"));
    auto* banners = new ns::RecordingUserNotificationPresenter;
    ns::UserNotificationCenter::defaultUserNotificationCenter()->setPresenter(
        std::unique_ptr<ns::UserNotificationPresenter>(banners));
    QStringList dialogs;
    const KIV::DialogRunner previousRunner = KIV::setDialogRunner([&](const fw::DialogRequest& request) {
        dialogs << request.message + ": " + request.explanation;
        return fw::DialogAnswer{};
    });
    trackingApplication application;
    trackingApplication::install(&application);

    std::shared_ptr<sleepTracker> tracker = sleepTracker::create();
    tracker->file = home.path() + "/sleepHistory.sqlite";
    tracker->connect();
    ASSERT_TRUE(tracker->isConnected);

    QProcess sim;
    sim.setProcessChannelMode(QProcess::MergedChannels);
    sim.start(simtest::nocturoSim(), {"sleep", "--for", "8h", "--dark-wake", "1h,40s,EC.LidOpen", "--dark-wake",
                                      "3h,700s,RTC/Maintenance", "--wake-reason", "EC.LidOpen"});
    ASSERT_TRUE(waitFor([&] { return sim.state() == QProcess::NotRunning; }, 60000));
    ASSERT_EQ(sim.exitCode(), 0) << sim.readAll().toStdString();
    // The sleep is completed three seconds after the wake, then analysed.
    ASSERT_TRUE(waitFor([&] { return tracker->recordsToProcess().empty() && !tracker->trackingIsActive; }, 30000));
    EXPECT_TRUE(dialogs.isEmpty()) << dialogs.join('\n').toStdString();
    nocturoDatabase& history = *tracker->database();

    fw::RowSet start = history.SelectSQL("SELECT * FROM events WHERE type = 2 AND value = '0'");
    ASSERT_EQ(start.RowCount(), 1);
    const QString uuid = start.Column("sessionUUID").StringValue();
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
    EXPECT_NEAR(sleep.Column("darkWakeTotalTime").DoubleValue(), 1 + 40 + 700, 2);
    EXPECT_EQ(sleep.Column("sleepReason").StringValue(), "Clamshell Sleep");
    EXPECT_GT(sleep.Column("mAhBefore").IntegerValue(), 0);
    EXPECT_GT(sleep.Column("mAhAfter").IntegerValue(), 0);

    fw::RowSet darkWakes = history.SelectSQL(
        "SELECT events.value, sessions.log, sessions.endTotalSeconds - events.startTotalSeconds AS length "
        "FROM events JOIN sessions ON events.sessionUUID = sessions.UUID WHERE events.type = 5 "
        "ORDER BY events.startTotalSeconds");
    QStringList reasons;
    QList<qint64> lengths;
    for (fw::RowSet& row : darkWakes) {
        reasons << row.Column("value").StringValue();
        lengths << row.Column("length").IntegerValue();
        EXPECT_TRUE(row.Column("log").StringValue().startsWith(uuid + "\t"));
    }
    EXPECT_EQ(reasons, QStringList({"Preparing to Sleep", "EC.LidOpen", "RTC/Maintenance"}))
        << reasons.join(", ").toStdString();
    ASSERT_EQ(lengths.size(), 3);
    EXPECT_EQ(lengths.at(1), 40);
    EXPECT_EQ(lengths.at(2), 700);

    // The 700-second dark wake is long insomnia.
    QStringList texts;
    for (const auto& banner : banners->presented())
        texts << banner->informativeText;
    EXPECT_TRUE(texts.contains("Your Mac experienced Long insomnia during its last sleep")) << texts.join('\n').toStdString();
    EXPECT_GE(application.badSleeps(), 1);

    tracker.reset();
    trackingApplication::install(nullptr);
    KIV::setDialogRunner(previousRunner);
    KIV::resetFoldersForTesting();
}
