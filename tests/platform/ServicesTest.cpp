/*
 * Tests the service accessors — clock, registry, powerSources, powerPreferences, assertions,
 * powerServer and systemInfo — against whichever Mac is in force. A living FakeMac answers while
 * it exists, with the innermost one taking over. Otherwise the shared SimulatedMac of the state
 * folder answers. The tests check the keys and value types callers rely on, the desktop case with
 * no battery, how the background task wake interval is swapped, the system info override, and that
 * a SimulatedMac rereads a state file written elsewhere.
 */
#include "platform/FakeMac.h"
#include "platform/Services.h"
#include "platform/SimulatedMac.h"
#include "platform/SystemInfo.h"

#include "SimTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(Services, FakeMacServesItsStateWhileItLives)
{
    simtest::SimHome home;
    const QDateTime start(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC);
    {
        FakeMac mac(start);
        EXPECT_EQ(&platform::clock(), static_cast<Clock*>(&mac));
        EXPECT_EQ(platform::clock().nowUtcMilliseconds(), start.toMSecsSinceEpoch());
        // Advancing the fake moves the clock the accessor returns by exactly 8 hours.
        mac.advance(8 * 3600 * 1000LL);
        EXPECT_EQ(platform::clock().nowUtcMilliseconds(), start.addSecs(8 * 3600).toMSecsSinceEpoch());

        mac.state().setValue({"registry", "IOPMrootDomain", "Wake Reason"}, "EC.LidOpen");
        EXPECT_EQ(registry().copyProperties("IOPMrootDomain")->value("Wake Reason").toString(), "EC.LidOpen");
        {
            FakeMac inner;
            EXPECT_EQ(&registry(), static_cast<Registry*>(&inner));
        }
        EXPECT_EQ(&registry(), static_cast<Registry*>(&mac));
    }
    // Without a fake, the simulated Mac of the state folder answers.
    EXPECT_EQ(&platform::clock(), static_cast<Clock*>(&SimulatedMac::shared()));
    EXPECT_EQ(SimulatedMac::shared().root(), home.root());
}

TEST(Services, AnswersWithTheMacsKeysAndTypes)
{
    FakeMac mac;
    const std::optional<QVariantMap> battery = registry().copyProperties("AppleSmartBattery");
    ASSERT_TRUE(battery);
    // Value types follow the Mac's: counts are 64-bit integers, flags are bools and start times
    // are QDateTime. An unknown service yields no value rather than an empty map.
    EXPECT_EQ(battery->value("DesignCapacity").typeId(), QMetaType::LongLong);
    EXPECT_EQ(registry().copyProperties("IOPMrootDomain")->value("IOPMUserTriggeredFullWake").typeId(),
              QMetaType::Bool);
    EXPECT_FALSE(registry().copyProperties("IOPMNoSuchService"));

    const std::optional<QVariantList> sources = powerSources().copyPowerSources();
    ASSERT_TRUE(sources && sources->size() == 1);
    EXPECT_EQ(sources->first().toMap().value("Power Source State").toString(), "AC Power");
    EXPECT_TRUE(sources->first().toMap().contains("Optimized Battery Charging Engaged"));

    EXPECT_EQ(powerPreferences().copyCurrentSettings()->value("Display Sleep Timer").toInt(), 10);
    // Switching the providing source also switches the current settings, here Display Sleep Timer
    // from 10 to 2.
    mac.state().setPowerSourceState("Battery Power");
    EXPECT_EQ(powerSources().providingPowerSourceType(), "Battery Power");
    EXPECT_EQ(powerPreferences().copyCurrentSettings()->value("Display Sleep Timer").toInt(), 2);
    EXPECT_TRUE(powerPreferences().copyScheduledPowerEvents().isEmpty());

    const std::optional<QMap<qint64, QVariantList>> held = assertions().copyAssertionsByProcess();
    ASSERT_TRUE(held);
    const QVariantMap audio = held->value(405).value(0).toMap();
    EXPECT_EQ(audio.value("Process Name").toString(), "coreaudiod");
    EXPECT_EQ(audio.value("AssertionOnBehalfOfPID").toInt(), 600);
    EXPECT_EQ(audio.value("AssertStartWhen").typeId(), QMetaType::QDateTime);
}

// Without a battery, the source list still exists but is empty, and the providing type falls back
// to AC Power. Removing powerSources from the state entirely makes the list unavailable (nullopt),
// which callers can tell apart from empty.
TEST(Services, ADesktopHasNoBatteryServices)
{
    FakeMac mac;
    mac.state().removeBattery();
    EXPECT_FALSE(registry().copyProperties("AppleSmartBattery"));
    EXPECT_TRUE(powerSources().copyPowerSources()->isEmpty());
    EXPECT_EQ(powerSources().providingPowerSourceType(), "AC Power");
    EXPECT_FALSE(powerPreferences().copyPMPreferences()->contains("Battery Power"));
    EXPECT_FALSE(systemInfo().hasBattery);
    mac.state().remove({"powerSources"});
    EXPECT_FALSE(powerSources().copyPowerSources());
}

TEST(Services, BackgroundTaskWakeIntervalHandsBackThePreviousOne)
{
    FakeMac mac;
    // Each call returns the interval it replaced: first 0, then 0x7FFFFFFF when 0 is put back.
    // With the server marked unreachable, reached is false.
    const PowerServer::Result first = powerServer().setBackgroundTaskWakeInterval(0x7FFFFFFF);
    EXPECT_TRUE(first.reached);
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(first.previousInterval, 0u);
    EXPECT_EQ(powerServer().setBackgroundTaskWakeInterval(first.previousInterval).previousInterval, 0x7FFFFFFFu);

    mac.state().setValue({"powerServer", "reachable"}, false);
    EXPECT_FALSE(powerServer().setBackgroundTaskWakeInterval(5).reached);
}

TEST(Services, SystemInfoComesFromTheStateUnlessOverridden)
{
    FakeMac mac;
    mac.state().setValue({"system", "productVersion"}, "13.6.1");
    mac.state().setValue({"system", "architecture"}, "x86_64");
    EXPECT_EQ(systemInfo().productVersion, "13.6.1");
    EXPECT_EQ(systemInfo().architecture, "x86_64");
    EXPECT_EQ(systemInfo().serialNumber, "C02SIMULATED");
    EXPECT_TRUE(systemInfo().hasBattery);

    // While set, the override stands in for the whole system info. Clearing it with nullopt goes
    // back to the values in the state.
    SystemInfo override;
    override.productVersion = "10.15.7";
    setSystemInfoOverride(override);
    EXPECT_EQ(systemInfo().productVersion, "10.15.7");
    setSystemInfoOverride(std::nullopt);
    EXPECT_EQ(systemInfo().productVersion, "13.6.1");
}

TEST(Services, SimulatedMacSeesWhatOtherProcessesWrite)
{
    simtest::SimHome home;
    SimulatedMac mac(home.root());
    QString error;
    ASSERT_TRUE(mac.open(&error)) << error.toStdString();
    const qint64 before = mac.nowUtcMilliseconds();

    // The change goes through MacState::update on disk, not through mac, so the reads below show
    // that mac rereads the file. The one-hour clock offset makes the clock move by at least
    // 3600000 ms.
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setClockOffsetMilliseconds(3600 * 1000LL);
        state.setBatteryPercent(12);
        return true;
    }, &error));
    EXPECT_EQ(mac.copyPowerSources()->first().toMap().value("Current Capacity").toInt(), 12);
    EXPECT_GE(mac.nowUtcMilliseconds() - before, 3600 * 1000LL);

    // A damaged file leaves the last good state in use.
    QFile file(home.root() + "/state.json");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Truncated JSON cannot be parsed, so the last good state keeps answering and lastError
    // reports why.
    file.write("{\"formatVersion\": 1, \"sys");
    file.close();
    EXPECT_EQ(mac.copyPowerSources()->first().toMap().value("Current Capacity").toInt(), 12);
    EXPECT_TRUE(mac.lastError().contains("not valid JSON"));
}
