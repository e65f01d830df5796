#include "support/HistoryFixture.h"
#include "trackingTestSupport.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using trackingtest::ErrorDialogs;
using trackingtest::LogLines;
using trackingtest::NowScope;
using trackingtest::TimeZoneScope;

// A tracker on a fixed Mac, so that the configuration check is the same at every run.
class testTracker : public sleepTrackerDatabase {
public:
    explicit testTracker(const QString& path) { file = path; }

protected:
    configurationRecord currentConfiguration() const override
    {
        return configurationRecord::make("C02TEST", "MacBookAir10,1 arm64", "Version 14.5 (Build 23F79)", "1.5.0 (130)",
                                         true);
    }
};

QStringList names(fw::RowSet rows)
{
    QStringList found;
    for (auto& row : rows)
        found << row.ColumnAt(0).StringValue();
    return found;
}

QStringList definitions(fw::Database& database, const QString& table)
{
    QStringList found;
    for (auto& row : database.FieldSchema(table))
        found << row.ColumnAt(0).StringValue() + u' ' + row.Column("FieldType").StringValue();
    return found;
}

qint64 userVersion(fw::Database& database)
{
    return database.SelectSQL("PRAGMA user_version").ColumnAt(0).IntegerValue();
}

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class HistoryFile : public ::testing::Test {
protected:
    QString path() const { return folder.filePath("sleepHistory.sqlite"); }

    TimeZoneScope zone{"Europe/Berlin"};
    QTemporaryDir folder;
    ErrorDialogs dialogs;
};

TEST_F(HistoryFile, NewFileGetsEveryTableAndTheCurrentVersion)
{
    LogLines log;
    testTracker tracker(path());
    tracker.connect();

    ASSERT_TRUE(tracker.isConnected);
    EXPECT_TRUE(dialogs.shown().empty());
    nocturoDatabase& database = *tracker.database();
    EXPECT_EQ(database.dataVersion, 11);
    EXPECT_EQ(userVersion(database), 11);
    EXPECT_EQ(names(database.TableSchema()), QStringList({"events", "sessions", "sleepSessions", "configuration"}));
    for (const auto& table : nocturoDatabase::schema()) {
        SCOPED_TRACE(table.name.toStdString());
        EXPECT_EQ(definitions(database, table.name), table.columns);
    }
    EXPECT_EQ(definitions(database, "events"),
              QStringList({"startTotalSeconds INTEGER", "startGMOffset REAL", "type INTEGER", "value TEXT",
                           "sessionUUID TEXT", "options INTEGER", "locked INTEGER"}));
    EXPECT_EQ(log.lines(), QStringList({"sleepTracker.databasePerformUpdate Added Table: events",
                                        "sleepTracker.databasePerformUpdate Added Table: sessions",
                                        "sleepTracker.databasePerformUpdate Added Table: sleepSessions",
                                        "sleepTracker.databasePerformUpdate Added Table: configuration",
                                        "sleepTracker.databasePerformUpdate Database is now usign dataVersion 11"}));
    EXPECT_EQ(database.SelectSQL("SELECT count(*) FROM configuration").ColumnAt(0).IntegerValue(), 1);
    EXPECT_EQ(database.SelectSQL("SELECT count(*) FROM events").ColumnAt(0).IntegerValue(), 0);
}

TEST_F(HistoryFile, ACurrentFileIsNotUpgraded)
{
    {
        testsupport::HistoryFixture history;
        QFile::copy(history.file(), path());
    }
    LogLines log;
    testTracker tracker(path());
    tracker.connect();
    ASSERT_TRUE(tracker.isConnected);
    EXPECT_EQ(tracker.database()->dataVersion, 11);
    EXPECT_TRUE(log.linesStartingWith("sleepTracker.databasePerformUpdate").isEmpty());
    EXPECT_TRUE(log.linesStartingWith("events.").isEmpty());
}

TEST_F(HistoryFile, RefusedFilesAreReportedAndNeverWritten)
{
    struct Case {
        const char* name;
        const char* change;    // what makes the file unusable
        const char* reported;  // part of the explanation
    };
    const Case cases[] = {
        {"newer version", "PRAGMA user_version=99;", "newer version of Nocturo (data version 99"},
        {"no sleepSessions table", "DROP TABLE sleepSessions;", "no table \"sleepSessions\""},
        {"no configuration table", "DROP TABLE configuration;", "no table \"configuration\""},
        {"no events.locked column", "ALTER TABLE events DROP COLUMN locked;", "no column \"events.locked\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(path());
        {
            testsupport::HistoryFixture history;
            // Old enough for the clean-up, which must not run either.
            history.addSleep(fw::Date(2020, 1, 1, 23, 0, 0), fw::Date(2020, 1, 2, 7, 0, 0));
            history.database().ExecuteSQL(c.change);
            QFile::copy(history.file(), path());
        }
        const QByteArray before = contents(path());
        const std::size_t shownBefore = dialogs.shown().size();
        {
            testTracker tracker(path());
            tracker.connect();
            EXPECT_FALSE(tracker.isConnected);
            EXPECT_TRUE(tracker.historyRefused());
            ASSERT_EQ(dialogs.shown().size(), shownBefore + 1);
            EXPECT_EQ(dialogs.shown().back().message, "Unable to connect to the sleep history database");
            EXPECT_TRUE(dialogs.shown().back().explanation.contains(c.reported))
                << dialogs.shown().back().explanation.toStdString();

            QString error;
            EXPECT_FALSE(tracker.writeEvent(fw::Date(), sleepTrackerDatabase::kTypeUserNote, "a note", error));
        }
        EXPECT_EQ(contents(path()), before);
    }
}

TEST_F(HistoryFile, TheLiveFileGetsIndexesEveryReaderStillReads)
{
    NowScope now(fw::Date(2024, 6, 30, 12, 0, 0));
    QString sleepUUID;
    {
        testsupport::HistoryFixture history;
        sleepUUID = history.addSleep(fw::Date(2024, 6, 29, 23, 0, 0), fw::Date(2024, 6, 30, 7, 0, 0));
        history.addDarkWake(sleepUUID, fw::Date(2024, 6, 30, 3, 0, 0), fw::Date(2024, 6, 30, 3, 1, 0), "rtc");
        QFile::copy(history.file(), path());
    }
    const auto indexes = [](fw::Database& database) {
        return names(database.SelectSQL("SELECT name FROM sqlite_master WHERE type = 'index' ORDER BY name"));
    };
    // The schema format number, which decides the oldest SQLite that reads the file.
    const QByteArray format = contents(path()).mid(44, 4);
    {
        nocturoDatabase outside;
        outside.setDatabaseFile(path());
        ASSERT_TRUE(outside.Connect());
        EXPECT_TRUE(indexes(outside).isEmpty()) << "a history opened as a document stays as it is";
    }

    testTracker tracker(path());
    tracker.connect();
    ASSERT_TRUE(tracker.isConnected);
    nocturoDatabase& database = *tracker.database();
    EXPECT_EQ(indexes(database), QStringList({"eventsBySessionUUID", "eventsByStart", "sessionsByEnd", "sessionsByUUID",
                                              "sleepSessionsByUUID"}));
    EXPECT_EQ(userVersion(database), 11);
    EXPECT_EQ(names(database.TableSchema()), QStringList({"events", "sessions", "sleepSessions", "configuration"}));
    EXPECT_EQ(contents(path()).mid(44, 4), format);
    EXPECT_EQ(database.SelectSQL("PRAGMA integrity_check").ColumnAt(0).StringValue(), "ok");

    // The readers' joins find their rows through the indexes: no full scan of sessions
    // or sleepSessions and no index built for one statement.
    const QString joined = "FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID LEFT JOIN "
                           "sleepSessions on events.sessionUUID = sleepSessions.UUID WHERE ";
    struct Case {
        const char* name;
        QString sql;
        qint64 rows;
    };
    const Case cases[] = {
        {"a dark wake's sleep", "SELECT events.rowid, events.*, sessions.*, sleepSessions.* " + joined +
                                    "events.sessionUUID = '" + sleepUUID + "' AND events.type = '2';",
         1},
        {"the calendar's period",
         "SELECT events.rowid, events.startTotalSeconds, events.type, events.value, events.options, sessions.UUID, "
         "sessions.endTotalSeconds, sessions.powerSourceMixed, sessions.powerSourceBefore, sleepSessions.wakeReason "
             + joined
             + "( sessions.endTotalSeconds >= '0' OR ( sessions.endTotalSeconds is null AND "
               "events.startTotalSeconds >= '0' ) ) ORDER BY startTotalSeconds ASC",
         3},
        {"an older reader's period", "SELECT events.rowid, events.*, sessions.*, sleepSessions.* " + joined +
                                         "events.startTotalSeconds >= '0' ORDER BY startTotalSeconds ASC",
         3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(database.SelectSQL(c.sql).RowCount(), c.rows);
        for (auto& step : database.SelectSQL("EXPLAIN QUERY PLAN " + c.sql)) {
            const QString detail = step.Column("detail").StringValue();
            SCOPED_TRACE(detail.toStdString());
            EXPECT_FALSE(detail.contains("AUTOMATIC"));
            EXPECT_FALSE(detail.startsWith("SCAN sessions") || detail.startsWith("SCAN sleepSessions"));
        }
    }
}

TEST_F(HistoryFile, ACleanUpThatFailsMidwayKeepsWhatWentBeforeIt)
{
    NowScope now(fw::Date(2024, 6, 30, 12, 0, 0));
    {
        testsupport::HistoryFixture history;
        history.addNote(fw::Date(2024, 5, 1), "goes");
        history.addNote(fw::Date(2024, 5, 2), "refuses to go");
        history.addNote(fw::Date(2024, 5, 3), "stays behind it");
        history.addNote(fw::Date(2024, 6, 29), "recent");
        history.database().ExecuteSQL("CREATE TRIGGER refuse BEFORE DELETE ON events WHEN old.value = 'refuses to go' "
                                      "BEGIN SELECT RAISE(ABORT, 'this row stays'); END;");
        QFile::copy(history.file(), path());
    }
    {
        testTracker tracker(path());
        tracker.connect();
        EXPECT_TRUE(tracker.isConnected) << "the file itself was accepted";
        ASSERT_EQ(dialogs.shown().size(), 1u);
        EXPECT_TRUE(dialogs.shown().back().explanation.contains("this row stays"));
        // No transaction is left open: a later row reaches the file.
        QString error;
        EXPECT_TRUE(tracker.writeEvent(fw::Date(), sleepTrackerDatabase::kTypeUserNote, "after", error));
    }
    nocturoDatabase reopened;
    reopened.setDatabaseFile(path());
    ASSERT_TRUE(reopened.Connect());
    EXPECT_EQ(names(reopened.SelectSQL("SELECT value FROM events WHERE type = 13 ORDER BY rowid")),
              QStringList({"refuses to go", "stays behind it", "recent", "after"}));
    EXPECT_EQ(reopened.SelectSQL("PRAGMA integrity_check").ColumnAt(0).StringValue(), "ok");
}

TEST_F(HistoryFile, OlderFileGainsWhatIsMissingAndKeepsItsRows)
{
    {
        nocturoDatabase old;
        old.setDatabaseFile(path());
        old.CreateDatabase();
        old.ExecuteSQL("CREATE TABLE events ( startTotalSeconds INTEGER, startGMOffset REAL, type INTEGER, value TEXT, "
                       "sessionUUID TEXT );"
                       "CREATE TABLE sessions ( UUID TEXT, log TEXT, endTotalSeconds INTEGER, endGMTOffset REAL, "
                       "batteryBefore REAL, batteryAfter REAL, powerSourceBefore TEXT, powerSourceAfter TEXT, "
                       "powerSourceMixed INTEGER, legacy TEXT );"
                       // Names that differ only in letter case count as present.
                       "CREATE TABLE sleepSessions ( uuid TEXT, SETTINGS TEXT, assertions TEXT, wakeReason TEXT, "
                       "wakeReasonDiscovered TEXT, darkWakeCount INTEGER, darkWakeTotalTime REAL, mAhBefore INTEGER, "
                       "mAhAfter INTEGER, mAhCapacity INTEGER, sleepReason TEXT, batteryHealth INTEGER );"
                       "PRAGMA user_version=5;");
        // Recent enough to outlive the clean-up.
        old.ExecuteSQL("INSERT INTO events VALUES (?, 1.0, 13, 'an old note', NULL);",
                       static_cast<qint64>(fw::Date().TotalSeconds()));
    }
    LogLines log;
    testTracker tracker(path());
    tracker.connect();

    ASSERT_TRUE(tracker.isConnected);
    nocturoDatabase& database = *tracker.database();
    EXPECT_EQ(log.lines(), QStringList({"events.options was added", "events.locked was added",
                                        "sleepTracker.databasePerformUpdate Added Table: configuration",
                                        "sleepTracker.databasePerformUpdate Database is now usign dataVersion 11"}));
    EXPECT_EQ(database.dataVersion, 11);
    EXPECT_EQ(userVersion(database), 11);
    EXPECT_EQ(definitions(database, "events"), nocturoDatabase::schema()[0].columns);
    EXPECT_TRUE(definitions(database, "sessions").contains("legacy TEXT"));
    EXPECT_EQ(definitions(database, "configuration"), nocturoDatabase::schema()[3].columns);

    fw::RowSet note = database.SelectSQL("SELECT value, options, locked FROM events");
    ASSERT_FALSE(note.AfterLastRow());
    EXPECT_EQ(note.Column("value").StringValue(), "an old note");
    EXPECT_TRUE(note.Column("options").IsNull());
    EXPECT_TRUE(note.Column("locked").IsNull());
}

TEST_F(HistoryFile, FilesThatCannotBeUsedAreReportedAndLeftAlone)
{
    struct Case {
        const char* name;
        QByteArray contents;  // empty: no file
        bool readOnly;
        QString folder;       // where the file is looked for
        const char* title;
    };
    const QString missingFolder = folder.filePath("missing/deeper");
    const Case cases[] = {
        {"not a database", QByteArray("this is a text file, not a history\n").repeated(200), false, folder.path(),
         "Unable to connect to the sleep history database"},
        {"truncated database", QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\x01'), false, folder.path(),
         "Unable to connect to the sleep history database"},
        {"read-only history", {}, true, folder.path(), "Unable to connect to the sleep history database"},
        {"folder missing", {}, false, missingFolder, "Unable to create the sleep history database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = QDir(c.folder).filePath("sleepHistory.sqlite");
        QFile::remove(file);
        if (c.readOnly) {
            testsupport::HistoryFixture history;
            history.addNote(fw::Date(2024, 5, 1, 12, 0, 0), "keep me");
            QFile::copy(history.file(), file);
            QFile::setPermissions(file, QFileDevice::ReadOwner);
            if (QFileInfo(file).isWritable()) {
                QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
                continue;  // this user may write read-only files (root)
            }
        } else if (!c.contents.isEmpty()) {
            QFile out(file);
            ASSERT_TRUE(out.open(QIODevice::WriteOnly));
            out.write(c.contents);
        }
        const QByteArray before = contents(file);
        const std::size_t shownBefore = dialogs.shown().size();

        testTracker tracker(file);
        tracker.connect();

        EXPECT_FALSE(tracker.isConnected);
        ASSERT_EQ(dialogs.shown().size(), shownBefore + 1);
        EXPECT_EQ(dialogs.shown().back().message, c.title);
        EXPECT_TRUE(dialogs.shown().back().explanation.contains("sleepTracker.connect"));
        EXPECT_FALSE(dialogs.shown().back().explanation.isEmpty());
        EXPECT_EQ(contents(file), before);
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

TEST_F(HistoryFile, CleanUpCutsOffAtMidnightThirtyDaysBack)
{
    struct Case {
        fw::Date now;
        fw::Date cutOff;
    };
    const Case cases[] = {
        {fw::Date(2023, 3, 15, 10, 20, 30), fw::Date(2023, 2, 13)},
        {fw::Date(2024, 3, 15, 23, 59, 59), fw::Date(2024, 2, 14)},
        {fw::Date(2024, 3, 31, 0, 0, 1), fw::Date(2024, 3, 1)},
        // Across the change to summer time on 31 March 2024 the cut-off is still midnight.
        {fw::Date(2024, 4, 29, 8, 0, 0), fw::Date(2024, 3, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.now.SQLDateTime().toStdString());
        QFile::remove(path());
        testsupport::HistoryFixture history;
        fw::Date justBefore = c.cutOff;
        justBefore.setTotalSeconds(c.cutOff.TotalSeconds() - 1);
        history.addNote(justBefore, "goes");
        history.addNote(c.cutOff, "stays");
        QFile::copy(history.file(), path());

        NowScope now(c.now);
        testTracker tracker(path());
        tracker.connect();
        ASSERT_TRUE(tracker.isConnected);
        fw::RowSet rows = tracker.database()->SelectSQL("SELECT value FROM events");
        EXPECT_EQ(names(std::move(rows)), QStringList({"stays"}));
    }
}

TEST_F(HistoryFile, CleanUpTakesOldSleepsWithTheirSessionsAndSparesLockedRows)
{
    NowScope now(fw::Date(2024, 6, 30, 12, 0, 0));  // cut-off 31 May 2024 00:00
    QFile::remove(path());
    {
        testsupport::HistoryFixture history;
        testsupport::sleepDetails details;
        const QString across = history.addSleep(fw::Date(2024, 5, 30, 23, 0, 0), fw::Date(2024, 5, 31, 7, 0, 0), details);
        const QString old = history.addSleep(fw::Date(2024, 5, 20, 23, 0, 0), fw::Date(2024, 5, 21, 7, 0, 0), details);
        history.addEvent(fw::Date(2024, 5, 20, 23, 0, 0), sleepTrackerDatabase::kTypeThermalEmergency, "too hot", old);
        history.addDarkWake(old, fw::Date(2024, 5, 21, 3, 0, 0), fw::Date(2024, 5, 21, 3, 1, 0), "EC.LidOpen", 4, 9);
        history.addDarkWake(across, fw::Date(2024, 5, 31, 3, 0, 0), fw::Date(2024, 5, 31, 3, 1, 0), "rtc", 2, 3);
        history.addEvent(fw::Date(2024, 5, 1), sleepTrackerDatabase::kTypeUserNote, "locked", {}, 0, 1);
        history.addEvent(fw::Date(2024, 5, 1), sleepTrackerDatabase::kTypeUserNote, "unlocked 0", {}, 0, 0);
        history.addNote(fw::Date(2024, 5, 1), "unlocked null");
        // A stretch whose sessions row has no end goes by its own time.
        history.addEvent(fw::Date(2024, 5, 2), sleepTrackerDatabase::kTypeDarkWake, "no end", "STRETCH-WITHOUT-END");
        fw::DatabaseRow noEnd;
        noEnd.setColumn("UUID", "STRETCH-WITHOUT-END");
        history.database().AddRow("sessions", noEnd);
        QFile::copy(history.file(), path());
    }

    testTracker tracker(path());
    tracker.connect();
    ASSERT_TRUE(tracker.isConnected);
    nocturoDatabase& database = *tracker.database();

    EXPECT_EQ(names(database.SelectSQL("SELECT value FROM events ORDER BY rowid")),
              QStringList({"0", "1", "rtc", "locked"}));
    // The sleep across the cut-off and its dark wake keep their rows; the old sleep,
    // its dark wake and the stretch without an end lose theirs.
    EXPECT_EQ(database.SelectSQL("SELECT count(*) FROM sessions").ColumnAt(0).IntegerValue(), 2);
    EXPECT_EQ(database.SelectSQL("SELECT count(*) FROM sleepSessions").ColumnAt(0).IntegerValue(), 1);
    EXPECT_EQ(database.SelectSQL("SELECT count(*) FROM configuration").ColumnAt(0).IntegerValue(), 1);
}

TEST_F(HistoryFile, WriteEventStoresWholeSecondsAndLeavesUnsetColumnsNull)
{
    testTracker tracker(path());
    tracker.connect();
    ASSERT_TRUE(tracker.isConnected);

    fw::Date date(2024, 5, 1, 1, 2, 3);
    const double whole = date.TotalSeconds();
    date.setTotalSeconds(whole + 0.9);
    QString error = "untouched";
    EXPECT_TRUE(tracker.writeEvent(date, sleepTrackerDatabase::kTypeScreen, "1", error));
    EXPECT_TRUE(tracker.writeEvent(date, sleepTrackerDatabase::kTypeScreen, "0", error, "A-UUID", 6));
    EXPECT_EQ(error, "untouched");

    fw::RowSet rows = tracker.database()->SelectSQL("SELECT * FROM events ORDER BY rowid");
    EXPECT_EQ(rows.Column("startTotalSeconds").ValueType(), fw::DatabaseValue::Type::Integer);
    EXPECT_EQ(rows.Column("startTotalSeconds").IntegerValue(), static_cast<qint64>(whole));
    EXPECT_DOUBLE_EQ(rows.Column("startGMOffset").DoubleValue(), 2.0);
    EXPECT_EQ(rows.Column("type").IntegerValue(), 2);
    EXPECT_EQ(rows.Column("value").StringValue(), "1");
    EXPECT_TRUE(rows.Column("sessionUUID").IsNull());
    EXPECT_TRUE(rows.Column("options").IsNull());
    EXPECT_TRUE(rows.Column("locked").IsNull());
    rows.MoveNext();
    EXPECT_EQ(rows.Column("sessionUUID").StringValue(), "A-UUID");
    EXPECT_EQ(rows.Column("options").IntegerValue(), 6);
}

TEST_F(HistoryFile, WriteEventReportsADatabaseErrorOnlyThroughItsResult)
{
    testTracker tracker(path());
    tracker.connect();
    ASSERT_TRUE(tracker.isConnected);
    tracker.database()->ExecuteSQL("DROP TABLE events;");

    LogLines log;
    QString error;
    EXPECT_FALSE(tracker.writeEvent(fw::Date(), sleepTrackerDatabase::kTypeScreen, "1", error));
    EXPECT_EQ(error, "1 - \"no such table: events\".");
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST(sleepTrackerTypeName, NamesSixTypes)
{
    struct Case {
        qint64 type;
        const char* name;
    };
    const Case cases[] = {{0, "Battery"}, {1, "Power"},  {2, "Screen"}, {3, "Sleep"}, {5, "darkWake"},
                          {15, "Bluetooth"}, {4, ""},    {13, ""},      {16, ""},     {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(sleepTrackerDatabase::typeName(c.type), c.name);
    }
}

}
