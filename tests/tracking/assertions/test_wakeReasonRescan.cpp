/*
 * Checks rescanWakeReasons, which reads past sleeps from a history database, derives each wake
 * reason again with a caller-supplied classifier and compares the result with the stored one. The
 * fixture builds the events, sessions and sleepSessions tables in a temporary directory. addSleep
 * writes one sleep event plus optional session rows, and classify is a simple classifier whose
 * output shows what text it was given. The rescan must return rows ordered by start time, must not
 * write anything back, and must throw on a statement the database rejects.
 */
#include "tracking/assertions/wakeReasonRescan.h"

#include "fw/Database.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

namespace {

// A history database with the columns the rescan reads.
class HistoryDatabase : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The database file is in a QTemporaryDir, so each test starts from empty tables.
        db_.setDatabaseFile(dir_.filePath("sleepHistory.sqlite"));
        ASSERT_TRUE(db_.CreateDatabase());
        db_.ExecuteSQL("CREATE TABLE events (startTotalSeconds INTEGER, startGMOffset REAL, type INTEGER, value TEXT, "
                       "sessionUUID TEXT, options INTEGER, locked INTEGER);"
                       "CREATE TABLE sessions (UUID TEXT, log TEXT, endTotalSeconds INTEGER);"
                       "CREATE TABLE sleepSessions (UUID TEXT, wakeReason TEXT, wakeReasonDiscovered TEXT);");
    }

    void addSleep(qint64 start, const QString& uuid, const QString& log, const QString& kernel, const QString& stored)
    {
        // A sleep is stored as an event of type 2 with value '0'; rowids follow insert order, not
        // start time.
        db_.ExecuteSQL("INSERT INTO events (startTotalSeconds, type, value, sessionUUID) VALUES (?, 2, '0', ?)", start,
                       uuid);
        // A null QString skips the session row, and a null kernel skips the sleepSessions row,
        // which is how a sleep with no session data is built.
        if (!log.isNull())
            db_.ExecuteSQL("INSERT INTO sessions (UUID, log) VALUES (?, ?)", uuid, log);
        if (!kernel.isNull())
            db_.ExecuteSQL("INSERT INTO sleepSessions (UUID, wakeReason, wakeReasonDiscovered) VALUES (?, ?, ?)", uuid,
                           kernel, stored);
    }

    // Names the wake by the kernel's text and the log's last word.
    static QString classify(const QString& kernel, const QString& log)
    {
        // Only when both inputs are empty does it give an empty reason. Otherwise, for kernel
        // "rtc" and log "log says RTC" it gives "rtc/RTC" (the kernel text plus the last word of
        // the log).
        if (kernel.isEmpty() && log.isEmpty())
            return {};
        return kernel + "/" + log.section(' ', -1);
    }

    QTemporaryDir dir_;
    fw::Database db_;
};

TEST_F(HistoryDatabase, EmptyHistoryGivesNoRows)
{
    EXPECT_TRUE(rescanWakeReasons(db_, classify).empty());
}

TEST_F(HistoryDatabase, ComparesStoredAndDerivedReasonsOldestFirst)
{
    // Sleeps are added out of time order so that the result order can be checked against start
    // time rather than insertion.
    addSleep(300, "C", "log says RTC", "rtc", "RTC/RTC");       // differs only in case
    addSleep(100, "A", "log says EC.LidOpen", "EC.LidOpen", "Lid opened");
    addSleep(200, "B", "x", "", "");                             // stored empty, classifier finds one
    addSleep(400, "D", QString(), QString(), QString());         // no session rows at all
    // Neither a wake nor a dark wake is a sleep.
    db_.ExecuteSQL("INSERT INTO events (startTotalSeconds, type, value, sessionUUID) VALUES (150, 2, '1', NULL)");
    db_.ExecuteSQL("INSERT INTO events (startTotalSeconds, type, value, sessionUUID) VALUES (160, 5, '0', 'A')");

    struct Expected {
        const char* rowid;
        const char* kernel;
        const char* stored;
        const char* derived;
        bool differs;
    };
    // Rows come oldest first: A at 100 (rowid 2), B at 200 (rowid 3), C at 300 (rowid 1), D at 400
    // (rowid 4). C's derived "rtc/RTC" against stored "RTC/RTC" does not count as differing, so
    // the comparison ignores case. D has no session rows and gives empty reasons that do not
    // differ.
    const Expected expected[] = {
        {"2", "EC.LidOpen", "Lid opened", "EC.LidOpen/EC.LidOpen", true},
        {"3", "", "", "/x", true},
        {"1", "rtc", "RTC/RTC", "rtc/RTC", false},
        {"4", "", "", "", false},
    };
    // A second pass must give the same rows, so the first pass changed nothing that the rescan
    // reads.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        const auto rows = rescanWakeReasons(db_, classify);
        ASSERT_EQ(rows.size(), std::size(expected));
        for (std::size_t i = 0; i < rows.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(rows[i].rowid, expected[i].rowid);
            EXPECT_EQ(rows[i].kernelReason, expected[i].kernel);
            EXPECT_EQ(rows[i].storedReason, expected[i].stored);
            EXPECT_EQ(rows[i].derivedReason, expected[i].derived);
            EXPECT_EQ(rows[i].differs, expected[i].differs);
        }
    }
    // Nothing was written back.
    auto stored = db_.SelectSQL("SELECT wakeReasonDiscovered FROM sleepSessions WHERE UUID = ?", "B");
    // B's derived "/x" differed from its stored empty text, yet the stored value is still empty.
    EXPECT_EQ(stored.Column("wakeReasonDiscovered").StringValue(), "");
}

TEST_F(HistoryDatabase, RejectedStatementRaises)
{
    // Without the sessions table the rescan's query fails, and the failure surfaces as
    // fw::DatabaseException rather than as an empty result.
    db_.ExecuteSQL("DROP TABLE sessions");
    EXPECT_THROW(rescanWakeReasons(db_, classify), fw::DatabaseException);
}

} // namespace
