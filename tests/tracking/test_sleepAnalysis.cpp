/*
 * Tests sleepAnalysis, which turns the facts of one sleep into a list of warnings, each holding a
 * message and whether it raises the bad-sleep count. The constants are message beginnings and are
 * compared with startsWith, so any text a warning adds after them does not matter. wakeRate's test
 * checks the dark-wake rate per hour. issuesFor's table checks the thresholds, the notification
 * bits that silence warnings (some only on one power source), and the order in which several
 * warnings appear. The last test checks the exact text that follows the insta-wake prefix.
 */
#include "tracking/sleepAnalysis.h"

#include <gtest/gtest.h>

namespace {

// The wake's time follows this prefix, as the last test checks.
const QString kInsta = "This Mac experienced Insta-wake at ";
const QString kRestless = "Your Mac experienced \"Restless Mac Syndrome\" during its last sleep";
const QString kExcessive = "Your Mac experienced excessive insomnia in its last sleep";
const QString kUnusual = "Your Mac experienced an unusual amount of insomnia in its last sleep";
const QString kBluetooth = "Your Mac experienced Bluetooth Ache, causing insomnia during its last sleep";
const QString kLong = "Your Mac experienced Long insomnia during its last sleep";
const QString kUnknown = "Your Mac is awake, but Nocturo can't figure out why. Please add a note to the sleep "
                         "record, of what you did to wake the Mac.";

}

TEST(SleepAnalysis, WakeRateCountsFromTheSecondDarkWakeOverAtLeastAnHour)
{
    struct Case {
        double duration;
        qint64 count;
        double rate;
    };
    // The rate counts dark wakes after the first, per hour of a sleep lasting at least an hour:
    // 1800 s with 7 counts as a full hour, giving 6; 7200 s with 21 gives 20 / 2 = 10; 22 gives
    // 10.5. A count of 0 or 1 gives 0, never a negative rate.
    const Case cases[] = {
        {1800, 7, 6}, {7200, 21, 10}, {7200, 22, 10.5}, {3600, 31, 30}, {3600, 6, 5}, {3600, 0, 0}, {3600, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_DOUBLE_EQ(sleepAnalysis::wakeRate(c.duration, c.count), c.rate);
    }
}

TEST(SleepAnalysis, ChoosesTheWarningsOfASleep)
{
    struct Case {
        const char* name;
        double duration;
        qint64 count;
        QString source;
        quint64 bits;
        qint64 bluetooth;
        qint64 tooLong;
        QString discovered;
        bool alertUnknown;
        std::vector<std::pair<QString, bool>> expected;  // message start, raises bad sleeps
    };
    const QString ac = "AC Power";
    const QString battery = "Battery Power";
    // Insta-wake fires below 15 s (14.9 yes, 15 no). A rate of exactly 10 is unusual; above 10
    // (10.5) and at 30 it is excessive; 5 gives nothing. With 0x10 set, a 5 s sleep with 40 dark
    // wakes gives no warning at all, while all bits set give the restless warning instead of the
    // excessive one. Bit 0x200000 silences the excessive warning only on battery, and 0x20 does
    // not silence it on battery. Bluetooth and long insomnia follow the rate warning without
    // raising bad sleeps, and 0x88 silences both. An empty discovered reason warns only when
    // alerts for unknown reasons are asked for.
    const Case cases[] = {
        {"insta-wake", 14.9, 0, ac, 0, 0, 0, "Lid", false, {{kInsta, true}}},
        {"15 s is no insta-wake", 15, 0, ac, 0, 0, 0, "Lid", false, {}},
        {"insta-wake switched off", 5, 40, ac, 0x10, 0, 0, "Lid", false, {}},
        {"unusual", 1800, 7, ac, 0, 0, 0, "Lid", false, {{kUnusual, true}}},
        {"rate 10 is unusual", 7200, 21, ac, 0, 0, 0, "Lid", false, {{kUnusual, true}}},
        {"excessive", 7200, 22, ac, 0, 0, 0, "Lid", false, {{kExcessive, true}}},
        {"rate 30 is excessive", 3600, 31, ac, 0, 0, 0, "Lid", false, {{kExcessive, true}}},
        {"restless", 3600, 40, ac, 0xFFFFFFFF, 0, 0, "Lid", false, {{kRestless, true}}},
        {"rate 5 warns of nothing", 3600, 6, ac, 0, 0, 0, "Lid", false, {}},
        {"battery bits on battery", 7200, 22, battery, 0x200000, 0, 0, "Lid", false, {}},
        {"battery bits on the adapter", 7200, 22, ac, 0x200000, 0, 0, "Lid", false, {{kExcessive, true}}},
        {"adapter bits on battery", 7200, 22, battery, 0x20, 0, 0, "Lid", false, {{kExcessive, true}}},
        {"rate then Bluetooth then long",
         1800,
         7,
         ac,
         0,
         2,
         1,
         "Lid",
         false,
         {{kUnusual, true}, {kBluetooth, false}, {kLong, false}}},
        {"Bluetooth and long switched off", 3600, 2, ac, 0x88, 2, 1, "Lid", false, {}},
        {"unknown wake", 3600, 0, ac, 0, 0, 0, "", true, {{kUnknown, false}}},
        {"unknown wake not asked for", 3600, 0, ac, 0xFFFF, 0, 0, "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sleepAnalysis::sleepFacts facts;
        facts.sessionDuration = c.duration;
        facts.darkWakeCount = c.count;
        facts.powerSourceStart = c.source;
        facts.notificationBits = c.bits;
        facts.darkWakesByBluetooth = c.bluetooth;
        facts.darkWakesTooLong = c.tooLong;
        facts.wakeReasonDiscovered = c.discovered;
        facts.alertMeToUnknownReasons = c.alertUnknown;
        // An end date is set in every case because the insta-wake message embeds it.
        facts.endDate.setSQLDateTime("2026-12-14 07:00:05");
        const std::vector<sleepAnalysis::sleepIssue> issues = sleepAnalysis::issuesFor(facts);
        // Sizes are asserted first so that the index loop stays within both vectors.
        ASSERT_EQ(issues.size(), c.expected.size());
        for (size_t i = 0; i < issues.size(); ++i) {
            EXPECT_TRUE(issues[i].message.startsWith(c.expected[i].first)) << issues[i].message.toStdString();
            EXPECT_EQ(issues[i].raisesBadSleeps, c.expected[i].second);
        }
    }
}

TEST(SleepAnalysis, TheInstaWakeNamesTheTimeOfTheWake)
{
    sleepAnalysis::sleepFacts facts;
    // A 3 s sleep with every other fact left at its default must give exactly one warning, the
    // insta-wake.
    facts.sessionDuration = 3;
    facts.endDate.setSQLDateTime("2026-12-14 07:00:05");
    const auto issues = sleepAnalysis::issuesFor(facts);
    ASSERT_EQ(issues.size(), 1u);
    // The end time's seconds are dropped and the hour is printed on a 12-hour clock, so 07:00:05
    // becomes "7:00 AM".
    EXPECT_EQ(issues[0].message, kInsta + "Dec 14, 2026 at 7:00 AM");
}
