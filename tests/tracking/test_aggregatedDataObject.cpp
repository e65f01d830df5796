/*
 * Tests aggregatedDataObject. A default record is all zeros and empty. setSQLSelectTimeRange
 * builds a WHERE fragment and its bound values. The fixture appends them to a calendar-style query
 * and checks which sleeps, wakes and notes around 1 March 03:00 the period picks up.
 */
#include "support/HistoryFixture.h"
#include "tracking/aggregatedDataObject.h"

#include <QStringList>
#include <gtest/gtest.h>

#include <map>

namespace {

TEST(aggregatedDataObject, StartsEmpty)
{
    const aggregatedDataObject record;
    EXPECT_EQ(record.wakeupTimeAveragePercent, 0);
    EXPECT_EQ(record.wakeUpsTotalCount, 0);
    EXPECT_EQ(record.screenOffTimeTotal, 0);
    EXPECT_EQ(record.wakeupTimeAverageRadius, 0);
    EXPECT_TRUE(record.dailyAverages.isEmpty());
    EXPECT_TRUE(record.insomniaWakeReasons.isEmpty());
    EXPECT_TRUE(record.screenWakeReasons.isEmpty());
    EXPECT_TRUE(record.SQLSelectTimeRange.isEmpty());
    EXPECT_TRUE(record.SQLSelectTimeRangeValues.empty());
}

// A night and a half around the first instant of a period (1 March, 03:00): what the
// calendar's period statement finds with the record's condition.
class PeriodCondition : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One sleep ends at 02:00, and the long night runs to 07:00 with dark wakes at 02:30 and
        // 04:00. A third sleep ends exactly at 03:00 and has no wake row. Two notes fall on either
        // side of 03:00.
        names[history.addSleep({2024, 2, 28, 22, 0, 0}, {2024, 3, 1, 2, 0, 0})] = "ended before";
        const QString night = history.addSleep({2024, 2, 29, 23, 0, 0}, {2024, 3, 1, 7, 0, 0});
        names[night] = "ends after";
        names[history.addSleep({2024, 3, 1, 1, 0, 0}, {2024, 3, 1, 3, 0, 0}, {.wakeRow = false})] = "ends at start";
        history.addDarkWake(night, {2024, 3, 1, 2, 30, 0}, {2024, 3, 1, 2, 31, 0}, "early");
        history.addDarkWake(night, {2024, 3, 1, 4, 0, 0}, {2024, 3, 1, 4, 1, 0}, "late");
        history.addNote({2024, 3, 1, 2, 59, 59}, "just before");
        history.addNote({2024, 3, 1, 3, 0, 0}, "at start");
    }

    // The rows the period statement of the calendar selects, oldest first.
    QStringList select(const aggregatedDataObject& record)
    {
        // The fragment must end with a space, because ORDER BY is appended straight after it. A
        // type-2 row with value "0" is a sleep start, shown with its name; other type-2 rows are
        // wakes.
        const QString sql = QStringLiteral(
                                "SELECT events.rowid, events.startTotalSeconds, events.type, events.value, "
                                "events.sessionUUID, sessions.endTotalSeconds FROM events LEFT JOIN sessions ON "
                                "events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions on events.sessionUUID = "
                                "sleepSessions.UUID WHERE ") +
                            record.SQLSelectTimeRange + QStringLiteral("ORDER BY startTotalSeconds ASC");
        QStringList rows;
        for (auto& row : history.database().SelectSQL(sql, record.SQLSelectTimeRangeValues)) {
            const qint64 type = row.Column("type").IntegerValue();
            const QString value = row.Column("value").StringValue();
            if (type == 2 && value == "0")
                rows << "sleep " + names[row.Column("sessionUUID").StringValue()];
            else if (type == 2)
                rows << "wake";
            else
                rows << QString::number(type) + " " + value;
        }
        return rows;
    }

    testsupport::HistoryFixture history;
    std::map<QString, QString> names;
};

TEST_F(PeriodCondition, SelectsWhatEndsOrStartsInThePeriod)
{
    const double start = fw::Date(2024, 3, 1, 3, 0, 0).TotalSeconds();
    struct Case {
        const char* name;
        double firstSecond;
        QStringList rows;
    };
    // From 03:00 the query finds both sleeps that end at or after that second, the note at 03:00,
    // the 04:00 dark wake and the long night's 07:00 wake. The sleep ending at 02:00, the 02:30
    // dark wake and the 02:59:59 note drop out.
    const QStringList fromThree = {"sleep ends after", "sleep ends at start", "13 at start", "5 late", "wake"};
    const Case cases[] = {
        {"at 03:00", start, fromThree},
        {"a fraction after 03:00 is the same second", start + 0.4, fromThree},
        {"a second before 03:00", start - 1, {"sleep ends after", "sleep ends at start", "13 just before", "13 at start",
                                              "5 late", "wake"}},
        {"after the last row", start + 4 * 3600 + 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        aggregatedDataObject record;
        record.setSQLSelectTimeRange(c.firstSecond);
        EXPECT_TRUE(record.SQLSelectTimeRange.endsWith(' '));
        EXPECT_EQ(select(record), c.rows);
    }
}

}
