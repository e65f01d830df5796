// Opening a history file as a document: what it reads from a good file, and that no
// file, whatever it holds, is ever changed by being opened.
#include "history/window/historyFileOpening.h"

#include "support/HistoryFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Whole contents of the file, or an empty array if it cannot be opened; comparing them before and
// after an open shows that nothing was written.
QByteArray historyFileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every entry of the folder, hidden ones included, so a side file such as a journal, created next
// to the history by opening it, would show up.
QStringList historyFolderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Appends one configuration row, with the battery flag and overview text, through the database's
// AddRow.
void addConfiguration(nocturoDatabase& database, bool hasBattery, const QString& overview)
{
    fw::DatabaseRow row;
    row.setColumn(QStringLiteral("hasBattery"), hasBattery);
    row.setColumn(QStringLiteral("overview"), overview);
    database.AddRow(QStringLiteral("configuration"), row);
}

// A history with two sleeps, recorded first on a desktop Mac and then on a portable one.
struct recordedHistory {
    testsupport::HistoryFixture fixture;
    QString path;

    recordedHistory()
    {
        fixture.addSleep(fw::Date(2024, 12, 10, 23, 0), fw::Date(2024, 12, 11, 7, 0));
        fixture.addSleep(fw::Date(2024, 12, 11, 23, 0), fw::Date(2024, 12, 12, 7, 0));
        addConfiguration(fixture.database(), false, QStringLiteral("iMac, macOS 13"));
        // This row is added last, and it is the one the first test expects open to report.
        addConfiguration(fixture.database(), true, QStringLiteral("MacBook Air, macOS 14"));
        path = fixture.file();
    }
    // Done with writing: the file is left as a closed history on disk.
    void close() { fixture.database().Close(); }
};

TEST(historyFileOpening, readsTheNewestConfigurationAndVersionAndLeavesTheFileAsItWas)
{
    recordedHistory history;
    // Closed first so the bytes on disk are final before the snapshot is taken.
    history.close();
    const QByteArray before = historyFileBytes(history.path);
    const QStringList folderBefore = historyFolderEntries(QFileInfo(history.path).absolutePath());

    // Preset so the test can see that a successful open leaves error untouched.
    QString error = QStringLiteral("untouched");
    {
        // The inner scope ends the opened connection before the file and folder are compared
        // again.
        historyFileOpening::openedHistory opened = historyFileOpening::open(history.path, error);
        ASSERT_TRUE(opened.database) << error.toStdString();
        EXPECT_EQ(error, QStringLiteral("untouched"));
        EXPECT_TRUE(opened.hasConfiguration);
        EXPECT_TRUE(opened.hasBattery);
        EXPECT_EQ(opened.overview, QStringLiteral("MacBook Air, macOS 14"));
        EXPECT_EQ(opened.database->dataVersion, nocturoDatabase::kCurrentVersion);
        EXPECT_EQ(opened.database->SelectSQL(QStringLiteral("SELECT count(*) FROM sleepSessions")).ColumnAt(0).Int64Value(), 2);
        // The connection cannot write, whatever a later caller runs on it.
        EXPECT_THROW(opened.database->ExecuteSQL(QStringLiteral("DELETE FROM events")), fw::DatabaseException);
    }
    EXPECT_EQ(historyFileBytes(history.path), before);
    EXPECT_EQ(historyFolderEntries(QFileInfo(history.path).absolutePath()), folderBefore);
}

TEST(historyFileOpening, opensAnOlderFileAndOneWithoutConfigurationRows)
{
    testsupport::HistoryFixture fixture;
    fixture.addSleep(fw::Date(2024, 12, 11, 23, 0), fw::Date(2024, 12, 12, 7, 0));
    // A user_version below the current one marks an older file, which must still open and report
    // version 5.
    fixture.database().ExecuteSQL(QStringLiteral("PRAGMA user_version = 5"));
    fixture.database().Close();
    const QByteArray before = historyFileBytes(fixture.file());

    QString error;
    historyFileOpening::openedHistory opened = historyFileOpening::open(fixture.file(), error);
    ASSERT_TRUE(opened.database) << error.toStdString();
    EXPECT_EQ(opened.database->dataVersion, 5);
    EXPECT_FALSE(opened.hasConfiguration);
    EXPECT_FALSE(opened.hasBattery);
    EXPECT_TRUE(opened.overview.isEmpty());
    // Releasing the database closes the connection before the bytes are compared.
    opened.database.reset();
    EXPECT_EQ(historyFileBytes(fixture.file()), before);
}

TEST(historyFileOpening, aFileThatIsNoUsableHistoryGivesItsErrorAndStaysAsItWas)
{
    struct Case {
        const char* name;
        std::function<void(recordedHistory&)> spoil;  // runs on the closed file
        QString errorStart;
    };
    // Overwrites bytes at offset in place, without truncating, so the rest of the file stays as it
    // was.
    const auto writeBytes = [](const QString& path, qint64 offset, const QByteArray& bytes) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(offset);
        file.write(bytes);
    };
    // Runs sql on the closed file through a separate writable connection, which ends when the
    // lambda returns.
    const auto execute = [](recordedHistory& history, const QString& sql) {
        nocturoDatabase database;
        database.setDatabaseFile(history.path);
        ASSERT_TRUE(database.Connect());
        database.ExecuteSQL(sql);
    };
    // Each case expects the error to start with the error number followed by a space, and for some
    // cases with the start of the message too.
    const Case cases[] = {
        {"missing", [](recordedHistory& h) { QFile::remove(h.path); }, historyFileOpening::kUnableToConnect},
        {"not a database",
         [](recordedHistory& h) {
             QFile file(h.path);
             ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
             file.write(QByteArray(4096, 'x'));
         },
         QStringLiteral("26 ")},
        {"another program's database",
         [&](recordedHistory& h) { execute(h, QStringLiteral("DROP TABLE events")); },
         QStringLiteral("1 no such table: events")},
        {"damaged pages",
         [&](recordedHistory& h) { writeBytes(h.path, 4096, QByteArray(2 * 4096, '\x5a')); },
         QStringLiteral("11 ")},
        {"newer data version",
         [&](recordedHistory& h) {
             // A data version one above the current one must be refused with its own message
             // naming that version.
             execute(h, QStringLiteral("PRAGMA user_version = %1").arg(nocturoDatabase::kCurrentVersion + 1));
         },
         QStringLiteral("1 The history file has data version %1").arg(nocturoDatabase::kCurrentVersion + 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recordedHistory history;
        history.close();
        c.spoil(history);
        // The snapshot is taken after spoiling, so it records the spoiled file that the open must
        // leave unchanged.
        const QByteArray before = historyFileBytes(history.path);
        const QStringList folderBefore = historyFolderEntries(QFileInfo(history.path).absolutePath());

        QString error;
        const historyFileOpening::openedHistory opened = historyFileOpening::open(history.path, error);
        EXPECT_FALSE(opened.database);
        EXPECT_TRUE(error.startsWith(c.errorStart)) << error.toStdString();
        EXPECT_EQ(historyFileBytes(history.path), before);
        EXPECT_EQ(historyFolderEntries(QFileInfo(history.path).absolutePath()), folderBefore);
    }
}

// errorText joins the number and the message with a space; for number 10, as here, it also
// prefixes "Failed to read file: ".
TEST(historyFileOpening, errorTextCarriesTheNumberAndMarksFileErrors)
{
    EXPECT_EQ(historyFileOpening::errorText(fw::DatabaseException(1, QStringLiteral("no such table: configuration"))),
              QStringLiteral("1 no such table: configuration"));
    EXPECT_EQ(historyFileOpening::errorText(fw::DatabaseException(10, QStringLiteral("disk I/O error"))),
              QStringLiteral("Failed to read file: 10 disk I/O error"));
}

}
