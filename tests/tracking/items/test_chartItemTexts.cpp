/*
 * Pins the exact display words the chart items return: each constant text accessor against its
 * literal, and the titles that the two titleFor functions pick from a span's length, its dark wake
 * count or its wake reason. Every table row runs under SCOPED_TRACE, so a failing row names itself
 * in the output.
 */
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>

namespace {

// Texts are compared literally, letter for letter, so changing any returned word means changing
// its row here.
TEST(chartItemTexts, AreTheProgramsOwnWords)
{
    struct Case {
        QString text;
        const char* expected;
    };
    const Case cases[] = {
        {shChartScreenEvent::kIdentifierInstaWake(), "Insta-wake"},
        {shChartScreenEvent::kIdentifierExcessiveDarkWakes(), "Excessive Insomnia"},
        {shChartScreenEvent::kIdentifierUnusalDarkWakes(), "Unusual Insomnia"},
        {shChartScreenEvent::kIdentifierScreenOff(), "Screen Off"},
        {shChartScreenEvent::kIdentifierNonUserWake(), "Automated Wake"},
        {shChartScreenEvent::kWakeReasonBluetooth(), "Bluetooth"},
        {shChartScreenEvent::kWakeReasonSiri(), "Siri"},
        {shChartDarkWake::kIdentifierDidNotSleep(), "DID NOT SLEEP"},
        {shChartDarkWake::kIdentifierInsomnia(), "Insomnia"},
        {shChartDarkWake::kIdentifierLongInsomnia(), "Long Insomnia"},
        {shChartDarkWake::kIdentifierBluetoothWake(), "Bluetooth Ache"},
        {shChartDarkWake::kIdentifierAdaptiveStandbyWake(), "Adaptive Standby Wake"},
        {shChartDarkWake::kIdentifierInsuffcientData(), "Insuffcient Data"},
        {shChartDarkWake::kIdentifierNotificationWake(), "Notification Wake"},
        // A language without a localisation gives the English default.
        {shChartDarkWake::kIdentifierBluetoothWake("xx"), "Bluetooth Ache"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text, c.expected);
    }
}

TEST(chartItemTexts, SleepTitles)
{
    struct Case {
        double seconds;
        qint64 darkWakes;
        const char* title;
    };
    // The rows pin the boundaries: 14.9 s is Insta-wake even with 40 dark wakes, but 15 s is not.
    // At 1800 s, 11 dark wakes is Excessive, 6 Unusual and 5 Screen Off. At 7200 s the same steps
    // fall at 21, 20 and 10, so the cut-offs grow with the length. A negative count gives Screen
    // Off.
    const Case cases[] = {
        {14, 0, "Insta-wake"},          {14.9, 40, "Insta-wake"},        {15, 11, "Excessive Insomnia"},
        {1800, 11, "Excessive Insomnia"}, {1800, 6, "Unusual Insomnia"}, {1800, 5, "Screen Off"},
        {7200, 20, "Unusual Insomnia"}, {7200, 10, "Screen Off"},        {7200, 21, "Excessive Insomnia"},
        {3600, -3, "Screen Off"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " s, " + std::to_string(c.darkWakes));
        EXPECT_EQ(shChartScreenEvent::titleFor(c.seconds, c.darkWakes), c.title);
    }
}

TEST(chartItemTexts, DarkWakeTitles)
{
    struct Case {
        double seconds;
        double sleepSeconds;
        const char* reason;
        const char* title;
    };
    // Against a 150 s sleep, 200 s gives DID NOT SLEEP while 170 s stays Insomnia. "wifibt
    // bluetooth-pcie" gives Bluetooth Ache at both 170 and 600 s, yet "EC.Bluetooth" stays
    // Insomnia. At 700 of 3600 s even "bluetooth" gives Long Insomnia.
    const Case cases[] = {
        {200, 150, "EC.LidOpen", "DID NOT SLEEP"},
        {170, 150, "EC.LidOpen", "Insomnia"},
        {170, 150, "wifibt bluetooth-pcie", "Bluetooth Ache"},
        {600, 3600, "wifibt bluetooth-pcie", "Bluetooth Ache"},
        {300, 3600, "EC.Bluetooth", "Insomnia"},
        {700, 3600, "EC.LidOpen", "Long Insomnia"},
        {700, 3600, "bluetooth", "Long Insomnia"},
        {3600, 3600, "", "DID NOT SLEEP"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.seconds) + " in " + std::to_string(c.sleepSeconds) + " " + c.reason);
        EXPECT_EQ(shChartDarkWake::titleFor(c.seconds, c.sleepSeconds, c.reason), c.title);
    }
}

}
