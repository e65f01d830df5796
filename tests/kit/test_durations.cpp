/*
 * Table-driven checks of formatTimeDuration and formatBytes, in which every case pairs an input
 * with the exact string expected.
 */
#include "kit/KIVDurations.h"

#include <QLocale>
#include <gtest/gtest.h>

namespace {

TEST(KIVDurations, FormatTimeDurationStyles)
{
    struct Case {
        double seconds;
        std::uint64_t options;
        const char* expected;
    };
    // Options 8 and 9 differ only when the seconds have a fraction (3725.25 under 9 gives
    // "1:02:05.25", while 3725 under 9 stays "1:02:05"), whereas 17 shows two decimals even for a
    // whole 7. Exactly 86400 stays in clock form, and a day count appears only above it, so 90000
    // gives "1 day, 1:00:00". Negative values print as raw seconds with their sign.
    const Case cases[] = {
        // Day style.
        {90000, 8, "1 day, 1:00:00"},
        {180000, 8, "2 days, 2:00:00"},
        {86400, 8, "24:00:00"},
        {172800, 8, "2 days, :00:00"},
        {3725, 8, "1:02:05"},
        {3725, 9, "1:02:05"},
        {3725.25, 9, "1:02:05.25"},
        {125, 8, "2:05"},
        {42, 8, "42 s"},
        {42, 9, "42 s"},
        {42.5, 9, "42.50 s"},
        {0, 8, "0 s"},
        {3725, 12, "1:02:05"},
        {-3725, 8, "-3725 s"},
        {-42.5, 9, "-42.50 s"},
        // Short and long clock.
        {3725, 0, "01:02:05"},
        {125, 0, "02:05"},
        {5, 0, "00:05"},
        {90000, 0, "25:00:00"},
        {125.5, 1, "02:05.5"},
        {59.6, 0, "00:60"},
        {125, 2, "00:02:05"},
        {604800, 2, "168:00:00"},
        {3725, 3, "01:02:05.0"},
        {3725, 6, "01:02:05"},
        // Words.
        {3725, 4, "an hour, 2 mins, 5 seconds"},
        {7260, 4, "2 hours, 1 minute"},
        {61, 4, "1 minute, 1 second"},
        {90000, 4, "25 hours"},
        {12.4, 5, "12.4 seconds"},
        {1.4, 4, "1 seconds"},
        {0.4, 4, "less than a second"},
        {0, 4, ""},
        {3600000, 4, "1,000 hours"},
        // Compact.
        {90000, 16, "1 day"},
        {7500, 16, "2 hours & 5 mins"},
        {3660, 16, "1 hour & 1 min"},
        {7200, 16, "2 hours &  min"},
        {125, 16, "2:05"},
        {7, 16, "7 s"},
        {7, 17, "7.00 s"},
        // No style bit.
        {100, 32, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " with options " << c.options);
        // The trace names the seconds and options of a failing case.
        EXPECT_EQ(KIV::formatTimeDuration(c.seconds, c.options), QString::fromUtf8(c.expected));
    }
}

TEST(KIVDurations, FormatBytesCountsInThousands)
{
    // Fixes the locale so that decimal and group separators are stable. EXPECT failures don't
    // return early, so the reset to the system locale at the end always runs.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    struct Case {
        std::uint64_t count;
        const char* expected;
    };
    // Units step by 1000 rather than 1024, and larger values keep one decimal, as in 1500 giving
    // "1.5 kB" and 1234567890 giving "1.2 GB".
    const Case cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1500, "1.5 kB"},
        {2600000, "2.6 MB"},
        {1234567890, "1.2 GB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(KIV::formatBytes(c.count, QStringLiteral(".00")), QString::fromUtf8(c.expected));
    }
    QLocale::setDefault(QLocale::system());
}

}
