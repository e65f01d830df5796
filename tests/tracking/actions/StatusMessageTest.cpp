/*
 * Checks that dozoveDararOdazuvazod::statusAsMessage turns a 64-bit status word into one text line
 * per reported feature, joined by newlines in a fixed order: power source, Bluetooth, Bluetooth
 * Discoverable, Wi-Fi, Apple Music, sleep script, wake script, then delay background tasks. The
 * first test pins the exact text for single bits and combinations. The second sets every bit and
 * checks only the shape of the result.
 */
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

// Each expected message has a Bluetooth Discoverable line, which reads Off even for a zero word.
// Other features add a line only when their own bits call for one. The last row combines the
// success bits of every feature.
TEST(StatusAsMessage, LinesFollowTheBits)
{
    struct Case {
        uint64_t status;
        const char* message;
    };
    const Case cases[] = {
        {0, "Bluetooth Discoverable: Off"},
        {0x1 | 0x2, "Power Source: Battery\nPower Source: AC Adaptor\nBluetooth Discoverable: Off"},
        {0x4 | 0x40, "Bluetooth: On\nBluetooth Discoverable: Off\nWi-Fi: On"},
        {0x8, "Bluetooth: Was already off\nBluetooth Discoverable: Off"},
        {0x8 | 0x4 | 0x10, "Bluetooth: Failed to disable\nBluetooth Discoverable: Off"},
        {0x8 | 0x4 | 0x10 | 0x20, "Bluetooth: Switched Off and On again\nBluetooth Discoverable: Off"},
        // Without the chosen bit the outcome bits say nothing.
        {0x10 | 0x20, "Bluetooth Discoverable: Off"},
        {0x200000, "Bluetooth Discoverable: On"},
        {0x400000 | 0x200000, "Bluetooth Discoverable: Switched Off but failed to renable"},
        {0x800000 | 0x400000, "Bluetooth Discoverable: Switched Off and On again"},
        {0x80, "Bluetooth Discoverable: Off\nWi-Fi: Was already off"},
        {0x80 | 0x100, "Bluetooth Discoverable: Off\nWi-Fi: Failed to disable"},
        {0x80 | 0x100 | 0x200, "Bluetooth Discoverable: Off\nWi-Fi: Switched Off and On again"},
        {0x400, "Bluetooth Discoverable: Off\nApple Music: Either not open, not playing or an error."},
        {0x400 | 0x800, "Bluetooth Discoverable: Off\nApple Music: Failed to Pause"},
        {0x400 | 0x1000, "Bluetooth Discoverable: Off\nApple Music: Paused, but failed to resume"},
        {0x400 | 0x1000 | 0x2000, "Bluetooth Discoverable: Off\nApple Music: Paused and Resumed"},
        {0x2000, "Bluetooth Discoverable: Off"},
        {0x4000 | 0x8000, "Bluetooth Discoverable: Off\nSleep Script: Successfully Ran"},
        {0x8000 | 0x20000, "Bluetooth Discoverable: Off\nSleep Script: Encountered a problem\nWake Script: Encountered a problem"},
        {0x10000, "Bluetooth Discoverable: Off\nWake Script: Successfully Ran"},
        {0x40000, "Bluetooth Discoverable: Off\nDelay Background Tasks: Failed to set for sleep."},
        {0x40000 | 0x80000, "Bluetooth Discoverable: Off\nDelay Background Tasks: Set for sleep, failed to revert."},
        {0x40000 | 0x80000 | 0x100000, "Bluetooth Discoverable: Off\nDelay Background Tasks: Set for Sleep and reverted."},
        {0x1 | 0x4 | 0x8 | 0x10 | 0x20 | 0x200000 | 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000 | 0x2000 | 0x4000
             | 0x10000 | 0x40000 | 0x80000 | 0x100000,
         "Power Source: Battery\nBluetooth: Switched Off and On again\nBluetooth Discoverable: On\n"
         "Wi-Fi: Switched Off and On again\nApple Music: Paused and Resumed\nSleep Script: Successfully Ran\n"
         "Wake Script: Successfully Ran\nDelay Background Tasks: Set for Sleep and reverted."},
    };
    for (const Case& c : cases) {
        // Prints the failing row's status in hex so it can be found in the table.
        SCOPED_TRACE(testing::Message() << std::hex << "0x" << c.status);
        EXPECT_EQ(dozoveDararOdazuvazod::statusAsMessage(c.status).toStdString(), c.message);
    }
}

TEST(StatusAsMessage, EveryLineHasOneSeparator)
{
    // With every bit set, both power-source bits give a line each, as in the 0x1 | 0x2 row, so
    // nine lines are expected. Requiring exactly one ": " per line also catches two lines that ran
    // together.
    const QStringList lines = dozoveDararOdazuvazod::statusAsMessage(~uint64_t(0)).split('\n');
    EXPECT_EQ(lines.size(), 9);
    for (const QString& line : lines)
        EXPECT_EQ(line.count(QStringLiteral(": ")), 1) << line.toStdString();
}

}
