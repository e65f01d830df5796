/*
 * Pins down the sleep rating rules through their public functions. rankSleep turns a sleep's
 * length, its wake count and its seconds awake into a rank from 0 to 4 and a reason text. The two
 * duration helpers convert between seconds and compact texts such as 1h 5s. The rank table runs in
 * rule precedence, testing each limit and the value just beside it.
 */
#include "statusbar/sleepRankingRules.h"

#include <gtest/gtest.h>

namespace {

// One hour in seconds, the span each per-hour rate is taken over.
constexpr double kHour = 3600;

}

TEST(sleepRankingRulesTest, RatesEachRuleAtAndAroundItsLimits)
{
    struct Case {
        const char* name;
        double duration;
        double wakes;
        double awake;
        qint64 rank;
        const char* reason;
    };
    // Rates divide by the length in hours, but never by less than one hour: 1800 s with 50 wakes
    // reads 50.0, and 1000 s with 600 s awake reads 10m per hour. Insta-wake, under 15 s, beats a
    // sleep spent wholly awake. Dominating needs more than 100 per hour, and 50 and 100 both read
    // Unstoppable. 40 reads Excessive at rank 4, exactly 20 falls through to Extreme at rank 3,
    // and exactly 10 falls through to Unusual at rank 2. An awake share over 0.6 ranks 4, as 5000
    // of 7200 s gives 69%.
    const Case cases[] = {
        {"insta-wake wins over not sleeping", 10, 1, 10, 4, "Insta-wake 10s after sleep"},
        {"15 seconds is no insta-wake", 15, 0, 0, 0, "0 wakes, 0s per hour"},
        {"14.6 seconds rounds up", 14.6, 0, 0, 4, "Insta-wake 15s after sleep"},
        {"no length", 0, 0, 0, 4, "Insta-wake 0s after sleep"},
        {"negative length has no duration", -5, 0, 0, 4, "Insta-wake  after sleep"},
        {"awake the whole time", 600, 1, 600, 4, "The Mac didn't sleep a wink"},
        {"half an hour counts as one", 1800, 50, 0, 4, "Unstoppable 50.0 wakes per hour"},
        {"dominating", 2 * kHour, 250, 0, 4, "Dominating 125.0 wakes per hour"},
        {"exactly 100 per hour", kHour, 100, 0, 4, "Unstoppable 100.0 wakes per hour"},
        {"exactly 40 per hour", kHour, 40, 0, 4, "Excessive 40.0 wakes per hour"},
        {"exactly 20 per hour goes on", kHour, 20, 0, 3, "Extreme 20.0 wakes per hour"},
        {"awake most of the time", 2 * kHour, 2, 5000, 4, "Awake for 69% of the time"},
        {"awake exactly 0.6 goes on", 1000, 0, 600, 3, "0 wakes, 10m per hour"},
        {"extreme", kHour, 12, 100, 3, "Extreme 12.0 wakes per hour"},
        {"exactly 10 per hour is no extreme", kHour, 10, 0, 2, "Unusual 10.0 wakes per hour"},
        {"long awake per hour", 2 * kHour, 2, 720, 3, "1 wake, 6m per hour"},
        {"some awake per hour", 8 * kHour, 16, 1200, 2, "2 wakes, 2m 30s per hour"},
        {"unusual", 8 * kHour, 48, 600, 2, "Unusual 6.0 wakes per hour"},
        {"exactly 5 per hour is unusual", 8 * kHour, 40, 0, 2, "Unusual 5.0 wakes per hour"},
        {"exactly 4 per hour", 8 * kHour, 32, 240, 1, "4 wakes, 30s per hour"},
        {"awake over 30 s per hour", 8 * kHour, 8, 400, 1, "1 wake, 50s per hour"},
        {"perfect", 8 * kHour, 1, 30, 0, "Perfect Sleep - No wakes"},
        {"perfect up to 45 s awake", 8 * kHour, 1, 45, 0, "Perfect Sleep - No wakes"},
        {"46 s awake tells the numbers", 8 * kHour, 1, 46, 0, "0.1 wakes, 6s per hour"},
        {"a night without a wake keeps its digit", 8 * kHour, 0, 0, 0, "0 wakes, 0s per hour"},
        {"under one wake per hour", 8 * kHour, 4, 8, 0, "0.5 wakes, 1s per hour"},
    };
    // Whole wake rates print without decimals and 1 in the singular (2 wakes, 1 wake), while
    // fractions keep one decimal. 1 wake over 8 hours gives 0.1, and 46 s gives 5.75, written as
    // 6s per hour; up to 45 s awake, the night still counts as perfect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Preset to values no case expects, so each case proves that both outputs are written.
        qint64 rank = -7;
        QString reason = QStringLiteral("stale");
        sleepRankingRules::rankSleep(c.duration, c.wakes, c.awake, rank, reason);
        EXPECT_EQ(rank, c.rank);
        EXPECT_EQ(reason, QString::fromUtf8(c.reason));
    }
}

TEST(sleepRankingRulesTest, WritesAndReadsCompactDurations)
{
    struct Case {
        double seconds;
        const char* text;
    };
    // Units run from days down to seconds, and zero units are left out, as in 3605 → 1h 5s.
    // Seconds are rounded only after the split, so 119.6 gives 1m and 59.6 s, written as 1m 60s,
    // and 60.3 gives 1m 0s. A negative input gives an empty text, which explains the double space
    // in rankSleep's negative-length reason.
    const Case written[] = {{0, "0s"},        {45, "45s"},          {75, "1m 15s"},  {360, "6m"},
                            {3600, "1h"},     {3605, "1h 5s"},      {3661, "1h 1m 1s"}, {86400, "1d"},
                            {90000, "1d 1h"}, {119.6, "1m 60s"},    {-3, ""},        {60.3, "1m 0s"}};
    for (const Case& c : written) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(sleepRankingRules::secondsToDuration(c.seconds), QString::fromUtf8(c.text));
    }

    // Reading sums every number-and-unit pair, so 90m need not be normalised. The unknown unit x
    // is skipped, M counts as minutes, fractions are kept, trailing spaces are ignored, and text
    // with no pair reads as 0.
    const Case read[] = {{86400 + 2 * 3600 + 3 * 60 + 4, "1d 2h 3m 4s"},
                         {5400, "90m"},
                         {0, ""},
                         {0, "abc"},
                         {60, "5x 1M"},
                         {1.5, "1.5s"},
                         {3600, "1h  "}};
    for (const Case& c : read) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(sleepRankingRules::durationToSeconds(QString::fromUtf8(c.text)), c.seconds);
    }
}
