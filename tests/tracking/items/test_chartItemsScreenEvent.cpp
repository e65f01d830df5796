/*
 * Tests shChartScreenEvent.collectInformation. It reads the sleep session's settings and
 * assertions, and counts the type-5 reasons recorded anywhere in the sleep's span, whatever
 * session they belong to. Once loaded, a second call leaves the counts as they were. A missing row
 * throws and leaves the item unloaded.
 */
#include "support/HistoryFixture.h"
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>

namespace {

// Type 2 with value '0' picks the sleep's start row rather than its wake row.
qint64 startRowOf(nocturoDatabase& database, const QString& UUID)
{
    fw::RowSet rows = database.SelectSQL("SELECT rowid FROM events WHERE sessionUUID = ? AND type = 2 AND value = '0'", UUID);
    return rows.Column("rowid").Int64Value();
}

class chartScreenEvents : public testing::Test {
protected:
    testsupport::HistoryFixture history;
    const fw::Date start{2024, 3, 4, 22, 0, 0};
    const fw::Date end{2024, 3, 5, 6, 0, 0};

    shChartScreenEvent sleepItem(const testsupport::sleepDetails& details = {})
    {
        const QString UUID = history.addSleep(start, end, details);
        // The item is built from the start row, with no log data.
        return shChartScreenEvent("Screen Off", start, end, startRowOf(history.database(), UUID), {});
    }
};

TEST_F(chartScreenEvents, LoadSettingsAssertionsAndDarkWakeReasonsOnce)
{
    testsupport::sleepDetails details;
    details.settings = "Sleep: 10";
    details.assertions = "PreventUserIdleSystemSleep";
    shChartScreenEvent item = sleepItem(details);
    EXPECT_EQ(item.mAhDischargedTotal, 0);
    EXPECT_EQ(item.frameRect(), Foundation::NSMakeRect(0, 0, 0, 0));
    struct DarkWake {
        fw::Date at;
        const char* reason;
    };
    // The first and last second of the span count; another sleep's row inside it counts too.
    const DarkWake wakes[] = {
        {start, "R1"},
        {end, "R1"},
        {fw::Date(2024, 3, 5, 1, 0, 0), "R2"},
        {fw::Date(2024, 3, 5, 2, 0, 0), ""},
        {fw::Date(2024, 3, 5, 3, 0, 0), "Preparing to Sleep"},
        {fw::Date(2024, 3, 4, 21, 59, 59), "outside"},
        {fw::Date(2024, 3, 5, 6, 0, 1), "outside"},
    };
    for (const DarkWake& w : wakes)
        history.addEvent(w.at, 5, w.reason, "another-sleep");

    nocturoDatabase& database = history.database();
    item.collectInformation(database);
    EXPECT_EQ(item.settings, "Sleep: 10");
    EXPECT_EQ(item.assertions, "PreventUserIdleSystemSleep");
    using reasons = std::vector<std::pair<qint64, QString>>;
    // R1 counts twice because both end seconds are inside the span, and R2 once. The empty reason,
    // "Preparing to Sleep" and the two rows one second outside are left out. Each pair holds the
    // count and then the reason.
    EXPECT_EQ(item.insomniaReasons, (reasons{{2, "R1"}, {1, "R2"}}));

    // R3 is inside the span but added after the first load. The size staying at 2 shows the second
    // call does not reload.
    history.addEvent(fw::Date(2024, 3, 5, 4, 0, 0), 5, "R3");
    item.collectInformation(database);
    EXPECT_EQ(item.insomniaReasons.size(), 2u);
}

TEST_F(chartScreenEvents, ASleepWithoutDarkWakesHasNoReasons)
{
    shChartScreenEvent item = sleepItem();
    item.collectInformation(history.database());
    EXPECT_TRUE(item.insomniaReasons.empty());
    EXPECT_TRUE(item.hasCollectedData());
}

TEST_F(chartScreenEvents, AMissingRowFailsAndLoadsAgainLater)
{
    // Row 999 is absent, so the call throws and hasCollectedData stays false.
    shChartScreenEvent item("Screen Off", start, end, 999, {});
    EXPECT_THROW(item.collectInformation(history.database()), fw::DatabaseException);
    EXPECT_FALSE(item.hasCollectedData());
}

}  // namespace
