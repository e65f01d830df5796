/*
 * Checks how a group of process assertions reduces its members to one duration and to a text
 * summary. The held helper builds members as time spans measured from a fixed moment,
 * calculateTime is expected to count covered time once however the spans overlap or are ordered,
 * and itemSummary gives one line per member. A member without a date makes both calls throw
 * pmAssertionMissingDate.
 */
#include "tracking/assertions/pmProcessAssertionGroup.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <utility>
#include <vector>

namespace {

// A member held from `start` to `end`, in seconds after a fixed moment.
pmProcessAssertionRef held(double start, double end)
{
    // Only dateTime and duration are set; every other field keeps its default, so the summary test
    // fills the creator fields itself.
    auto member = std::make_shared<pmProcessAssertion>();
    fw::Date date(2024, 1, 15, 3, 0, 0);
    // The offset is added to the total seconds of 03:00:00 on that day, so held(120, 3845) starts
    // at 03:02:00 and lasts 3725 s.
    date.setTotalSeconds(date.TotalSeconds() + start);
    member->dateTime = date;
    member->duration = end - start;
    return member;
}

// The group duration is the length of the union of the member spans, in any order. For "last joins
// two", [0,30], [50,80] and [20,60] merge into [0,80], giving 80; for "gap not counted", [0,10]
// and [20,30] give 10+10 = 20.
TEST(pmProcessAssertionGroup, CalculateTimeCountsCoveredTimeOnce)
{
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> members;
        double expected;
    };
    const Case cases[] = {
        {"no members", {}, 0},
        {"one member", {{0, 90}}, 90},
        {"touching", {{0, 60}, {60, 120}}, 120},
        {"inside, outer first", {{0, 100}, {20, 50}}, 100},
        {"inside, inner first", {{20, 50}, {0, 100}}, 100},
        {"last absorbs two", {{20, 50}, {60, 70}, {0, 100}}, 100},
        {"last joins two", {{0, 30}, {50, 80}, {20, 60}}, 80},
        {"gap not counted", {{0, 10}, {20, 30}}, 20},
        {"chain through three", {{0, 10}, {20, 30}, {40, 50}, {5, 45}}, 50},
        {"same twice", {{5, 15}, {5, 15}}, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pmProcessAssertionGroup group;
        for (const auto& [start, end] : c.members)
            group.item.push_back(held(start, end));
        group.calculateTime();
        EXPECT_DOUBLE_EQ(group.duration, c.expected);
        // Merging must leave each member's own duration unchanged; the first member is checked
        // against its span.
        if (!c.members.empty()) {
            EXPECT_DOUBLE_EQ(group.item.front()->duration, c.members.front().second - c.members.front().first);
        }
    }
}

// An empty group gives an empty summary. Each line shows the start and the held time broken into
// hours, minutes and seconds (3725 s is "1h 2m 5s"). A creator application name is preferred over
// a creator PID, and a member with neither gets no "Created for" part.
TEST(pmProcessAssertionGroup, ItemSummaryHasOneLinePerMember)
{
    pmProcessAssertionGroup group;
    EXPECT_EQ(group.itemSummary(), "");

    struct Member {
        double start;
        double held;
        const char* pid;
        const char* application;
    };
    const Member members[] = {
        {0, 90, "", ""},
        {120, 3725, "600", "Safari"},  // the application wins over the process ID
        {7200, 5, "612", ""},
    };
    for (const Member& m : members) {
        auto member = held(m.start, m.start + m.held);
        member->createdForPID = m.pid;
        member->createdForApplicationName = m.application;
        group.item.push_back(member);
    }
    const QStringList lines = group.itemSummary().split('\n');
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], "Jan 15, 2024 at 3:00 AM - 1m 30s");
    EXPECT_EQ(lines[1], "Jan 15, 2024 at 3:02 AM - 1h 2m 5s - Created for \"Safari\".");
    EXPECT_EQ(lines[2], "Jan 15, 2024 at 5:00 AM - 5s - Created for PID \"612\".");

    // A member built without a date makes the whole summary throw instead of skipping that member.
    group.item.push_back(std::make_shared<pmProcessAssertion>());
    EXPECT_THROW(group.itemSummary(), pmAssertionMissingDate);
}

// A member with no date, or a null member, makes calculateTime throw before it writes the group's
// duration, so the earlier value 42 survives both times.
TEST(pmProcessAssertionGroup, MemberWithoutDateLeavesDurationAsItWas)
{
    pmProcessAssertionGroup group;
    group.duration = 42;
    group.item.push_back(held(0, 10));
    group.item.push_back(std::make_shared<pmProcessAssertion>());
    EXPECT_THROW(group.calculateTime(), pmAssertionMissingDate);
    EXPECT_DOUBLE_EQ(group.duration, 42);

    group.item.back() = nullptr;
    EXPECT_THROW(group.calculateTime(), pmAssertionMissingDate);
    EXPECT_DOUBLE_EQ(group.duration, 42);
}

} // namespace
