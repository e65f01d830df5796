// The fourteen day sums of the shown period: screen-off time on the left, dark-wake time
// on the right.
#include "history/calendar/calendarViewBase.h"

#include "support/TimeZoneScope.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// A moment on the day so many days before the newest day N, 2024-12-13; the period
// begins at 03:00 on day N - 14.
fw::Date onDay(int daysBeforeNewest, int hour, int minute = 0, int second = 0)
{
    return fw::Date(2024, 12, 13 - daysBeforeNewest, hour, minute, second);
}

// Builds a group of the given kind from start to end; a dark wake takes one extra constructor
// argument, chosen at compile time. rects is filled with the per-day pieces from cutIntoDays,
// which calculateDailyAverages sums.
template <class Group>
std::shared_ptr<shChartGroup> spanning(const fw::Date& start, const fw::Date& end)
{
    std::shared_ptr<shChartGroup> group;
    if constexpr (std::is_same_v<Group, shChartDarkWake>)
        group = std::make_shared<shChartDarkWake>(QStringLiteral("Dark wake"), start, end, 1, QString(), nullptr);
    else
        group = std::make_shared<Group>(QStringLiteral("Sleep"), start, end, 1, QString());
    group->rects = shChartGroup::cutIntoDays(start, end);
    return group;
}

TEST(CalendarDailyAverages, EachWholeDayOfThePeriodSumsItsScreenOffAndDarkWakeTime)
{
    // A fixed UTC zone pins the midnights that split the days.
    testsupport::TimeZoneScope zone("UTC");
    struct Expect {
        int index;
        double left;
        double right;
    };
    struct Case {
        const char* what;
        std::vector<std::shared_ptr<shChartGroup>> screenOff, darkWakes, itemsOfInterest;
        std::vector<Expect> expected;  // every other day stays (0, 0)
    };
    // Index 13 is the newest day N and index 0 is N - 13. Trace: a night from 23:00 on N - 1 to
    // 07:00 on N puts 3600 s on index 12 and 25200 s on index 13. A night from 22:00 on N - 14 to
    // 06:00 on N - 13 adds only its 21600 s after midnight to index 0, since day N - 14 has no
    // slot.
    const Case cases[] = {
        {"no items", {}, {}, {}, {}},
        {"a night across midnight",
         {spanning<shChartScreenEvent>(onDay(1, 23), onDay(0, 7))},
         {},
         {},
         {{12, 3600, 0}, {13, 7 * 3600, 0}}},
        {"the part before the first whole day is not counted",
         {spanning<shChartScreenEvent>(onDay(14, 22), onDay(13, 6))},
         {},
         {},
         {{0, 6 * 3600, 0}}},
        {"a dark wake counts once in either list",
         {},
         {spanning<shChartDarkWake>(onDay(3, 2), onDay(3, 2, 5))},
         {spanning<shChartDarkWake>(onDay(2, 2), onDay(2, 2, 5))},
         {{10, 0, 300}, {11, 0, 300}}},
        {"a flagged session adds nothing, its dark wakes still do",
         {},
         {},
         {spanning<shChartScreenEvent>(onDay(1, 23), onDay(0, 7)), spanning<shChartDarkWake>(onDay(0, 3), onDay(0, 3, 10))},
         {{13, 0, 600}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendarViewBase calendar(nullptr);
        calendar.overviewData = std::make_shared<aggregatedDataObject>();
        // Despite its name this is the start of the period, 03:00 on day N - 14.
        calendar.calendarEndDate = onDay(14, 3);
        calendar.screenOff = c.screenOff;
        calendar.darkWakes = c.darkWakes;
        calendar.itemsOfInterest = c.itemsOfInterest;
        calendar.calculateDailyAverages();
        // Calling twice checks that the sums are rebuilt, not added to.
        calendar.calculateDailyAverages();  // a second call gives the same list

        const auto& days = calendar.overviewData->dailyAverages;
        ASSERT_EQ(days.size(), 14);
        for (int index = 0; index < 14; ++index) {
            // Days not listed in the case expect zero on both sides.
            Expect want{index, 0, 0};
            for (const Expect& e : c.expected)
                if (e.index == index)
                    want = e;
            EXPECT_DOUBLE_EQ(days[index].first.toDouble(), want.left) << "day " << index;
            EXPECT_DOUBLE_EQ(days[index].second.toDouble(), want.right) << "day " << index;
        }
    }
}

TEST(CalendarDailyAverages, WithoutOverviewDataNothingHappens)
{
    calendarViewBase calendar(nullptr);
    // With no overview data the call neither creates one nor fails.
    calendar.calculateDailyAverages();
    EXPECT_EQ(calendar.overviewData, nullptr);
}

}
