/*
 * Tests how shChartDarkWake turns process assertions into its activity list.
 * summerizeActivityAssertions fits each assertion's last event into the dark wake's ten minutes.
 * collateActivity merges related records into named groups, counts overlapping time once and
 * orders the result longest first. The helpers place every record relative to kStart, so the times
 * in the tables are seconds from 01:00.
 */
#include "tracking/assertions/pmProcessAssertionGroup.h"
#include "tracking/items/shChartDarkWake.h"

#include <gtest/gtest.h>

namespace {

const fw::Date kStart(2024, 3, 5, 1, 0, 0);
const fw::Date kEnd(2024, 3, 5, 1, 10, 0);

// Returns kStart moved by the given seconds; negative values lie before the dark wake.
fw::Date at(double secondsFromStart)
{
    fw::Date date = kStart;
    date.setTotalSeconds(kStart.TotalSeconds() + secondsFromStart);
    return date;
}

// pid comes from the process name. id defaults to the process, message and start joined, so two
// records share an id only when one is passed, as the created and released pair of "a" does.
pmProcessAssertionRef record(const QString& process, const QString& message, const QString& type, double from,
                             double duration, const QString& action = "Created", const QString& id = {})
{
    auto a = std::make_shared<pmProcessAssertion>();
    a->processName = process;
    a->pid = process + "-pid";
    a->message = message;
    a->assertionType = type;
    a->dateTime = at(from);
    a->duration = duration;
    a->action = action;
    a->id = id.isEmpty() ? process + message + QString::number(from) : id;
    return a;
}

shChartDarkWake darkWake()
{
    // Every test item spans kStart to kEnd, which is 600 s, with no extra text.
    return shChartDarkWake("Insomnia", kStart, kEnd, 1, {}, nullptr);
}

TEST(chartDarkWakeActivity, SummaryFitsEachAssertionsLastEventIntoTheDarkWake)
{
    shChartDarkWake item = darkWake();
    EXPECT_TRUE(item.summerizeActivityAssertions().empty());
    // The two events of "a" share id 1 and collapse to the released one, 10 for 30 s. "b", created
    // 300 s before and never released, fills the whole 600 s. "c" ended at -10 and is dropped.
    // "d", a MaintenanceWake that also ended before the start, is kept unchanged. "e" ends exactly
    // at 0 and stays as a zero-length entry.
    item.activity = {
        record("a", "created then released", "BackgroundTask", 10, 0, "Created", "1"),
        record("a", "created then released", "BackgroundTask", 10, 30, "Released", "1"),
        record("b", "held from before", "BackgroundTask", -300, 0, "Created"),
        record("c", "ended before", "PreventUserIdleSystemSleep", -20, 10, "Released"),
        record("d", "woke it", "MaintenanceWake", -20, 10, "Released"),
        record("e", "ended at the start", "BackgroundTask", -20, 20, "TimedOut"),
    };
    struct Case {
        const char* message;
        double from, duration;
    };
    // The expected order is b, a, d, e, with durations 600, 30, 10 and 0.
    const Case expected[] = {
        {"held from before", 0, 600}, {"created then released", 10, 30}, {"woke it", -20, 10}, {"ended at the start", 0, 0},
    };
    // The second pass must give the same list, so a summary may not alter what a later call sees.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const pmAssertionList result = item.summerizeActivityAssertions();
        ASSERT_EQ(result.size(), std::size(expected));
        for (size_t i = 0; i < result.size(); ++i) {
            SCOPED_TRACE(expected[i].message);
            const auto a = std::dynamic_pointer_cast<pmProcessAssertion>(result[i]);
            EXPECT_EQ(a->message, expected[i].message);
            EXPECT_EQ(a->dateTime, at(expected[i].from));
            EXPECT_EQ(a->duration, expected[i].duration);
        }
    }
}

TEST(chartDarkWakeActivity, CollationGroupsFamiliesAndSharedNames)
{
    struct Case {
        const char* name;
        pmAssertionList given;
        std::vector<std::pair<QString, double>> expected;  // message, duration
    };
    const auto audio = [](const QString& type, double from) {
        return record("coreaudiod", "com.apple.audio.context12.preventuseridlesleep", type, from, 10);
    };
    auto forApp = audio("PreventUserIdleSystemSleep", 0);
    forApp->createdForApplicationName = "Music";
    auto secondHolder = record("other", "shared", "BackgroundTask", 5, 10);
    // Durations merge overlaps: runningboardd 0–50 and 20–70 join to 70, and 10 more at 200 gives
    // 80. Only the cloudd pair, which takes CLOUDD as the same name, reaches 6 (1 at 0 plus 5 at
    // 10), so it is "2 sessions". Among the rest, backupd with backupd-helper gives 2 and the two
    // nsurlsessiond records give 1. A single cloudd record keeps its own message, and audio of two
    // types stays apart. The kernel assertion and the null entry are dropped.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"error trackers",
         {record("runningboardd", "x", "T", 0, 50), record("runningboardd", "y", "T", 20, 50),
          record("runningboardd", "z", "U", 200, 10)},
         {{"3 Error trackers", 80}}},
        {"one cloud session", {record("cloudd", "sync", "T", 0, 5)}, {{"sync", 5}}},
        {"audio of one type", {audio("A", 0), audio("A", 100)}, {{"2 Unattached audio processes", 20}}},
        {"audio of two types", {audio("A", 0), audio("B", 100)},
         {{"com.apple.audio.context12.preventuseridlesleep", 10}, {"com.apple.audio.context12.preventuseridlesleep", 10}}},
        {"audio for an application",
         {forApp, record("other", "com.apple.audio.context12.preventuseridlesleep", "PreventUserIdleSystemSleep", 100, 10)},
         {{"com.apple.audio.context12.preventuseridlesleep", 20}}},
        {"families", {record("nsurlsessiond", "a", "T", 0, 1), record("nsurlsessiond", "b", "T", 0, 1),
                      record("backupd", "a", "T", 0, 1), record("backupd-helper", "b", "T", 10, 1),
                      record("cloudd", "a", "T", 0, 1), record("CLOUDD", "b", "T", 10, 5)},
         {{"2 sessions", 6}, {"2 backup events", 2}, {"2 transactions", 1}}},
        {"longest first", {record("p", "50", "T", 0, 50), record("p", "300", "T", 0, 300), record("p", "120", "T", 0, 120),
                           std::make_shared<pmKernelAssertion>(), nullptr},
         {{"300", 300}, {"120", 120}, {"50", 50}}},
        {"two holders of one name", {record("first", "shared", "BackgroundTask", 0, 10), secondHolder},
         {{"shared", 15}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        shChartDarkWake item = darkWake();
        const pmAssertionList result = item.collateActivity(c.given);
        ASSERT_EQ(result.size(), c.expected.size());
        for (size_t i = 0; i < result.size(); ++i) {
            const auto a = std::dynamic_pointer_cast<pmProcessAssertion>(result[i]);
            EXPECT_EQ(a->message, c.expected[i].first);
            EXPECT_EQ(a->duration, c.expected[i].second);
        }
    }
}

TEST(chartDarkWakeActivity, AGroupTakesItsFirstMembersOwner)
{
    const pmAssertionList given = {record("first", "shared", "BackgroundTask", 0, 10),
                                   record("second", "shared", "BackgroundTask", 5, 10)};
    shChartDarkWake item = darkWake();
    const pmAssertionList result = item.collateActivity(given);
    ASSERT_EQ(result.size(), 1u);
    // The group takes processName and pid from its first member, and item keeps both members in
    // order.
    const auto group = std::dynamic_pointer_cast<pmProcessAssertionGroup>(result[0]);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->processName, "first");
    EXPECT_EQ(group->pid, "first-pid");
    EXPECT_EQ(group->item.size(), 2u);
    // The members themselves are unchanged.
    EXPECT_EQ(group->item[1]->duration, 10);
}

}  // namespace
