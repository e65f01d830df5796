/*
 * Checks fw::Date, which keeps a local wall-clock count of seconds from midnight 1904-01-01
 * together with its own GMT offset in hours, and which turns that pair into a moment, SQL and
 * English texts, calendar fields and QDateTime values. Every test runs through the DateTest
 * fixture, which puts the process in the New York zone. Tests that need a fixed "now" install one
 * with fw::Date::setNowProvider. Each ZoneScope clears that provider when it goes, so a provider
 * never outlives its test. The last two tests compare the dates' offsets with the C library's and
 * with changes made to TZ while the program runs.
 */
#include "fw/Date.h"
#include "support/TimeZoneScope.h"

#include <QDateTime>
#include <QTimeZone>
#include <ctime>
#include <functional>
#include <vector>
#include <gtest/gtest.h>

namespace {

// 66 years of 365 days plus the 17 leap days from 1904 to 1968 make 24107 days, times 86400.
constexpr double kSeconds1904To1970 = 2082844800;

// Runs a test in a given process time zone, with the real "now" put back afterwards.
class ZoneScope {
public:
    // The zone is switched while zone_ is built, so it is already in force when the test body
    // starts.
    explicit ZoneScope(const char* zone) : zone_(zone) {}
    // This body runs before zone_ is destroyed, so the provider is cleared while the test's zone
    // is still in force.
    ~ZoneScope() { fw::Date::setNowProvider({}); }

private:
    testsupport::TimeZoneScope zone_;
};

// Builds the moment from a UTC calendar reading, so expected values never depend on the process
// zone.
qint64 utcMilliseconds(int y, int m, int d, int h, int mi, int s, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s, ms), QTimeZone::utc()).toMSecsSinceEpoch();
}

class DateTest : public ::testing::Test {
protected:
    // A ZoneScope declared inside a test is destroyed before this one, so this zone comes back in
    // the reverse order.
    ZoneScope zone_{"America/New_York"};
};

TEST_F(DateTest, CountStartsAt1904AndIsAWallClock)
{
    const fw::Date start(1904, 1, 1, 0, 0, 0);
    EXPECT_EQ(start.TotalSeconds(), 0);
    EXPECT_EQ(start.SQLDateTime(), "1904-01-01 00:00:00");
    // fw::Date numbers the days from Sunday as 1, so 6 is a Friday.
    EXPECT_EQ(start.DayOfWeek(), 6);  // a Friday

    fw::Date fromCount(2000, 6, 1);
    // 1904 is a leap year, so 366 days reach 1905-01-01, and 3661 seconds add 1:01:01.
    fromCount.setTotalSeconds(86400 * 366 + 3661);
    EXPECT_EQ(fromCount.SQLDateTime(), "1905-01-01 01:01:01");

    // The same local midnight has the same count whatever the zone.
    EXPECT_EQ(fw::Date(1970, 1, 1).TotalSeconds(), kSeconds1904To1970);
    ZoneScope india("Asia/Kolkata");
    EXPECT_EQ(fw::Date(1970, 1, 1).TotalSeconds(), kSeconds1904To1970);
    // Kolkata's offset is +5:30, which the date gives as 5.5 hours.
    EXPECT_EQ(fw::Date(1970, 1, 1).GMTOffset(), 5.5);
}

TEST_F(DateTest, FieldSettersRollOver)
{
    struct Case {
        const char* start;
        std::function<void(fw::Date&)> change;
        const char* expected;
    };
    // Out-of-range fields spill into the next larger field. Day 0 is the last day of the month
    // before. Month 2 applied to Jan 31 gives Feb 31, which becomes Mar 3 in 2023 and Mar 2 in
    // 2024. 1900 is not a leap year, so Feb 29 becomes Mar 1.
    const Case cases[] = {
        {"2024-03-15 10:00:00", [](fw::Date& d) { d.setDay(0); }, "2024-02-29 10:00:00"},
        {"2023-03-15 10:00:00", [](fw::Date& d) { d.setDay(0); }, "2023-02-28 10:00:00"},
        {"2024-01-15 10:00:00", [](fw::Date& d) { d.setDay(0); }, "2023-12-31 10:00:00"},
        {"2024-01-15 10:00:00", [](fw::Date& d) { d.setDay(32); }, "2024-02-01 10:00:00"},
        {"2024-01-15 10:00:00", [](fw::Date& d) { d.setDay(-1); }, "2023-12-30 10:00:00"},
        {"2024-01-01 00:00:00", [](fw::Date& d) { d.setDay(366); }, "2024-12-31 00:00:00"},
        {"2024-05-15 10:00:00", [](fw::Date& d) { d.setMonth(13); }, "2025-01-15 10:00:00"},
        {"2024-05-15 10:00:00", [](fw::Date& d) { d.setMonth(0); }, "2023-12-15 10:00:00"},
        {"2024-05-15 10:00:00", [](fw::Date& d) { d.setMonth(-13); }, "2022-11-15 10:00:00"},
        {"2023-01-31 10:00:00", [](fw::Date& d) { d.setMonth(2); }, "2023-03-03 10:00:00"},
        {"2024-01-31 10:00:00", [](fw::Date& d) { d.setMonth(2); }, "2024-03-02 10:00:00"},
        {"2024-02-29 10:00:00", [](fw::Date& d) { d.setYear(2023); }, "2023-03-01 10:00:00"},
        {"2024-02-29 10:00:00", [](fw::Date& d) { d.setYear(2000); }, "2000-02-29 10:00:00"},
        {"2024-02-28 10:00:00", [](fw::Date& d) { d.setYear(1900); d.setDay(29); }, "1900-03-01 10:00:00"},
        {"2024-12-31 23:00:00", [](fw::Date& d) { d.setHour(24); }, "2025-01-01 00:00:00"},
        {"2024-01-01 05:00:00", [](fw::Date& d) { d.setHour(-1); }, "2023-12-31 23:00:00"},
        {"2024-01-01 05:00:00", [](fw::Date& d) { d.setMinute(150); }, "2024-01-01 07:30:00"},
        {"2024-01-01 00:00:00", [](fw::Date& d) { d.setSecond(-1); }, "2023-12-31 23:59:59"},
        {"2024-01-01 00:00:00", [](fw::Date& d) { d.setSecond(86400 * 2); }, "2024-01-03 00:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " -> " + c.expected);
        fw::Date date(2000, 1, 1);
        // The start text is read into a date built elsewhere, so only setSQLDateTime decides the
        // fields.
        date.setSQLDateTime(QString::fromLatin1(c.start));
        // The offset is read before the change so that the check after it shows the setters keep
        // the offset, even across a new year.
        const double offset = date.GMTOffset();
        c.change(date);
        EXPECT_EQ(date.SQLDateTime(), QString::fromLatin1(c.expected));
        EXPECT_EQ(date.GMTOffset(), offset);
    }

    // Month 14 of 2023 is Feb 2024 and day 0 of it is Jan 31. Hour 25 then gives Feb 1 01:00,
    // minute -1 gives 00:59 and second 61 gives 01:00:01.
    const fw::Date rolled(2023, 14, 0, 25, -1, 61);
    EXPECT_EQ(rolled.SQLDateTime(), "2024-02-01 01:00:01");
}

TEST_F(DateTest, CalendarPositions)
{
    struct Case {
        int year, month, day;
        int dayOfWeek, dayOfYear, weekOfYear;
    };
    // The days of the week run from 1 for Sunday to 7 for Saturday. Week 1 holds Jan 1, and each
    // Sunday opens a new week, so 2024-01-07 is in week 2.
    const Case cases[] = {
        {2024, 12, 12, 5, 347, 50},
        {2024, 1, 1, 2, 1, 1},
        {2024, 1, 6, 7, 6, 1},
        {2024, 1, 7, 1, 7, 2},
        {2024, 12, 31, 3, 366, 53},
        {2023, 12, 31, 1, 365, 53},
        {2023, 3, 1, 4, 60, 9},
        {2024, 3, 1, 6, 61, 9},
        {1904, 1, 1, 6, 1, 1},
        {1900, 12, 31, 2, 365, 53},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
        const fw::Date date(c.year, c.month, c.day, 12, 0, 0);
        EXPECT_EQ(date.DayOfWeek(), c.dayOfWeek);
        EXPECT_EQ(date.DayOfYear(), c.dayOfYear);
        EXPECT_EQ(date.WeekOfYear(), c.weekOfYear);
    }
}

TEST_F(DateTest, OffsetFollowsTheSeasonOfTheWallClock)
{
    struct Case {
        int month, day, hour, minute;
        double offset;
    };
    // In 2026 the New York clocks jump from 2:00 to 3:00 on March 8, and the hour from 1:00 to
    // 2:00 comes twice on November 1.
    const Case cases[] = {
        {1, 15, 12, 0, -5},
        {7, 15, 12, 0, -4},
        {3, 8, 1, 59, -5},
        {3, 8, 3, 0, -4},
        {3, 8, 2, 30, -5},   // skipped by the clocks: read with the offset before the change
        {11, 1, 1, 30, -4},  // repeated: the earlier of the two moments
        {11, 1, 2, 0, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "2026-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute);
        const fw::Date date(2026, c.month, c.day, c.hour, c.minute, 0);
        EXPECT_EQ(date.GMTOffset(), c.offset);
        EXPECT_EQ(date.Hour(), c.hour);
        // The moment is the wall clock read as UTC minus the offset. For the skipped 2:30 with -5
        // that is 07:30 UTC, while Hour() still gives 2.
        EXPECT_EQ(date.unixSeconds(),
                  utcMilliseconds(2026, c.month, c.day, c.hour, c.minute, 0) / 1000 - c.offset * 3600);
    }
}

TEST_F(DateTest, OffsetsInOddSecondsKeepWholeSeconds)
{
    // Before standard time the zone ran on local mean time, 4:56:02 behind GMT.
    fw::Date date(1880, 6, 1, 12, 0, 0);
    // The offset is stored in fractional hours, yet times 3600 it gives back exactly -17762
    // seconds.
    EXPECT_EQ(date.GMTOffset() * 3600, -(4 * 3600 + 56 * 60 + 2));
    date.setGMTOffset(0);
    // Setting the offset to 0 keeps the moment, so the wall clock moves ahead by 4:56:02.
    EXPECT_EQ(date.SQLDateTime(), "1880-06-01 16:56:02");
    date.setGMTOffset(-(4 * 3600 + 56 * 60 + 2) / 3600.0);
    EXPECT_EQ(date.SQLDateTime(), "1880-06-01 12:00:00");

    // 16:56:02 UTC is noon in local mean time, so a default-built date takes both the moment and
    // the offset of that time.
    fw::Date::setNowProvider([] { return utcMilliseconds(1880, 6, 1, 16, 56, 2); });
    EXPECT_EQ(fw::Date().SQLDateTime(), "1880-06-01 12:00:00");

    // An offset of -4:32:58 in hours is not exact; the shifted count lands a hair
    // below the whole second.
    fw::Date early(1904, 1, 1, 0, 0, 0, -16378 / 3600.0);
    early.setGMTOffset(0);
    EXPECT_EQ(early.SQLDateTime(), "1904-01-01 04:32:58");
}

TEST_F(DateTest, NormalisingAcrossTheSpringChangeKeepsTheOffset)
{
    fw::Date date(2026, 3, 7, 12, 0, 0);
    ASSERT_EQ(date.GMTOffset(), -5);
    const double before = date.TotalSeconds();

    // Day 9 falls after the spring change, but the date keeps its -5 offset. Its count therefore
    // moves by exactly two days, and the wall clock does not shift by an hour.
    date.setDay(date.Day() + 2);
    EXPECT_EQ(date.SQLDateTime(), "2026-03-09 12:00:00");
    EXPECT_EQ(date.TotalSeconds() - before, 2 * 86400);
    EXPECT_EQ(date.GMTOffset(), -5);

    // Hour -12 of March 9 is noon of March 8, one day after the start.
    date.setHour(-12);
    EXPECT_EQ(date.SQLDateTime(), "2026-03-08 12:00:00");
    EXPECT_EQ(date.TotalSeconds() - before, 86400);
}

TEST_F(DateTest, NowComesFromTheProviderWithItsOffset)
{
    struct Case {
        qint64 utc;
        double offset;
        const char* local;
    };
    const Case cases[] = {
        {utcMilliseconds(2026, 7, 4, 16, 30, 5, 250), -4, "2026-07-04 12:30:05"},
        {utcMilliseconds(2026, 1, 4, 16, 30, 5, 250), -5, "2026-01-04 11:30:05"},
        {utcMilliseconds(2026, 3, 8, 7, 0, 0), -4, "2026-03-08 03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.local);
        // The lambda holds a reference to c, which lives until the next pass installs a new
        // provider.
        fw::Date::setNowProvider([&] { return c.utc; });
        const fw::Date now;
        EXPECT_EQ(now.GMTOffset(), c.offset);
        EXPECT_EQ(now.SQLDateTime(), QString::fromLatin1(c.local));
        // The provider's milliseconds, including the .250, come back as the moment, so the count
        // is not cut to whole seconds.
        EXPECT_DOUBLE_EQ(now.unixSeconds(), double(c.utc) / 1000);
    }

    // The fraction of a second travels with the count and survives the field setters.
    fw::Date::setNowProvider([] { return utcMilliseconds(2026, 7, 4, 16, 30, 5, 900); });
    fw::Date now;
    // Only the minute changes. The .900 of a second stays in the count, and the check allows for
    // floating-point error.
    now.setMinute(31);
    EXPECT_EQ(now.Second(), 5);
    EXPECT_NEAR(now.unixSeconds(), double(utcMilliseconds(2026, 7, 4, 16, 31, 5, 900)) / 1000, 1e-6);

    // An empty provider returns the date to the real clock. The reading is then bracketed by two
    // clock reads, with 1 ms of slack for rounding.
    fw::Date::setNowProvider({});
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const fw::Date real;
    EXPECT_GE(real.unixSeconds() * 1000, double(before) - 1);
    EXPECT_LE(real.unixSeconds() * 1000, double(QDateTime::currentMSecsSinceEpoch()) + 1);
}

TEST_F(DateTest, ChangingTheOffsetKeepsTheMoment)
{
    // Reading a GMT text into a date that shows another zone: offset to 0, set, back.
    fw::Date date(2024, 1, 1, 0, 0, 0, 2);
    date.setGMTOffset(0);
    date.setSQLDateTime("2024-05-01 12:00:00");
    date.setGMTOffset(2);
    EXPECT_EQ(date.GMTOffset(), 2);
    EXPECT_EQ(date.SQLDateTime(), "2024-05-01 14:00:00");

    const double moment = date.unixSeconds();
    date.setGMTOffset(-9.5);
    // Moving from +2 to -9.5 hours takes 11.5 hours off the wall clock, and the moment stays the
    // same.
    EXPECT_EQ(date.SQLDateTime(), "2024-05-01 02:30:00");
    EXPECT_EQ(date.unixSeconds(), moment);

    // A failed read leaves the date as it was.
    date.setGMTOffset(0);
    // The bad text throws, and neither the offset nor the fields change.
    EXPECT_THROW(date.setSQLDateTime("yesterday"), fw::UnsupportedFormatException);
    EXPECT_EQ(date.GMTOffset(), 0);
    EXPECT_EQ(date.SQLDateTime(), "2024-05-01 12:00:00");
}

TEST_F(DateTest, MomentUsesTheDatesOwnOffsetEvenFromAnotherSeason)
{
    const fw::Date winter(2026, 1, 15, 12, 0, 0);
    ASSERT_EQ(winter.GMTOffset(), -5);

    // A date made in summer keeps the summer offset when given a stored winter count,
    // so the moment it names is an hour before the one the count was taken at; its
    // wall clock still reads the stored time.
    fw::Date::setNowProvider([] { return utcMilliseconds(2026, 7, 1, 12, 0, 0); });
    fw::Date stored;
    stored.setTotalSeconds(winter.TotalSeconds());
    EXPECT_EQ(stored.GMTOffset(), -4);
    EXPECT_EQ(stored.SQLDateTime(), "2026-01-15 12:00:00");
    // Jan 15 12:00 read at -4 is 16:00 UTC, while the winter date at -5 is 17:00 UTC.
    EXPECT_EQ(stored.unixSeconds(), winter.unixSeconds() - 3600);
    // Comparison goes by the moment, so the stored date is earlier even though its wall clock is
    // the same.
    EXPECT_TRUE(stored < winter);
}

TEST_F(DateTest, UnixSecondsAndQDateTime)
{
    const fw::Date epoch = fw::Date::fromUnixSeconds(0);
    // fromUnixSeconds takes its offset from the process zone at that moment.
    EXPECT_EQ(epoch.GMTOffset(), -5);
    EXPECT_EQ(epoch.SQLDateTime(), "1969-12-31 19:00:00");

    const double summerMoment = double(utcMilliseconds(2024, 7, 1, 13, 30, 15)) / 1000;
    const fw::Date summer = fw::Date::fromUnixSeconds(summerMoment);
    EXPECT_EQ(summer.GMTOffset(), -4);
    EXPECT_EQ(summer.SQLDateTime(), "2024-07-01 09:30:15");
    EXPECT_EQ(summer.unixSeconds(), summerMoment);

    fw::Date moved(2000, 1, 1, 0, 0, 0, 1);
    // setUnixSeconds keeps the date's own +1 offset, not New York's, and shows the moment on that
    // clock.
    moved.setUnixSeconds(0);
    EXPECT_EQ(moved.GMTOffset(), 1);
    EXPECT_EQ(moved.SQLDateTime(), "1970-01-01 01:00:00");

    const QDateTime qt = summer.toQDateTime();
    EXPECT_EQ(qt.offsetFromUtc(), -4 * 3600);
    EXPECT_EQ(qt.date(), QDate(2024, 7, 1));
    EXPECT_EQ(qt.time(), QTime(9, 30, 15));
    EXPECT_EQ(qt.toMSecsSinceEpoch(), utcMilliseconds(2024, 7, 1, 13, 30, 15));

    // 23:15:00.500 at +5:45 is 17:30:00.500 UTC. The offset comes from the QDateTime, not from the
    // process zone.
    const fw::Date fromQt =
        fw::Date::fromQDateTime(QDateTime(QDate(2024, 2, 29), QTime(23, 15, 0, 500), QTimeZone(5 * 3600 + 45 * 60)));
    EXPECT_EQ(fromQt.GMTOffset(), 5.75);
    EXPECT_EQ(fromQt.SQLDateTime(), "2024-02-29 23:15:00");
    EXPECT_EQ(fromQt.toQDateTime().toMSecsSinceEpoch(), utcMilliseconds(2024, 2, 29, 17, 30, 0, 500));

    ZoneScope india("Asia/Kolkata");
    EXPECT_EQ(fw::Date::fromUnixSeconds(0).SQLDateTime(), "1970-01-01 05:30:00");
    // A local-time QDateTime gets its offset from the process zone, which is now Kolkata.
    EXPECT_EQ(fw::Date::fromQDateTime(QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::LocalTime)).GMTOffset(), 5.5);
}

TEST_F(DateTest, SQLTextsRoundTrip)
{
    const char* const texts[] = {"2024-02-29 23:59:59", "1904-01-01 00:00:00", "2026-03-08 02:30:00",
                                 "0999-12-31 12:00:00", "2100-03-01 00:00:01"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        fw::Date date(2000, 1, 1);
        date.setSQLDateTime(QString::fromLatin1(text));
        EXPECT_EQ(date.SQLDateTime(), QString::fromLatin1(text));
        // SQLDate gives the first ten characters of the SQL date-time text.
        EXPECT_EQ(date.SQLDate(), QString::fromLatin1(text).left(10));
        fw::Date copy(1990, 5, 5, 5, 5, 5);
        copy.setSQLDateTime(date.SQLDateTime());
        EXPECT_EQ(copy.TotalSeconds(), date.TotalSeconds());
    }

    fw::Date::setNowProvider([] { return utcMilliseconds(2026, 7, 4, 16, 30, 5, 900); });
    fw::Date date;
    // setSQLDate sets midnight and keeps the July offset of -4. The count still matches a date
    // built in February, because the count follows the wall clock only.
    date.setSQLDate("2023-02-28");
    EXPECT_EQ(date.SQLDateTime(), "2023-02-28 00:00:00");
    EXPECT_EQ(date.GMTOffset(), -4);
    EXPECT_EQ(date.TotalSeconds(), fw::Date(2023, 2, 28).TotalSeconds());
}

TEST_F(DateTest, MalformedSQLTextIsRefused)
{
    // Only the exact form YYYY-MM-DD HH:MM:SS, with ASCII digits and real calendar values, may be
    // read.
    const char* const dateTimes[] = {
        "",
        "2024-01-01",
        "2024-1-01 00:00:00",
        "2024-01-01T00:00:00",
        " 2024-01-01 00:00:00",
        "2024-01-01 00:00:00 ",
        "2024-01-01 00:00:00\n",
        "2024-01-01 00:00",
        "2024-02-30 00:00:00",
        "2023-02-29 00:00:00",
        "2024-13-01 00:00:00",
        "2024-00-10 00:00:00",
        "2024-01-00 00:00:00",
        "2024-01-01 24:00:00",
        "2024-01-01 00:60:00",
        "2024-01-01 00:00:60",
        "abcd-ef-gh ij:kl:mn",
        "\xef\xbc\x92\xef\xbc\x90\xef\xbc\x92\xef\xbc\x94-01-01 00:00:00",  // full-width digits
    };
    for (const char* text : dateTimes) {
        SCOPED_TRACE(text);
        fw::Date date(2000, 6, 1, 8, 0, 0);
        const double before = date.TotalSeconds();
        EXPECT_THROW(date.setSQLDateTime(QString::fromUtf8(text)), fw::UnsupportedFormatException);
        // A refused text leaves the count as it was.
        EXPECT_EQ(date.TotalSeconds(), before);
    }

    // setSQLDate needs exactly YYYY-MM-DD, so a time part or a trailing newline is refused too.
    const char* const dates[] = {"", "2024-01-01 00:00:00", "2024/01/01", "2024-02-30", "24-01-01", "2024-01-01\n"};
    for (const char* text : dates) {
        SCOPED_TRACE(text);
        fw::Date date(2000, 6, 1);
        EXPECT_THROW(date.setSQLDate(QString::fromUtf8(text)), fw::UnsupportedFormatException);
    }

    try {
        fw::Date(2000, 1, 1).setSQLDateTime("2024-02-30 00:00:00");
        FAIL() << "no exception";
    } catch (const fw::UnsupportedFormatException& e) {
        // The exception text must contain the refused input.
        EXPECT_NE(std::string(e.what()).find("2024-02-30 00:00:00"), std::string::npos);
    }
}

TEST_F(DateTest, EnglishTexts)
{
    struct Case {
        fw::Date date;
        const char *abbreviated, *shortDate, *longDate, *shortTime, *longTime;
    };
    // Midnight shows as 12 AM and noon as 12 PM. Short dates drop leading zeros and use two-digit
    // years.
    const Case cases[] = {
        {fw::Date(2024, 12, 12, 22, 47, 30), "Dec 12, 2024", "12/12/24", "Thursday, December 12, 2024", "10:47 PM",
         "10:47:30 PM"},
        {fw::Date(2005, 3, 5, 0, 5, 9), "Mar 5, 2005", "3/5/05", "Saturday, March 5, 2005", "12:05 AM",
         "12:05:09 AM"},
        {fw::Date(2000, 9, 30, 12, 0, 0), "Sep 30, 2000", "9/30/00", "Saturday, September 30, 2000", "12:00 PM",
         "12:00:00 PM"},
        {fw::Date(1999, 5, 1, 11, 59, 59), "May 1, 1999", "5/1/99", "Saturday, May 1, 1999", "11:59 AM",
         "11:59:59 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.abbreviated);
        EXPECT_EQ(c.date.AbbreviatedDate(), QString::fromLatin1(c.abbreviated));
        EXPECT_EQ(c.date.ShortDate(), QString::fromLatin1(c.shortDate));
        EXPECT_EQ(c.date.LongDate(), QString::fromLatin1(c.longDate));
        EXPECT_EQ(c.date.ShortTime(), QString::fromLatin1(c.shortTime));
        EXPECT_EQ(c.date.LongTime(), QString::fromLatin1(c.longTime));
    }
}

TEST_F(DateTest, DatesCompareByMoment)
{
    // New York is at -4 in May and London's date is given +1, so both are 12:00 GMT.
    const fw::Date newYork(2024, 5, 1, 8, 0, 0);  // 12:00 GMT
    const fw::Date london(2024, 5, 1, 13, 0, 0, 1);
    const fw::Date later(2024, 5, 1, 8, 0, 1);

    EXPECT_TRUE(newYork == london);
    EXPECT_FALSE(newYork != london);
    EXPECT_TRUE(newYork < later);
    EXPECT_TRUE(later > london);
    EXPECT_TRUE(newYork <= london);
    EXPECT_TRUE(later >= newYork);

    // A copy is independent: changing it leaves later unchanged.
    fw::Date copy = later;
    copy.setSecond(0);
    EXPECT_EQ(later.Second(), 1);
    EXPECT_TRUE(copy == newYork);
}

// What the C library says of the process zone at a moment, read afresh.
qint64 libraryOffset(qint64 utcSeconds)
{
    // tzset makes the library read TZ again, because localtime_r need not do so.
    tzset();
    const time_t t = time_t(utcSeconds);
    struct tm local {};
    localtime_r(&t, &local);
    // tm_gmtoff is in seconds east of GMT.
    return local.tm_gmtoff;
}

TEST_F(DateTest, RememberedOffsetsMatchTheZoneAroundEveryChange)
{
    // Half-hour summer time, a change at midnight, two extra changes a year, a skipped day,
    // changes a minute after midnight and an offset in odd seconds that ended in 1972.
    for (const char* zone : {"America/New_York", "Australia/Lord_Howe", "America/Sao_Paulo", "Africa/Casablanca",
                             "Pacific/Apia", "America/St_Johns", "Africa/Monrovia"}) {
        SCOPED_TRACE(zone);
        ZoneScope scope(zone);
        const QDateTime from(QDate(1970, 1, 1), QTime(0, 0), QTimeZone::utc());
        const QDateTime to(QDate(2028, 1, 1), QTime(0, 0), QTimeZone::utc());
        std::vector<qint64> moments;
        for (const QTimeZone::OffsetData& change : QTimeZone(zone).transitions(from, to)) {
            const qint64 at = change.atUtc.toSecsSinceEpoch();
            // These offsets probe each change just before it, at it, just after it, and about half
            // an hour and an hour on either side.
            for (const qint64 delta : {-3601, -1800, -1, 0, 1, 1799, 3600})
                moments.push_back(at + delta);
        }
        // A step one second short of a day makes the sampled time of day creep back by a second on
        // each pass, so the samples do not all fall at midnight.
        for (qint64 t = from.toSecsSinceEpoch(); t < to.toSecsSinceEpoch(); t += 86399)
            moments.push_back(t);
        for (const qint64 t : moments) {
            SCOPED_TRACE(t);
            // The date's offset in hours, times 3600, must equal the library's offset in seconds
            // for every sampled moment.
            ASSERT_EQ(fw::Date::fromUnixSeconds(double(t)).GMTOffset() * 3600, double(libraryOffset(t)));
        }
    }
}

TEST_F(DateTest, AChangedTimeZoneIsFollowedAtOnce)
{
    // TZ is changed without telling the C library: dates must notice by themselves.
    struct Case {
        const char* zone;
        double january;
        double july;
    };
    const Case cases[] = {
        {"Europe/Berlin", 1, 2},
        {"America/New_York", -5, -4},
        {"Australia/Lord_Howe", 11, 10.5},
        {"", 0, 0},
        {"Asia/Kolkata", 5.5, 5.5},
        {"America/New_York", -5, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.zone);
        // TZ is set without calling tzset. An empty value is expected to give GMT, so both offsets
        // are 0.
        qputenv("TZ", c.zone);
        EXPECT_EQ(fw::Date(2026, 1, 15, 12, 0, 0).GMTOffset(), c.january);
        EXPECT_EQ(fw::Date(2026, 7, 1, 12, 0, 0).GMTOffset(), c.july);
        // The moment is whole seconds of 12:00 UTC in July, so this checks the zone lookup from a
        // moment as well as from a wall clock.
        EXPECT_EQ(fw::Date::fromUnixSeconds(double(utcMilliseconds(2026, 7, 1, 12, 0, 0) / 1000)).GMTOffset(), c.july);
    }
}

}
