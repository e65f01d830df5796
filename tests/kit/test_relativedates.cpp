/*
 * Checks the kit's relative date texts and its day numbering against a fixed clock in a time zone
 * that has daylight saving time. Each test first builds a FixedNow. After that, every fw::Date it
 * makes and the "now" the kit reads share that zone. The tables then fix where "Today",
 * "Yesterday", "Tomorrow", "N days ago" and a plain date each take over.
 */
#include "kit/KIVRelativeDates.h"
#include "support/TimeZoneScope.h"

#include <ctime>
#include <gtest/gtest.h>

namespace {

// A process time zone with a DST change, and a fixed "now", for one test.
class FixedNow {
public:
    // zone_ is built in the initialiser list, before the body runs, so the Date for "now" is read
    // as Berlin local time. On destruction the body clears the provider first, and only then does
    // zone_ restore the previous zone.
    FixedNow(int y, int m, int d, int h, int mi) : zone_("Europe/Berlin")
    {
        const qint64 ms = qint64(fw::Date(y, m, d, h, mi, 0).unixSeconds() * 1000);
        fw::Date::setNowProvider([ms] { return ms; });
    }
    ~FixedNow() { fw::Date::setNowProvider({}); }

private:
    testsupport::TimeZoneScope zone_;
};

TEST(KIVRelativeDates, RelativeDayComparesCalendarDays)
{
    struct Case {
        int now[5];
        int date[5];
        const char* expected;
    };
    // Only calendar days count, so 23:59 and 00:00 on the same day are both "Today". Ten days back
    // (June 2 from June 12) still reads "10 days ago", while eleven days back (June 1) is a full
    // date. Two days ahead (June 14) gets no relative text at all.
    const Case cases[] = {
        {{2024, 6, 12, 8, 0}, {2024, 6, 12, 23, 59}, "Today"},
        {{2024, 6, 12, 23, 59}, {2024, 6, 12, 0, 0}, "Today"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 13, 0, 1}, "Tomorrow"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 14, 9, 0}, "Jun 14, 2024"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 11, 23, 0}, "Yesterday"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 10, 9, 0}, "2 days ago"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 2, 9, 0}, "10 days ago"},
        {{2024, 6, 12, 8, 0}, {2024, 6, 1, 9, 0}, "Jun 1, 2024"},
        // Year ends and leap days.
        {{2025, 1, 1, 0, 30}, {2024, 12, 31, 23, 0}, "Yesterday"},
        {{2021, 1, 1, 9, 0}, {2020, 12, 31, 9, 0}, "Yesterday"},
        {{2024, 3, 1, 9, 0}, {2024, 2, 29, 9, 0}, "Yesterday"},
        {{2024, 12, 31, 9, 0}, {2025, 1, 1, 9, 0}, "Tomorrow"},
        // The same day of another year is not today.
        {{2024, 6, 12, 8, 0}, {2023, 6, 12, 8, 0}, "Jun 12, 2023"},
        {{2025, 1, 1, 8, 0}, {2024, 1, 1, 8, 0}, "Jan 1, 2024"},
        // Across the spring DST change.
        {{2024, 3, 31, 12, 0}, {2024, 3, 30, 23, 30}, "Yesterday"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        FixedNow now(c.now[0], c.now[1], c.now[2], c.now[3], c.now[4]);
        const fw::Date date(c.date[0], c.date[1], c.date[2], c.date[3], c.date[4], 0);
        EXPECT_EQ(KIV::relativeDate(date), QString::fromUtf8(c.expected));
    }
}

TEST(KIVRelativeDates, DayNumbersOfConsecutiveDaysDifferByOne)
{
    FixedNow now(2024, 6, 12, 8, 0);
    // Each day is paired with the next one, 23:00 against 01:00, only two hours apart. The list
    // covers a year end, both sides of a leap day, a non-leap February and March 30, the eve of
    // the 2024 spring change.
    const int days[][3] = {{2024, 12, 31}, {2024, 2, 28}, {2024, 2, 29}, {2023, 2, 28}, {2024, 3, 30}, {2024, 6, 30}};
    for (const auto& d : days) {
        SCOPED_TRACE(testing::Message() << d[0] << "-" << d[1] << "-" << d[2]);
        const fw::Date day(d[0], d[1], d[2], 23, 0, 0);
        fw::Date next(d[0], d[1], d[2], 1, 0, 0);
        // The test expects setDay to carry a day past the month's end into the next month, e.g.
        // December 31 plus one becoming January 1, 2025.
        next.setDay(next.Day() + 1);
        EXPECT_EQ(KIV::dayInTime(next) - KIV::dayInTime(day), 1u);
    }
}

TEST(KIVRelativeDates, TextsWithTimeAndShortYear)
{
    FixedNow now(2024, 6, 12, 8, 0);
    const fw::Date yesterday(2024, 6, 11, 14, 5, 9);
    // The relative form keeps the seconds, while the abbreviated form drops them.
    EXPECT_EQ(KIV::relativeDateAndTime(yesterday), QStringLiteral("Yesterday at 2:05:09 PM"));
    EXPECT_EQ(KIV::abbreviatedDateAndTime(yesterday), QStringLiteral("Jun 11, 2024 at 2:05 PM"));
    EXPECT_EQ(KIV::abbreviatedDateShortened(yesterday), QStringLiteral("Jun 11, '24"));
    // Only the year is shortened, even where the day reads like it.
    EXPECT_EQ(KIV::abbreviatedDateShortened(fw::Date(2020, 2, 20)), QStringLiteral("Feb 20, '20"));
}

TEST(KIVRelativeDates, SQLDateTimeAtGMTKeepsTheOffset)
{
    FixedNow now(2024, 6, 12, 8, 0);
    fw::Date date(2024, 6, 1, 0, 0, 0);
    // In June the zone is two hours ahead of GMT. So the GMT text 12:00 reads back as 14:00 local
    // time, and the offset stays 2.
    ASSERT_EQ(date.GMTOffset(), 2);
    KIV::setSQLDateTimeAtGMT(date, QStringLiteral("2024-06-20 12:00:00"));
    EXPECT_EQ(date.GMTOffset(), 2);
    EXPECT_EQ(date.SQLDateTime(), QStringLiteral("2024-06-20 14:00:00"));

    const fw::Date before = date;
    // Text that is not a date-time throws and must leave the date as it was.
    EXPECT_THROW(KIV::setSQLDateTimeAtGMT(date, QStringLiteral("tomorrow")), fw::UnsupportedFormatException);
    EXPECT_EQ(date, before);
}

}
