// Starting a new history: the backup is the old file byte for byte, wherever it goes;
// the new history has the current schema and records the next sleep; cancelling, a
// sleep still being recorded and a failed move leave the history in place and tracking
// on.
#include "preferencesScope.h"

#include "fw/Database.h"
#include "bridge/nsSystem.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVFolders.h"
#include "preferences/historyFileMove.h"
#include "support/HistoryFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>

#include <gtest/gtest.h>

namespace {

QString supportHistoryFile()
{
    // The path depends on the bundle root, so it is valid only after SetUp sets that root.
    return QDir(KIV::folderAppSupport(kit::application()).absoluteFilePath()).filePath(QStringLiteral("sleepHistory.sqlite"));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

qint64 eventRows(nocturoDatabase& database)
{
    // The count is aliased as n so that it can be read by column name.
    fw::RowSet rows = database.SelectSQL(QStringLiteral("SELECT COUNT(*) AS n FROM events"));
    return rows.Column(QStringLiteral("n")).IntegerValue();
}

class newHistoryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The staged bundle names the support folder.
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        // Removing any leftover file makes connect create a fresh history.
        QFile::remove(supportHistoryFile());
        tracker = sleepTracker::create();
        tracker->file = supportHistoryFile();
        tracker->connect();
        ASSERT_TRUE(tracker->isConnected);
        testsupport::HistoryFixture rows(*tracker->database());
        // Recent enough that reconnecting keeps it.
        fw::Date start;
        // One sleep is recorded, starting two days ago and ending 8 h later.
        start.setTotalSeconds(start.TotalSeconds() - 2 * 86400);
        fw::Date end = start;
        end.setTotalSeconds(start.TotalSeconds() + 8 * 3600);
        rows.addSleep(start, end);
        scope.application.setTracker(tracker);
        // The bytes are captured after the row is added; the tests compare the backup or the
        // untouched history with them.
        before = fileBytes(supportHistoryFile());
        ASSERT_FALSE(before.isEmpty());
    }
    void TearDown() override
    {
        // Clearing the hook makes later tests use the real rename.
        historyFileMove::setRenamerForTesting({});
        scope.application.setTracker(nullptr);
        tracker.reset();
        QFile::remove(supportHistoryFile());
        ns::Bundle::setMainBundleRoot(QString());
    }

    // Answers are queued in the order the dialogs appear: Action on the confirmation, then the
    // chosen path on the save panel.
    void answerBoth(const QString& backup)
    {
        scope.dialogs.press(fw::DialogButton::Action);
        fw::DialogAnswer save;
        save.path = backup;
        scope.dialogs.answer(save);
    }

    preferencesScope scope;
    std::shared_ptr<sleepTracker> tracker;
    QByteArray before;
};

}

TEST_F(newHistoryTest, TheBackupIsTheOldFileAndTheNewHistoryRecordsTheNextSleep)
{
    for (const char* where : {"same file system", "another file system"}) {
        SCOPED_TRACE(where);
        // The fixture runs SetUp once per test, so the second pass calls it itself; each pass
        // cleans up at its end.
        if (where != std::string("same file system"))
            SetUp();
        // /dev/shm is normally a separate memory file system, so the move there becomes a copy.
        QTemporaryDir folder(QString::fromLatin1(where == std::string("same file system") ? "" : "/dev/shm/nocturo-XXXXXX"));
        ASSERT_TRUE(folder.isValid());
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("Mac - Mar 2, 2024 at 9-05 AM.sleepHistory"));
        answerBoth(backup);
        tracker.reset();
        const int shownBefore = scope.application.mainWindowsShown;

        preferencesWindow& window = scope.openWindow();
        window.newSessionButton().click();

        ASSERT_GE(scope.dialogs.requests().size(), 2u);
        // Request 0 is the confirmation and request 1 is the save panel.
        const fw::DialogRequest& save = scope.dialogs.requests()[1];
        EXPECT_TRUE(save.suggestedName.endsWith(".sleepHistory"));
        EXPECT_FALSE(save.suggestedName.contains(':'));
        EXPECT_EQ(save.message, "Choose where to backup the sleep data to");
        EXPECT_EQ(scope.application.tracker(), nullptr) << "no tracker until the relaunch";
        EXPECT_EQ(fileBytes(backup), before);
        EXPECT_FALSE(QFileInfo::exists(supportHistoryFile()));

        // Advancing the test clock lets the delayed relaunch run and install a new tracker.
        scope.clock.advance(10);
        const std::shared_ptr<sleepTracker>& fresh = scope.application.tracker();
        ASSERT_NE(fresh, nullptr);
        ASSERT_TRUE(fresh->isConnected);
        EXPECT_EQ(fresh->file, supportHistoryFile());
        fw::RowSet version = fresh->database()->SelectSQL(QStringLiteral("PRAGMA user_version"));
        // A new history carries schema version 11 in user_version and starts with no events.
        EXPECT_EQ(version.ColumnAt(0).IntegerValue(), 11);
        EXPECT_EQ(eventRows(*fresh->database()), 0);
        // A will-sleep adds one event row, proving the relaunched tracker writes to the new file.
        fresh->collatedStartTracking(QStringLiteral("NSWorkspaceWillSleepNotification"));
        EXPECT_EQ(eventRows(*fresh->database()), 1) << "the next sleep goes into the new history";
        EXPECT_EQ(scope.application.mainWindowsShown, shownBefore + 1);
        EXPECT_TRUE(preferencesWindow::isOpen);
        window.close();
        scope.application.setTracker(nullptr);
        QFile::remove(supportHistoryFile());
    }
}

TEST_F(newHistoryTest, NothingIsLostWhenTheHistoryCannotOrMustNotMove)
{
    enum class Way { CancelConfirmation, CancelSave, SleepBeingTracked, JournalLeft, RenameFails, CopyFails };
    struct Case {
        const char* name;
        Way way;
        std::size_t dialogs;  // shown, the error or refusal included
        bool reopened;        // tracking restarted on the file, which then tidies it
    };
    const Case cases[] = {
        {"cancel on the confirmation", Way::CancelConfirmation, 1, false},
        {"cancel on the save panel", Way::CancelSave, 2, false},
        {"a sleep being tracked", Way::SleepBeingTracked, 3, false},
        {"a journal left beside the closed history", Way::JournalLeft, 3, true},
        {"the rename fails", Way::RenameFails, 3, true},
        {"the copy to another file system fails", Way::CopyFails, 3, true},
    };
    // As above, SetUp runs on its own only for the first case.
    bool first = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!first)
            SetUp();
        first = false;
        QTemporaryDir folder;
        const QString backup = QDir(folder.path()).filePath(QStringLiteral("backup.sleepHistory"));
        switch (c.way) {
        case Way::CancelConfirmation:
            scope.dialogs.press(fw::DialogButton::Cancel);
            break;
        case Way::CancelSave:
            scope.dialogs.press(fw::DialogButton::Action);
            scope.dialogs.press(fw::DialogButton::Cancel);
            break;
        case Way::SleepBeingTracked:
            tracker->collatedStartTracking(QStringLiteral("NSWorkspaceWillSleepNotification"));
            // Starting to track writes to the history, so the reference bytes are taken again
            // afterwards.
            before = fileBytes(supportHistoryFile());
            answerBoth(backup);
            break;
        case Way::JournalLeft: {
            // Empty, so that SQLite has nothing to roll back when the history reopens.
            QFile journal(supportHistoryFile() + QStringLiteral("-journal"));
            ASSERT_TRUE(journal.open(QIODevice::WriteOnly));
            answerBoth(backup);
            break;
        }
        case Way::RenameFails:
            historyFileMove::setRenamerForTesting([](const QString&, const QString&) {
                // The replaced rename fails with a permission error.
                errno = EACCES;
                return false;
            });
            answerBoth(backup);
            break;
        case Way::CopyFails:
            // Across file systems the copy is renamed into place last; that fails too.
            historyFileMove::setRenamerForTesting([](const QString&, const QString&) {
                errno = EXDEV;
                return false;
            });
            answerBoth(backup);
            break;
        }
        // Rows are counted before the attempt, so the comparison below shows that no sleep was
        // lost.
        const qint64 rowsBefore = eventRows(*tracker->database());
        const std::size_t shownBefore = scope.dialogs.requests().size();
        preferencesWindow& window = scope.openWindow();
        window.newSessionButton().click();
        // Advancing lets any delayed reopening and its error dialog happen.
        scope.clock.advance(20);

        EXPECT_EQ(scope.dialogs.requests().size() - shownBefore, c.dialogs);
        // When tracking reopens the file, the file may be rewritten, so its bytes are compared
        // only when it stayed closed.
        if (!c.reopened)
            EXPECT_EQ(fileBytes(supportHistoryFile()), before);
        EXPECT_FALSE(QFileInfo::exists(backup));
        // Hidden entries count as well, so a leftover temporary copy fails the check.
        EXPECT_TRUE(QDir(folder.path()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot))
            << "no temporary copy is left behind";
        const std::shared_ptr<sleepTracker>& now = scope.application.tracker();
        ASSERT_NE(now, nullptr);
        EXPECT_TRUE(now->isConnected) << "tracking goes on";
        EXPECT_EQ(now->file, supportHistoryFile());
        EXPECT_EQ(eventRows(*now->database()), rowsBefore) << "every sleep is still there";
        if (c.reopened)
            EXPECT_EQ(scope.dialogs.last().message, "Unable to start a new history");
        window.close();
        historyFileMove::setRenamerForTesting({});
        scope.application.setTracker(nullptr);
        tracker.reset();
        // The journal is removed as well, so the next SetUp connects without it.
        QFile::remove(supportHistoryFile() + QStringLiteral("-journal"));
        QFile::remove(supportHistoryFile());
    }
}
