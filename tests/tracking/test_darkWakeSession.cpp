/*
 * Tests darkWakeSession, which writes one darkWakeStretch into a sleepTrackerDatabase as an events
 * row and a sessions row. The fixture connects a fresh history in a temporary folder under UTC. It
 * also builds a 750-second stretch with fixed UUIDs, reasons, line positions and battery values.
 * Each test changes one field of that stretch and checks what store or options produces.
 */
#include "tracking/darkWakeSession.h"

#include "trackingTestSupport.h"

#include "tracking/sleepTrackerDatabase.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class DarkWakeSessionTest : public ::testing::Test {
protected:
    DarkWakeSessionTest()
    {
        history.file = folder.filePath("sleepHistory.sqlite");
        history.connect();
    }

    // Builds a date from SQL date-time text.
    static fw::Date at(const char* text)
    {
        fw::Date date;
        date.setSQLDateTime(text);
        return date;
    }

    darkWakeStretch stretch() const
    {
        darkWakeStretch made;
        made.UUID = "D0000000-0000-0000-0000-000000000001";
        made.sleepSessionUUID = "S0000000-0000-0000-0000-000000000001";
        // 01:00:00 to 01:12:30 is 750 seconds, the gap later checked between the stored start and
        // end.
        made.startDateTime = at("2026-12-14 01:00:00");
        made.endDateTime = at("2026-12-14 01:12:30");
        made.startReason = "EC.LidOpen";
        made.endReason = "Maintenance Sleep";
        made.startLinePosition = 12;
        made.endLinePosition = 12;
        made.batteryChargeStart = 86;
        made.batteryChargeAfter = 85;
        made.powerSource = "Battery Power";
        return made;
    }

    trackingtest::TimeZoneScope zone{"UTC"};
    QTemporaryDir folder;
    sleepTrackerDatabase history;
};

}

TEST_F(DarkWakeSessionTest, StoresItsEventAndItsOwnSessionsRow)
{
    // The session is a temporary, and store writes both rows.
    darkWakeSession(history, stretch()).store();

    fw::RowSet event = history.database()->SelectSQL("SELECT * FROM events WHERE type = 5");
    ASSERT_EQ(event.RowCount(), 1);
    EXPECT_EQ(event.Column("startTotalSeconds").IntegerValue(), qint64(at("2026-12-14 01:00:00").TotalSeconds()));
    EXPECT_EQ(event.Column("value").StringValue(), "EC.LidOpen");
    EXPECT_EQ(event.Column("sessionUUID").StringValue(), "D0000000-0000-0000-0000-000000000001");
    EXPECT_TRUE(event.Column("options").IsNull());

    fw::RowSet session = history.database()->SelectSQL("SELECT * FROM sessions");
    ASSERT_EQ(session.RowCount(), 1);
    EXPECT_EQ(session.Column("UUID").StringValue(), "D0000000-0000-0000-0000-000000000001");
    // The log column packs the sleep session UUID and the start and end line positions, separated
    // by tabs.
    EXPECT_EQ(session.Column("log").StringValue(), "S0000000-0000-0000-0000-000000000001\t12\t12");
    EXPECT_EQ(session.Column("endTotalSeconds").IntegerValue() - event.Column("startTotalSeconds").IntegerValue(), 750);
    EXPECT_EQ(session.Column("batteryBefore").DoubleValue(), 86);
    EXPECT_EQ(session.Column("batteryAfter").DoubleValue(), 85);
    EXPECT_EQ(session.Column("powerSourceBefore").StringValue(), "Battery Power");
    // Only the power source at the start is stored; the after column stays null.
    EXPECT_TRUE(session.Column("powerSourceAfter").IsNull());
}

TEST_F(DarkWakeSessionTest, AThermalEmergencyMarksTheEvent)
{
    struct Case {
        QString endReason;
        qint64 options;
    };
    // Options is 1 only for the thermal-emergency reason, matched in any letter case; any other
    // reason, including an empty one, gives 0.
    const Case cases[] = {{"Dark Wake Thermal Emergency", 1}, {"DARK WAKE THERMAL EMERGENCY", 1},
                          {"Maintenance Sleep", 0}, {"", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endReason.toStdString());
        darkWakeStretch thermal = stretch();
        thermal.endReason = c.endReason;
        EXPECT_EQ(darkWakeSession(history, thermal).options(), c.options);
    }
}

TEST_F(DarkWakeSessionTest, StoresOnceAndTruncatesItsEnd)
{
    darkWakeStretch late = stretch();
    // Adding 0.9 seconds shows whether fractions are cut off or rounded: 01:12:30.9 must be stored
    // as 01:12:30.
    late.endDateTime->setTotalSeconds(late.endDateTime->TotalSeconds() + 0.9);
    darkWakeSession session(history, late);
    session.store();
    // A second store on the same object must not add a second events row.
    session.store();
    EXPECT_EQ(history.database()->SelectSQL("SELECT count(*) FROM events").ColumnAt(0).IntegerValue(), 1);
    fw::RowSet stored = history.database()->SelectSQL("SELECT endTotalSeconds FROM sessions");
    EXPECT_EQ(stored.ColumnAt(0).IntegerValue(), qint64(at("2026-12-14 01:12:30").TotalSeconds()));
}

TEST_F(DarkWakeSessionTest, AStretchWithoutAnEndKeepsItsEndColumnsEmpty)
{
    darkWakeStretch open = stretch();
    // endDateTime is optional; resetting it leaves the stretch without an end.
    open.endDateTime.reset();
    darkWakeSession(history, open).store();
    fw::RowSet stored = history.database()->SelectSQL("SELECT endTotalSeconds, endGMTOffset FROM sessions");
    ASSERT_EQ(stored.RowCount(), 1);
    EXPECT_TRUE(stored.ColumnAt(0).IsNull());
    EXPECT_TRUE(stored.ColumnAt(1).IsNull());
}

TEST_F(DarkWakeSessionTest, AFailedSessionsRowIsLoggedAndTheEventStays)
{
    // Dropping the sessions table makes the sessions insert fail while the events insert still
    // succeeds.
    history.database()->ExecuteSQL("DROP TABLE sessions");
    trackingtest::LogLines log;
    darkWakeSession(history, stretch()).store();
    EXPECT_EQ(history.database()->SelectSQL("SELECT count(*) FROM events").ColumnAt(0).IntegerValue(), 1);
    // The darkWakeSession temporary is destroyed at the end of its statement, before the count and
    // the log are read. Exactly one log line with this prefix is expected.
    EXPECT_EQ(log.linesStartingWith("darkWakeSession.Destructor darkWake data, not written to datebase: 1 - \"").size(),
              1);
}
