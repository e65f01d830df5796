/*
 * Checks the power-management helpers against a simulated Mac. The copy functions must return a
 * fresh dictionary on each call, with a retain count of 1 held by the caller, and a Mac without a
 * battery gives no battery table. IOPMSetBTWakeInterval is exercised both on the simulated Mac and
 * against a scripted power server installed through platform::ServicesScope, covering its return
 * codes, when it writes the caller's old interval, and the log line it writes only when
 * KIV::useDetailedLogging is on.
 */
#include "tracking/assertions/powerManagement.h"

#include "support/LogLines.h"
#include "kit/KIVSystem.h"
#include "platform/FakeMac.h"

#include <gtest/gtest.h>

namespace {

// A power server that answers what the test tells it.
class ScriptedPowerServer : public platform::PowerServer {
public:
    // Counts calls and records the requested interval, then returns whatever Result the test
    // stored in answer.
    Result setBackgroundTaskWakeInterval(quint32 interval) override
    {
        ++calls;
        asked = interval;
        return answer;
    }
    Result answer;
    quint32 asked = 0;
    int calls = 0;
};

class PowerManagement : public ::testing::Test {
protected:
    // KIV::useDetailedLogging is process-wide, so it is reset after each test to keep later tests
    // from inheriting detailed logging.
    void TearDown() override { KIV::useDetailedLogging = false; }
    platform::FakeMac mac_;
};

// Gives an empty QString when the key is missing, so a missing entry and an entry with empty text
// look the same to the checks.
QString textOf(const ns::Dictionary& table, const char* key)
{
    const ns::Object* value = table.valueForKey(key);
    return value ? value->description() : QString();
}

TEST_F(PowerManagement, TablesComeNewForEveryCall)
{
    mac_.state().setValue({"registry", "IOPMrootDomain", "Wake Reason"}, "EC.LidOpen");
    auto root = powerManagement::IORegCopyPowerManagement();
    ASSERT_TRUE(root);
    EXPECT_EQ(textOf(*root, "Wake Reason"), "EC.LidOpen");
    EXPECT_FALSE(textOf(*root, "BootSessionUUID").isEmpty());
    // A retain count of 1 means the caller holds the only reference; the second call must return a
    // different object, not a shared cached one.
    EXPECT_EQ(root->retainCount(), 1);
    auto again = powerManagement::IORegCopyPowerManagement();
    EXPECT_NE(again.get(), root.get());

    auto battery = powerManagement::IORegCopyBatteryInformation();
    ASSERT_TRUE(battery);
    EXPECT_TRUE(battery->valueForKey("CurrentCapacity"));

    auto settings = powerManagement::copyCurrentSettings();
    ASSERT_TRUE(settings);
    EXPECT_TRUE(settings->valueForKey("PrioritizeNetworkReachabilityOverSleep"));
    EXPECT_EQ(settings->retainCount(), 1);
}

TEST_F(PowerManagement, DesktopMacHasNoBatteryTable)
{
    LogLines log;
    mac_.state().removeBattery();
    // No battery gives a null table without writing any log line, while the power-management table
    // is still available.
    EXPECT_FALSE(powerManagement::IORegCopyBatteryInformation());
    EXPECT_TRUE(powerManagement::IORegCopyPowerManagement());
    EXPECT_TRUE(log.lines().isEmpty());
}

TEST_F(PowerManagement, WakeIntervalOnTheSimulatedMac)
{
    LogLines log;
    std::uint32_t old = 7;
    // The simulated Mac starts with interval 0 and returns 0 on success. The second call restores
    // that 0 and gets back the 2147483647 set by the first call.
    EXPECT_EQ(powerManagement::IOPMSetBTWakeInterval(2147483647u, old), 0);
    EXPECT_EQ(old, 0u);
    std::uint32_t back = 7;
    EXPECT_EQ(powerManagement::IOPMSetBTWakeInterval(old, back), 0);
    EXPECT_EQ(back, 2147483647u);
    EXPECT_TRUE(log.lines().isEmpty());

    // Unreachable: the caller's value stays.
    mac_.state().setValue({"powerServer", "reachable"}, false);
    std::uint32_t kept = 42;
    // Both expected values are the same 32-bit pattern, written once as a hex cast and once as a
    // signed decimal. On failure the caller's old value, 42, is not touched.
    EXPECT_EQ(powerManagement::IOPMSetBTWakeInterval(5, kept), static_cast<std::int32_t>(0xDFFFC2D8));
    EXPECT_EQ(powerManagement::IOPMSetBTWakeInterval(5, kept), -536886568);
    EXPECT_EQ(kept, 42u);
}

TEST_F(PowerManagement, WakeIntervalResultsAndTheirLogLines)
{
    struct Case {
        const char* name;
        platform::PowerServer::Result answer;
        std::int32_t expected;
        std::uint32_t old;  // starts at 9
        const char* logLine;
    };
    // Judging by the outcomes, the three Result values act as reachability, error code and
    // previous interval. The old interval is written only on success (3600); both failures leave
    // the starting 9. The server error code is logged as its signed value, so 0xE00002C2 appears
    // as -536870206.
    const Case cases[] = {
        {"success", {true, 0, 3600}, 0, 3600, "powerManagement.IOPMSetBTWakeInterval from 3,600 to 2,147,483,647"},
        {"unreachable", {false, 0, 3600}, static_cast<std::int32_t>(0xDFFFC2D8), 9,
         "powerManagement.IOPMSetBTWakeInterval failed to get pm_server"},
        {"server error", {true, static_cast<int>(0xE00002C2), 3600}, static_cast<std::int32_t>(0xE00002C2), 9,
         "powerManagement.IOPMSetBTWakeInterval failed with error code: -536870206"},
    };
    // Each case runs twice: without detailed logging nothing is logged, and with it exactly the
    // case's one line is logged.
    for (bool detailed : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (detailed ? " detailed" : ""));
            ScriptedPowerServer server;
            server.answer = c.answer;
            platform::Services services;
            services.powerServer = &server;
            // The scope installs the scripted server for the rest of this loop iteration, so each
            // case talks to its own fresh server.
            platform::ServicesScope scope(services);
            KIV::useDetailedLogging = detailed;
            LogLines log;
            std::uint32_t old = 9;
            EXPECT_EQ(powerManagement::IOPMSetBTWakeInterval(2147483647u, old), c.expected);
            EXPECT_EQ(old, c.old);
            // The scripted server records the request in every case, the "unreachable" one
            // included, so its Result decides the failure rather than a skipped call.
            EXPECT_EQ(server.asked, 2147483647u);
            EXPECT_EQ(log.lines(), detailed ? QStringList{c.logLine} : QStringList{});
        }
    }
}

} // namespace
