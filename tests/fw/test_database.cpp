/*
 * Exercises fw::Database and its RowSet, DatabaseRow, DatabaseValue and DatabaseException against
 * real SQLite files in temporary folders. Most tests share a fixture that creates a fresh file
 * with events and sessions tables shaped like the history, plus helpers that add an event and read
 * one back by rowid. The cases cover how bound values round-trip and convert, and how rows are
 * added, edited, saved and removed through a RowSet, joined rows included. They also cover
 * transactions, scripts and schema reads, and the error number and message that each misuse or
 * failing statement raises. Tests without the fixture check connecting to missing, foreign and
 * read-only files.
 */
#include "fw/Database.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <unistd.h>

using fw::Database;
using fw::DatabaseException;
using fw::DatabaseRow;
using fw::DatabaseValue;
using fw::RowSet;

namespace {

// Returns empty bytes when the file cannot be opened, so a vanished file compares unequal to any
// non-empty contents.
QByteArray readFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// An ASSERT failure here stops only this helper. The caller goes on, and its own later
// expectations fail instead.
void writeFileBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Runs `action` and returns the database error it raised; fails the test when
// it raised none.
template <typename Action>
DatabaseException expectDatabaseError(Action action)
{
    // Any other exception type passes through uncaught and fails the test as an unexpected
    // exception.
    try {
        action();
    } catch (const DatabaseException& e) {
        return e;
    }
    ADD_FAILURE() << "no DatabaseException was raised";
    // A value is still needed after the failure. Its number 0 matches none of the numbers the
    // callers expect.
    return DatabaseException(0, QString());
}

// A history-like file with an events table and a sessions table, connected.
class DatabaseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath("history.sqlite");
        db.setDatabaseFile(path);
        // CreateDatabase leaves db connected, so the two-statement schema script runs at once.
        ASSERT_TRUE(db.CreateDatabase());
        db.ExecuteSQL("CREATE TABLE events ( startTotalSeconds INTEGER, startGMOffset REAL, type INTEGER, "
                      "value TEXT, sessionUUID TEXT, options INTEGER, locked INTEGER );"
                      "CREATE TABLE sessions ( UUID TEXT, log TEXT, endTotalSeconds INTEGER );");
    }

    // sessionUUID is left NULL when uuid is empty; tests use that to tell rows apart. Returns the
    // new row's rowid.
    qint64 addEvent(qint64 type, const QString& value, const QString& uuid = QString())
    {
        DatabaseRow row;
        row.setColumn("type", type);
        row.setColumn("value", value);
        if (!uuid.isEmpty())
            row.setColumn("sessionUUID", uuid);
        db.AddRow("events", row);
        return db.LastRowID();
    }

    // '<gone>' marks a deleted row so that comparisons read plainly.
    QString valueOf(qint64 rowID)
    {
        RowSet rs = db.SelectSQL("SELECT value FROM events WHERE rowid = ?", rowID);
        return rs.AfterLastRow() ? QString("<gone>") : rs.Column("value").StringValue();
    }

    QTemporaryDir dir;
    QString path;
    Database db;
};

TEST_F(DatabaseTest, BoundValuesRoundTripUnchangedAndNeverRunAsSQL)
{
    db.ExecuteSQL("CREATE TABLE t ( v )");
    struct Case {
        const char* name;
        DatabaseValue value;
        DatabaseValue::Type type;
    };
    // The first text would drop table t if it were pasted into the statement, and the final count
    // of three tables checks that it was not. A null QString is expected back as empty text, not
    // NULL, and a bool as an integer.
    const Case cases[] = {
        {"quotes and statement text", QString("O'Brien said \"hi\"; DROP TABLE t; --"), DatabaseValue::Type::Text},
        {"question mark in text", QString("why? because ?"), DatabaseValue::Type::Text},
        {"non-ASCII text", QString::fromUtf8("Nuit \xC3\xA9t\xC3\xA9 \xE2\x9A\xA0\xEF\xB8\x8F"), DatabaseValue::Type::Text},
        {"empty text", QString(""), DatabaseValue::Type::Text},
        {"null QString is empty text", QString(), DatabaseValue::Type::Text},
        {"NULL", DatabaseValue(), DatabaseValue::Type::Null},
        {"nullptr", nullptr, DatabaseValue::Type::Null},
        {"blob with zero bytes", DatabaseValue::Blob(QByteArray("a\0b\0\xff", 5)), DatabaseValue::Type::Blob},
        {"empty blob", DatabaseValue::Blob(QByteArray()), DatabaseValue::Type::Blob},
        {"largest integer", std::numeric_limits<qint64>::max(), DatabaseValue::Type::Integer},
        {"smallest integer", std::numeric_limits<qint64>::min(), DatabaseValue::Type::Integer},
        {"bool", true, DatabaseValue::Type::Integer},
        {"real", -2.5, DatabaseValue::Type::Real},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.ExecuteSQL("DELETE FROM t");
        db.ExecuteSQL("INSERT INTO t ( v ) VALUES ( ? )", c.value);
        RowSet all = db.SelectSQL("SELECT v FROM t");
        ASSERT_EQ(all.RowCount(), 1);
        EXPECT_EQ(all.ColumnAt(0).ValueType(), c.type);
        // operator== compares the type as well as the value.
        EXPECT_TRUE(all.ColumnAt(0) == c.value);
        // The same value bound in a WHERE finds the row again (NULL needs IS).
        RowSet found = db.SelectSQL("SELECT count(*) FROM t WHERE v IS ?", c.value);
        EXPECT_EQ(found.ColumnAt(0).IntegerValue(), 1);
    }
    // The three tables are events, sessions and t.
    EXPECT_EQ(db.TableSchema().RowCount(), 3) << "the quoted statement text must not have run";
}

TEST_F(DatabaseTest, ValuesReadAsSQLiteConvertsThem)
{
    struct Case {
        const char* name;
        DatabaseValue value;
        QString text;
        qint64 integer;
        double real;
        bool boolean;
    };
    // Text converts from its leading number: ' 12 kB' gives 12, '3.5x' gives 3 and 3.5, and '2e3'
    // gives integer 2 but real 2000. Reals truncate toward zero, and values too large clamp to the
    // largest qint64. BooleanValue is not simply IntegerValue != 0: 'TRUE' is true although its
    // integer is 0, while 'AC Power' is false.
    const Case cases[] = {
        {"NULL", DatabaseValue(), "", 0, 0, false},
        {"whole real", 82.0, "82.0", 82, 82, true},
        {"real", 3.9, "3.9", 3, 3.9, true},
        {"negative real truncates toward zero", -3.9, "-3.9", -3, -3.9, true},
        {"large real", 1e20, "1.0e+20", std::numeric_limits<qint64>::max(), 1e20, true},
        {"zero", 0, "0", 0, 0, false},
        {"integer", -42, "-42", -42, -42, true},
        {"text with a leading number", QString(" 12 kB"), " 12 kB", 12, 12, true},
        {"text with a real", QString("3.5x"), "3.5x", 3, 3.5, true},
        {"text with an exponent", QString("2e3"), "2e3", 2, 2000, true},
        {"text too large for an integer", QString("99999999999999999999"), "99999999999999999999",
         std::numeric_limits<qint64>::max(), 1e20, true},
        {"text true", QString("TRUE"), "TRUE", 0, 0, true},
        {"text 0", QString("0"), "0", 0, 0, false},
        {"text without a number", QString("AC Power"), "AC Power", 0, 0, false},
        {"blob of text", DatabaseValue::Blob("17"), "17", 17, 17, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.StringValue(), c.text);
        EXPECT_EQ(c.value.IntegerValue(), c.integer);
        EXPECT_EQ(c.value.Int64Value(), c.integer);
        EXPECT_DOUBLE_EQ(c.value.DoubleValue(), c.real);
        EXPECT_EQ(c.value.BooleanValue(), c.boolean);
        // NULL is left out of the SQL comparison, since any CAST of NULL is NULL in SQLite.
        if (!c.value.IsNull()) {
            // The same conversions as SQLite's own.
            RowSet rs = db.SelectSQL("SELECT CAST(?1 AS TEXT), CAST(?1 AS INTEGER), CAST(?1 AS REAL)", c.value);
            EXPECT_EQ(rs.ColumnAt(0).StringValue(), c.text);
            EXPECT_EQ(rs.ColumnAt(1).IntegerValue(), c.integer);
            EXPECT_DOUBLE_EQ(rs.ColumnAt(2).DoubleValue(), c.real);
        }
    }
}

TEST_F(DatabaseTest, AddRowLeavesUnsetColumnsNull)
{
    DatabaseRow row;
    // A value above the signed 32-bit range checks that integers keep all 64 bits.
    row.setColumn("startTotalSeconds", qint64(3786825600));
    row.setColumn("startGMOffset", 1.0);
    row.setColumn("type", 13);
    row.setColumn("VALUE", QString("first"));
    row.setColumn("value", QString("a note"));  // same column, letter case ignored
    // Four columns, not five: VALUE and value name one column, and the later set wins.
    EXPECT_EQ(row.ColumnCount(), 4);
    db.AddRow("events", row);
    const qint64 first = db.LastRowID();
    // An empty row still inserts one row, all of it NULL.
    db.AddRow("events", DatabaseRow());
    EXPECT_EQ(db.LastRowID(), first + 1);

    RowSet rs = db.SelectSQL("SELECT rowid, * FROM events ORDER BY rowid");
    ASSERT_EQ(rs.RowCount(), 2);
    EXPECT_EQ(rs.Column("rowid").IntegerValue(), first);
    EXPECT_EQ(rs.Column("startTotalSeconds").IntegerValue(), 3786825600);
    EXPECT_EQ(rs.Column("value").StringValue(), "a note");
    for (const char* unset : {"sessionUUID", "options", "locked"}) {
        SCOPED_TRACE(unset);
        EXPECT_TRUE(rs.Column(unset).IsNull());
    }
    rs.MoveNext();
    // Starting at 1 skips rowid, the only non-null column of the empty row.
    for (int i = 1; i < rs.ColumnCount(); ++i)
        EXPECT_TRUE(rs.ColumnAt(i).IsNull()) << rs.ColumnNameAt(i).toStdString();
    rs.MoveNext();
    EXPECT_TRUE(rs.AfterLastRow());

    const DatabaseException missing = expectDatabaseError([&] { db.AddRow("nope", row); });
    // The message is SQLite's own text for the missing table.
    EXPECT_EQ(missing.ErrorNumber(), 1);
    EXPECT_EQ(missing.ErrorMessage(), "no such table: nope");
}

TEST_F(DatabaseTest, EditAndSaveWriteTheCurrentRowOnly)
{
    const qint64 a = addEvent(2, "0", "S1");
    const qint64 b = addEvent(2, "1");

    // In SQLite, double-quoted text that names no column is read as a string literal. The integer
    // column's affinity also makes '2' equal 2, so exactly row a matches.
    RowSet rs = db.SelectSQL("SELECT rowid,* FROM events WHERE sessionUUID = \"S1\" AND type = \"2\";");
    ASSERT_EQ(rs.RowCount(), 1);
    EXPECT_TRUE(rs.Column("options").IsNull());
    // setColumn and SaveRow both need EditRow first; without it they raise, as the misuse test
    // shows.
    rs.EditRow();
    rs.setColumn("options", 6);
    rs.setColumn("value", QString("changed"));
    EXPECT_EQ(rs.Column("options").IntegerValue(), 6) << "an unsaved edit reads back";
    // Columns that were not set keep their stored values, as the checks on type and sessionUUID
    // show.
    rs.SaveRow();
    rs.Close();

    RowSet check = db.SelectSQL("SELECT options, value, type, sessionUUID FROM events WHERE rowid = ?", a);
    EXPECT_EQ(check.Column("options").IntegerValue(), 6);
    EXPECT_EQ(check.Column("value").StringValue(), "changed");
    EXPECT_EQ(check.Column("type").IntegerValue(), 2);
    EXPECT_EQ(check.Column("sessionUUID").StringValue(), "S1");
    EXPECT_EQ(valueOf(b), "1");

    // Edits dropped by moving on never reach the file.
    RowSet both = db.SelectSQL("SELECT rowid, value FROM events ORDER BY rowid");
    both.EditRow();
    both.setColumn("value", QString("dropped"));
    // Moving to the next row discards the pending edit, so the first row keeps 'changed' in the
    // file.
    both.MoveNext();
    EXPECT_EQ(both.Column("value").StringValue(), "1");
    EXPECT_EQ(valueOf(a), "changed");
}

TEST_F(DatabaseTest, JoinedRowSavesEachColumnToItsOwnTable)
{
    const qint64 event = addEvent(2, "0", "S1");
    db.ExecuteSQL("INSERT INTO sessions ( UUID, log ) VALUES ( ?, ? )", "S1", "old log");

    // Both tables' rowids are selected. SaveRow uses them to send log to sessions and options to
    // events.
    RowSet rs = db.SelectSQL("SELECT events.rowid, events.*, sessions.rowid, sessions.* FROM events "
                             "LEFT JOIN sessions ON events.sessionUUID = sessions.UUID");
    ASSERT_EQ(rs.RowCount(), 1);
    EXPECT_EQ(rs.Column("sessions.UUID").StringValue(), "S1");
    rs.EditRow();
    rs.setColumn("log", QString("new log"));
    rs.setColumn("options", 4);
    rs.SaveRow();
    EXPECT_EQ(db.SelectSQL("SELECT log FROM sessions").ColumnAt(0).StringValue(), "new log");
    EXPECT_EQ(db.SelectSQL("SELECT options FROM events WHERE rowid = ?", event).ColumnAt(0).IntegerValue(), 4);

    // When one table's row has gone, neither table is changed.
    db.ExecuteSQL("DELETE FROM sessions");
    rs.EditRow();
    rs.setColumn("options", 5);
    rs.setColumn("log", QString("lost"));
    const DatabaseException gone = expectDatabaseError([&] { rs.SaveRow(); });
    // The whole save fails when the sessions row is gone, and the events change in the same save
    // is not kept either.
    EXPECT_EQ(gone.ErrorNumber(), 12);
    EXPECT_EQ(db.SelectSQL("SELECT options FROM events WHERE rowid = ?", event).ColumnAt(0).IntegerValue(), 4);
}

TEST_F(DatabaseTest, RowSetMisuseRaisesClearErrors)
{
    addEvent(2, "0", "S1");
    db.ExecuteSQL("INSERT INTO sessions ( UUID ) VALUES ( 'S1' )");
    struct Case {
        const char* name;
        QString sql;
        std::function<void(RowSet&)> action;
        int errorNumber;
        QString messagePart;
    };
    // Each case gets a fresh row set from its own query. None may change the file, as the final
    // check on sessions.log shows.
    const Case cases[] = {
        {"change without EditRow", "SELECT rowid, * FROM events",
         [](RowSet& rs) { rs.setColumn("value", QString("x")); }, 21, "EditRow"},
        {"save without EditRow", "SELECT rowid, * FROM events", [](RowSet& rs) { rs.SaveRow(); }, 21, "EditRow"},
        {"edit without the table's rowid", "SELECT events.rowid, events.*, sessions.* FROM events "
                                           "LEFT JOIN sessions ON events.sessionUUID = sessions.UUID",
         [](RowSet& rs) {
             // Only events.rowid is selected, so the sessions column has no rowid to be saved by.
             rs.EditRow();
             rs.setColumn("log", QString("x"));
             rs.SaveRow();
         },
         1, "rowid"},
        {"remove without a rowid", "SELECT * FROM events", [](RowSet& rs) { rs.RemoveRow(); }, 1, "rowid"},
        {"change an expression", "SELECT rowid, type + 1 AS next FROM events",
         [](RowSet& rs) {
             // A computed column has no table to write to, so the error names it.
             rs.EditRow();
             rs.setColumn("next", 3);
         },
         1, "next"},
        {"missing column", "SELECT rowid, * FROM events", [](RowSet& rs) { rs.Column("batteryHealth"); }, 1,
         "batteryHealth"},
        {"index past the last column", "SELECT rowid FROM events", [](RowSet& rs) { rs.ColumnAt(1); }, 25, "1"},
        {"read past the last row", "SELECT rowid FROM events WHERE 0", [](RowSet& rs) { rs.Column("rowid"); }, 21,
         "row"},
    };
    // The last case's query matches no rows, so reading its column reads past the end.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RowSet rs = db.SelectSQL(c.sql);
        const DatabaseException e = expectDatabaseError([&] { c.action(rs); });
        EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
        EXPECT_TRUE(e.ErrorMessage().contains(c.messagePart)) << e.what();
    }
    EXPECT_TRUE(db.SelectSQL("SELECT log FROM sessions").ColumnAt(0).IsNull());
}

TEST_F(DatabaseTest, RemoveRowWhileWalkingRemovesEveryRow)
{
    for (int i = 0; i < 4; ++i)
        addEvent(0, QString::number(i), i % 2 ? QString("keep") : QString());
    // Rows 0 and 2 get no sessionUUID, because addEvent leaves it NULL for an empty uuid; rows 1
    // and 3 get 'keep'.
    RowSet rs = db.SelectSQL("SELECT rowid, * FROM events WHERE sessionUUID IS NULL");
    ASSERT_EQ(rs.RowCount(), 2);
    int walked = 0;
    for (RowSet& row : rs) {
        row.RemoveRow();
        // A second RemoveRow on the same row is accepted silently.
        row.RemoveRow();  // already gone: no error
        ++walked;
    }
    EXPECT_EQ(walked, 2);
    // The set keeps its row count after removals; only the file loses the rows.
    EXPECT_EQ(rs.RowCount(), 2) << "removed rows still count";
    RowSet left = db.SelectSQL("SELECT value FROM events ORDER BY rowid");
    QStringList values;
    while (!left.AfterLastRow()) {
        values << left.Column("value").StringValue();
        left.MoveNext();
    }
    EXPECT_EQ(values, QStringList({"1", "3"}));
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack)
{
    db.BeginTransaction();
    addEvent(13, "rolled back");
    db.RollbackTransaction();
    db.BeginTransaction();
    addEvent(13, "committed");
    // A second BeginTransaction while one is open raises an error. The open transaction stays
    // usable, as the commit below shows.
    const DatabaseException nested = expectDatabaseError([&] { db.BeginTransaction(); });
    EXPECT_EQ(nested.ErrorNumber(), 1);
    db.CommitTransaction();

    // Reconnecting shows that the commit reached the file and the rollback left nothing.
    db.Close();
    ASSERT_TRUE(db.Connect());
    RowSet rs = db.SelectSQL("SELECT value FROM events");
    ASSERT_EQ(rs.RowCount(), 1);
    EXPECT_EQ(rs.ColumnAt(0).StringValue(), "committed");
}

TEST_F(DatabaseTest, FailingStatementsGiveNumberAndMessage)
{
    db.ExecuteSQL("CREATE TABLE strict ( v NOT NULL )");
    struct Case {
        const char* name;
        std::function<void()> action;
        int errorNumber;
        QString messagePart;
    };
    // Parameter counts are checked for reads and writes alike: an unbound '?', an extra value, or
    // fewer values than placeholders. SelectSQL takes only one statement, and ExecuteSQL takes a
    // script only when no values are bound.
    const Case cases[] = {
        {"syntax", [&] { db.SelectSQL("SELEKT 1"); }, 1, "syntax error"},
        {"no such column", [&] { db.SelectSQL("SELECT nope FROM events"); }, 1, "no such column: nope"},
        {"too few values", [&] { db.ExecuteSQL("INSERT INTO strict VALUES ( ? )"); }, 25, "1 parameters but 0"},
        {"too many values", [&] { db.SelectSQL("SELECT 1", 5); }, 25, "0 parameters but 1"},
        {"missing value", [&] { db.SelectSQL("SELECT ?, ?", 5); }, 25, "2 parameters but 1"},
        {"two statements in a select", [&] { db.SelectSQL("SELECT 1; SELECT 2"); }, 1, "one statement"},
        {"values for a script", [&] { db.ExecuteSQL("DELETE FROM events; DELETE FROM sessions WHERE log = ?", 1); }, 1,
         "one statement"},
        {"constraint", [&] { db.ExecuteSQL("INSERT INTO strict VALUES ( ? )", nullptr); }, 19, "NOT NULL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DatabaseException e = expectDatabaseError(c.action);
        EXPECT_EQ(e.ErrorNumber(), c.errorNumber);
        EXPECT_TRUE(e.ErrorMessage().contains(c.messagePart)) << e.what();
        // what() carries the same text as ErrorMessage().
        EXPECT_EQ(QString::fromStdString(e.what()), e.ErrorMessage());
    }
    // Neither the refused constraint nor the unbound insert left a row in strict.
    EXPECT_EQ(db.SelectSQL("SELECT count(*) FROM strict").ColumnAt(0).IntegerValue(), 0);

    db.Close();
    // After Close any statement raises; nothing reconnects on its own.
    const DatabaseException closed = expectDatabaseError([&] { db.SelectSQL("SELECT 1"); });
    EXPECT_EQ(closed.ErrorNumber(), 21);
}

TEST_F(DatabaseTest, ScriptsRunEveryStatementAndVersionIsReadBack)
{
    db.ExecuteSQL("CREATE TABLE configuration ( uuid TEXT ); PRAGMA user_version=11; -- done\n");
    EXPECT_EQ(db.SelectSQL("PRAGMA user_version").ColumnAt(0).IntegerValue(), 11);
    db.Close();
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.SelectSQL("PRAGMA user_version").ColumnAt(0).IntegerValue(), 11);

    QStringList tables;
    // TableSchema lists the tables in creation order, with the name in the first column.
    for (RowSet& row : db.TableSchema())
        tables << row.ColumnAt(0).StringValue();
    EXPECT_EQ(tables, QStringList({"events", "sessions", "configuration"}));

    RowSet fields = db.FieldSchema("sessions");
    QStringList columns;
    for (RowSet& row : fields)
        columns << row.Column("ColumnName").StringValue() + " " + row.Column("FieldType").StringValue();
    EXPECT_EQ(columns, QStringList({"UUID TEXT", "log TEXT", "endTotalSeconds INTEGER"}));
    // An unknown table gives an empty set, not an error.
    EXPECT_EQ(db.FieldSchema("nope").RowCount(), 0);
}

TEST_F(DatabaseTest, AStatementRunAgainSeesTheTablesAsTheyAreNowAndHoldsNoLock)
{
    addEvent(13, "a note", "S1");
    // Returns the column names a query reports, even when it returns no rows.
    const auto columns = [this](const QString& sql) {
        RowSet rows = db.SelectSQL(sql);
        QStringList names;
        for (int i = 0; i < rows.ColumnCount(); ++i)
            names << rows.ColumnNameAt(i);
        return names;
    };
    struct Case {
        const char* sql;  // run before and after the change
        QStringList before;
        QStringList after;
    };
    db.ExecuteSQL("INSERT INTO sessions (UUID) VALUES ('S1')");
    const Case cases[] = {
        {"SELECT * FROM sessions", {"UUID", "log", "endTotalSeconds"}, {"UUID", "log", "endTotalSeconds", "extra"}},
        {"SELECT events.value, sessions.* FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID",
         {"value", "UUID", "log", "endTotalSeconds"},
         {"value", "UUID", "log", "endTotalSeconds", "extra"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(columns(c.sql), c.before) << c.sql;
    // The same SQL text, run again after this change, must list the new column, so column lists
    // are not kept from the first run.
    db.ExecuteSQL("ALTER TABLE sessions ADD extra TEXT;");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(columns(c.sql), c.after);
        RowSet rows = db.SelectSQL(c.sql);
        ASSERT_FALSE(rows.AfterLastRow());
        EXPECT_TRUE(rows.Column("extra").IsNull());
    }

    // Between two runs no statement holds the file: another connection may write it.
    Database other;
    other.setDatabaseFile(path);
    ASSERT_TRUE(other.Connect());
    // busy_timeout 0 makes a locked file fail at once instead of waiting, so any lock still held
    // by db shows up as an exception.
    other.ExecuteSQL("PRAGMA busy_timeout = 0;");
    EXPECT_NO_THROW(other.ExecuteSQL("BEGIN EXCLUSIVE; INSERT INTO sessions (UUID) VALUES ('S2'); COMMIT;"));
    EXPECT_EQ(db.SelectSQL("SELECT count(*) FROM sessions").ColumnAt(0).IntegerValue(), 2);
}

TEST(DatabaseFile, ConnectRefusesWhatIsNoDatabaseAndLeavesItAlone)
{
    QTemporaryDir dir;
    const QByteArray text = "This is a text file, not a database.\n";
    // The 16-byte magic plus 84 bytes of 0xff fill the first 100 bytes, the size of an SQLite file
    // header, with a header that is not valid.
    QByteArray sqliteHeaderOnly("SQLite format 3\0", 16);
    sqliteHeaderOnly += QByteArray(84, '\xff');
    struct Case {
        const char* name;
        QByteArray contents;  // empty: make a folder instead
        int errorNumber;
    };
    const Case cases[] = {
        {"text file", text, 26},
        {"broken header", sqliteHeaderOnly, 26},
        {"folder", QByteArray(), 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.filePath(c.name);
        if (c.contents.isEmpty())
            ASSERT_TRUE(QDir(dir.path()).mkdir(c.name));
        else
            writeFileBytes(path, c.contents);
        Database db;
        db.setDatabaseFile(path);
        const DatabaseException e = expectDatabaseError([&] { db.Connect(); });
        EXPECT_EQ(e.ErrorNumber(), c.errorNumber) << e.what();
        EXPECT_FALSE(e.ErrorMessage().isEmpty());
        EXPECT_FALSE(db.IsConnected());
        // A refused file is left byte for byte as written, and no journal appears beside it.
        if (!c.contents.isEmpty())
            EXPECT_EQ(readFileBytes(path), c.contents);
        EXPECT_FALSE(QFile::exists(path + "-journal"));
    }
}

TEST(DatabaseFile, ConnectNeedsAnExistingFileAndCreateMakesOne)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.sqlite");
    Database db;
    // With no file set, Connect returns false without raising.
    EXPECT_FALSE(db.Connect()) << "no file set";
    db.setDatabaseFile(path);
    // A missing file also gives false rather than an exception, unlike a file that is not a
    // database.
    EXPECT_FALSE(db.Connect());
    EXPECT_FALSE(QFile::exists(path)) << "Connect creates nothing";
    ASSERT_TRUE(db.CreateDatabase());
    EXPECT_TRUE(db.IsConnected());
    db.ExecuteSQL("CREATE TABLE t ( v ); INSERT INTO t VALUES ( 1 )");
    db.Close();
    // Closing twice is allowed.
    db.Close();
    EXPECT_FALSE(db.IsConnected());

    // Creating over an existing file opens it as it is.
    Database again;
    again.setDatabaseFile(path);
    // CreateDatabase on an existing file keeps its tables and rows.
    ASSERT_TRUE(again.CreateDatabase());
    EXPECT_EQ(again.SelectSQL("SELECT count(*) FROM t").ColumnAt(0).IntegerValue(), 1);

    // A row set outlives its database's connection for reading, not for saving.
    RowSet rs = again.SelectSQL("SELECT rowid, v FROM t");
    again.Close();
    // Values already read stay readable after Close; saving needs the connection.
    EXPECT_EQ(rs.Column("v").IntegerValue(), 1);
    rs.EditRow();
    rs.setColumn("v", 2);
    EXPECT_EQ(expectDatabaseError([&] { rs.SaveRow(); }).ErrorNumber(), 21);
}

TEST(DatabaseFile, ReadOnlyFileReadsButRefusesWrites)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("locked.sqlite");
    {
        Database db;
        db.setDatabaseFile(path);
        ASSERT_TRUE(db.CreateDatabase());
        db.ExecuteSQL("CREATE TABLE t ( v ); INSERT INTO t VALUES ( 'kept' )");
    }
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
    // access() ignores permission bits for root, so the test is skipped wherever writing would
    // still succeed.
    if (::access(path.toLocal8Bit().constData(), W_OK) == 0)
        GTEST_SKIP() << "this user may write read-only files (root)";
    const QByteArray before = readFileBytes(path);

    Database db;
    db.setDatabaseFile(path);
    ASSERT_TRUE(db.Connect());
    EXPECT_EQ(db.SelectSQL("SELECT v FROM t").ColumnAt(0).StringValue(), "kept");
    const DatabaseException e = expectDatabaseError([&] { db.ExecuteSQL("INSERT INTO t VALUES ( ? )", "x"); });
    EXPECT_EQ(e.ErrorNumber(), 8);
    EXPECT_TRUE(e.ErrorMessage().contains("readonly")) << e.what();
    db.Close();
    // The refused insert left the file unchanged.
    EXPECT_EQ(readFileBytes(path), before);
}

}
