/*
 * Checks that parseDuration accepts only runs of a whole number followed by an h, m or s unit, and
 * otherwise gives nullopt. It also checks that formatDuration writes text that parseDuration reads
 * back to the same seconds.
 */
#include "platform/Durations.h"

#include <gtest/gtest.h>

using platform::formatDuration;
using platform::parseDuration;

TEST(Durations, ReadsNumberAndUnitPieces)
{
    struct Case {
        const char* text;
        std::optional<qint64> seconds;
    };
    // The pieces add up, so "2h0m5s" gives 7200 + 0 + 5 = 7205. The cap is 87600 × 3600 =
    // 315360000 seconds, so one more hour or one more second is refused.
    const Case cases[] = {
        {"8h", 28800},       {"45m", 2700},   {"30s", 30},     {"1h30m", 5400}, {"2h0m5s", 7205},
        {"0s", 0},           {"", std::nullopt}, {"8", std::nullopt}, {"h", std::nullopt},
        {"8 h", std::nullopt}, {"8d", std::nullopt}, {"-5m", std::nullopt}, {"1.5h", std::nullopt},
        {"99999999999h", std::nullopt},
        // At most ten years, however the pieces add up.
        {"87600h", 315360000}, {"87601h", std::nullopt}, {"87600h1s", std::nullopt},
        {"2147483647h", std::nullopt}, {"60000000h60000000h", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseDuration(QString::fromLatin1(c.text)), c.seconds);
    }
}

TEST(Durations, PrintsWhatItReadsBack)
{
    for (const qint64 seconds : {0LL, 30LL, 2700LL, 5400LL, 28800LL, 28803LL, 90061LL}) {
        SCOPED_TRACE(seconds);
        EXPECT_EQ(parseDuration(formatDuration(seconds)), seconds);
    }
    EXPECT_EQ(formatDuration(5400), "1h30m");
}
