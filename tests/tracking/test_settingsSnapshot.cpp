/*
 * Tests settingsSnapshot::currentSettingsAsNSDictionary, which collects power-management settings,
 * registry values, scheduled power events, Do Not Disturb and voice-trigger preferences and
 * location services into one dictionary. For its lifetime the fixture points the
 * system-preferences service at an in-memory store, while a temporary home and a FakeMac supply
 * everything else; take() converts each snapshot into a QVariantMap. The tests check values the
 * Mac reports, keys left out when the Mac lacks them, the helper-dependent power nap flag by
 * system version, and the number derived from the voice-trigger preferences.
 */
#include "tracking/settingsSnapshot.h"

#include "trackingTestSupport.h"

#include "bridge/nsVariant.h"
#include "kit/KIVFolders.h"
#include "platform/FakeMac.h"
#include "platform/SystemInfo.h"
#include "platform/SystemPreferences.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A property list in XML text, stored as a string value in the notification-center suite; the
// snapshot parses it into nested maps, which the first test reads as userPref, then enabled.
const char kDnd[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                    "<plist version=\"1.0\"><dict><key>userPref</key><dict><key>enabled</key><true/></dict></dict>"
                    "</plist>\n";

class SettingsSnapshotTest : public ::testing::Test {
protected:
    // The override must be in place before any snapshot is taken; the destructor sets it back to
    // nullptr so later tests read the real preferences.
    SettingsSnapshotTest() { platform::setSystemPreferencesOverride(&preferences); }
    ~SettingsSnapshotTest() override { platform::setSystemPreferencesOverride(nullptr); }

    // The dictionary is converted within a single expression, so the reference returned by
    // currentSettingsAsNSDictionary is still held while variantFromObject reads it.
    QVariantMap take() const
    {
        return ns::variantFromObject(settingsSnapshot::currentSettingsAsNSDictionary().get()).toMap();
    }

    // Declared first, so it is built before and destroyed after the FakeMac, whose file system
    // lies under home.path() + "/sim/fs", as the power nap test shows.
    testsupport::TempHome home;
    platform::FakeMac mac;
    platform::MemorySystemPreferences preferences;
};

}

TEST_F(SettingsSnapshotTest, RecordsWhatTheMacReports)
{
    preferences.suites = {{"com.apple.ncprefs", QVariantMap{{"dnd_prefs", QString::fromLatin1(kDnd)}}},
                          {"com.apple.Siri", QVariantMap{{"VoiceTriggerUserEnabled", true}}}};
    preferences.locationServices = true;
    // The registry value set here must reappear unchanged in the snapshot under
    // "DarkWakeServices".
    mac.state().setValue({"registry", "IOPMrootDomain", "DarkWakeServices"}, QJsonObject{{"Standby", 1}});
    mac.state().setValue({"scheduledPowerEvents"},
                         QJsonArray{QJsonObject{{"eventtype", "wake"}, {"scheduledby", "com.apple.alarm"}}});

    const QVariantMap snapshot = take();
    // No test sets this timer, so the 10 comes from the FakeMac's own settings for the power
    // source it is on.
    EXPECT_EQ(snapshot.value("pmsettings").toMap().value("Display Sleep Timer").toLongLong(), 10)
        << "the adapter's settings are in force";
    EXPECT_TRUE(snapshot.value("dnd_prefs").toMap().value("userPref").toMap().value("enabled").toBool());
    EXPECT_EQ(snapshot.value("DarkWakeServices").toMap().value("Standby").toLongLong(), 1);
    // Presence is checked separately, because toBool() on a missing key also gives false.
    ASSERT_TRUE(snapshot.contains("AppleClamshellState"));
    EXPECT_FALSE(snapshot.value("AppleClamshellState").toBool());
    EXPECT_EQ(snapshot.value("IOPMScheduledPowerEvents").toList().size(), 1);
    // Only scheduled events were set, so the repeating-events key must be missing altogether
    // rather than present and empty.
    EXPECT_FALSE(snapshot.contains("IOPMRepeatingPowerEvents")) << "never an empty collection";
    EXPECT_EQ(snapshot.value("locationServicesEnabled"), QVariant(true));
    // The voice trigger alone, with no lock-screen key, maps to 1, as the table in the last test
    // shows.
    EXPECT_EQ(snapshot.value("heySiriEnabled").toLongLong(), 1);
}

TEST_F(SettingsSnapshotTest, LeavesOutWhatTheMacDoesNotHave)
{
    // A value that does not parse as a property list must drop the Do Not Disturb key instead of
    // storing the raw text.
    preferences.suites = {{"com.apple.ncprefs", QVariantMap{{"dnd_prefs", "not a property list"}}}};
    mac.state().remove({"registry", "IOPMrootDomain", "AppleClamshellState"});
    trackingtest::LogLines log;

    const QVariantMap snapshot = take();
    for (const char* key : {"dnd_prefs", "DarkWakeServices", "AppleClamshellState", "IOPMScheduledPowerEvents",
                            "IOPMRepeatingPowerEvents", "locationServicesEnabled"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(snapshot.contains(key));
    }
    // Without the voice-trigger suite the key is still present, as a qint64 0, and the failure
    // shows up only as a log line.
    EXPECT_EQ(snapshot.value("heySiriEnabled"), QVariant(qint64(0)));
    EXPECT_TRUE(log.lines().contains("sessionTracker.currentSettingsAsNSDictionary failed to get Siri settings."));
}

TEST_F(SettingsSnapshotTest, ThePowerNapFlagFromMacOS14On)
{
    QTemporaryDir bin;
    // The flag file is written into the fake Mac's file system under the temporary home, where the
    // snapshot's helper reads it.
    const QString flagFile = home.path() + "/sim/fs/Library/Preferences/FeatureFlags/Domain/powerd.plist";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(flagFile).path()));
    QFile flag(flagFile);
    ASSERT_TRUE(flag.open(QIODevice::WriteOnly));
    flag.write("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>SmartPowerNap</key><dict>"
               "<key>Enabled</key><true/></dict></dict></plist>");
    flag.close();
    // The helper folder points at an empty temporary directory, so each case controls alone
    // whether a Wakegate helper is there.
    KIV::mfolderMacOS = QFileInfo(bin.path());

    struct Case {
        const char* version;
        bool withTool;
        QVariant expected;
    };
    // Below 14 the key is absent (an invalid QVariant); from 14 on, a missing helper gives an
    // error string and a present helper gives the flag as the string "true".
    const Case cases[] = {
        {"13.6", true, QVariant()},
        {"14.5", false, QVariant(QString("Error: Helper is missing"))},
        {"15.1", true, QVariant(QString("true"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        // The link from an earlier case is removed first, so a case without the helper really has
        // none.
        QFile::remove(bin.filePath("Wakegate"));
        if (c.withTool)
            ASSERT_TRUE(QFile::link(WAKEGATE_PATH, bin.filePath("Wakegate")));
        // The real system information is copied and only the product version is replaced, so
        // everything else the snapshot reads stays consistent.
        platform::SystemInfo info = platform::systemInfo();
        info.productVersion = c.version;
        platform::setSystemInfoOverride(info);
        EXPECT_EQ(take().value("WKGTEnabled"), c.expected);
    }
    // Both overrides are undone so that later tests see the real version and the default folders.
    platform::setSystemInfoOverride(std::nullopt);
    KIV::resetFoldersForTesting();
}

TEST(SettingsSnapshot, HeySiriFromTheSirisPreferences)
{
    struct Case {
        QVariantMap siri;
        qint64 expected;
    };
    // 0 when the voice trigger is off or missing; 1 when it is on and the lock screen is on or
    // unset; 2 only when the lock screen is explicitly off. The last case shows that the string
    // "YES" counts as true and the number 0 as false.
    const Case cases[] = {
        {{}, 0},
        {{{"VoiceTriggerUserEnabled", false}, {"LockscreenEnabled", false}}, 0},
        {{{"VoiceTriggerUserEnabled", true}}, 1},
        {{{"VoiceTriggerUserEnabled", true}, {"LockscreenEnabled", true}}, 1},
        {{{"VoiceTriggerUserEnabled", true}, {"LockscreenEnabled", false}}, 2},
        {{{"VoiceTriggerUserEnabled", "YES"}, {"LockscreenEnabled", 0}}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(settingsSnapshot::heySiriEnabled(c.siri), c.expected);
    }
}
