// The note sheet's edits: a stale sheet never writes over a row that only took over its
// note's row id, a database error gets its dialog, and the sheet's ruled band.
#include "history/notes/manualNoteEntry.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVDialogs.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartNote.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include "support/noteWrittenRecorder.h"

#include <gtest/gtest.h>

namespace {

class NoteSheetEdit : public testing::Test {
protected:
    void SetUp() override
    {
        // Listeners from earlier tests are dropped before this recorder starts listening, and
        // dropped again in TearDown.
        klNotificationCenter::resetForTesting();
        // The dialog runner is swapped here and the earlier one restored in TearDown, so tests
        // after this one see it unchanged.
        previousRunner = KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        klNotificationCenter::listen(&announced, {manualNoteEntry::kNoteWrittenMessage});
        sheet = fw::Window::create<manualNoteEntry>();
        sheet->database = &history.database();
    }
    void TearDown() override
    {
        // Deleting through the QPointer is harmless when the sheet is already gone, because a null
        // pointer is then deleted.
        delete sheet.data();
        klNotificationCenter::resetForTesting();
        KIV::setDialogRunner(previousRunner);
    }
    QString valueOf(qint64 rowid)
    {
        fw::RowSet rows = history.database().SelectSQL(QStringLiteral("SELECT type, value FROM events WHERE rowid = ?"), rowid);
        // The result is "type|value", e.g. "2|0" for the sleep row. It is empty text when the
        // rowid has no row.
        return rows.RowCount() ? rows.ColumnAt(0).StringValue() + u'|' + rows.ColumnAt(1).StringValue() : QString();
    }

    // UTC holds for the fixture's whole life, so the dates the cases build give the same seconds
    // on any machine.
    testsupport::TimeZoneScope zone{"UTC"};
    fw::ManualClock clock;
    testsupport::HistoryFixture history;
    noteWrittenRecorder announced;
    QPointer<manualNoteEntry> sheet;
    KIV::DialogRunner previousRunner;
};

TEST_F(NoteSheetEdit, EditsThatCannotBeSavedSaySoAndKeepTheSheet)
{
    struct Case {
        const char* name;
        // Changes the history after the sheet took the note; returns the row to check.
        std::function<qint64(qint64 note)> meanwhile;
        QString explanation;
        QString rowAfter;
    };
    const Case cases[] = {
        {"a sleep took the deleted note's row id",
         [this](qint64 note) {
             history.database().ExecuteSQL(QStringLiteral("DELETE FROM events WHERE rowid = ?"), note);
             // In SQLite, a row added after the highest row is deleted can get that rowid again.
             // The EXPECT_EQ below confirms it happened, which is the whole point of this case.
             const qint64 sleep = history.addEvent(fw::Date(2024, 12, 3, 1, 0, 0), 2, QStringLiteral("0"));
             EXPECT_EQ(sleep, note);
             return sleep;
         },
         QStringLiteral("The note doesn't exist"), QStringLiteral("2|0")},
        {"the database refuses the change",
         [this](qint64 note) {
             // Every UPDATE on events now aborts with "refused", so the save fails inside the
             // database.
             history.database().ExecuteSQL(QStringLiteral(
                 "CREATE TRIGGER refuse BEFORE UPDATE ON events BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
             return note;
         },
         QString(), QStringLiteral("13|old")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const qint64 note = history.addNote(fw::Date(2024, 12, 1, 8, 0, 0), QStringLiteral("old"));
        shChartNote chartNote(QStringLiteral("old"), fw::Date(2024, 12, 1, 8, 0, 0), note, 13, QImage());
        chartNote.message = QStringLiteral("old");
        sheet->editNote(chartNote);
        sheet->noteMessage()->setText(QStringLiteral("new"));
        const qint64 row = c.meanwhile(note);
        fw::ScriptedDialogs dialogs;
        // Two attempts must give two dialogs: a refused save keeps the sheet able to try again.
        for (int attempt = 0; attempt < 2; ++attempt)
            sheet->saveButton_Action();
        clock.advance(1);
        ASSERT_EQ(dialogs.requests().size(), 2u);
        EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to save the note"));
        if (!c.explanation.isEmpty())
            EXPECT_TRUE(dialogs.last().explanation.startsWith(c.explanation));
        else
            EXPECT_TRUE(dialogs.last().explanation.contains(QStringLiteral("refused")));
        EXPECT_TRUE(sheet->isOpen());
        EXPECT_TRUE(announced.rowids.empty());
        // The row under the note's rowid is unchanged, whether it is now the sleep or the note
        // itself.
        EXPECT_EQ(valueOf(row), c.rowAfter);
        // Removing the trigger and all events lets the next case start from an empty history.
        history.database().ExecuteSQL(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        history.database().ExecuteSQL(QStringLiteral("DELETE FROM events"));
    }
}

TEST_F(NoteSheetEdit, TheStripedLookRulesTheTextBand)
{
    // The mode is static and shared, so it is restored after the loop.
    const long long before = NCWindowBackgroundManager::mode;
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    for (const long long mode : {0LL, 1LL}) {
        SCOPED_TRACE(mode);
        NCWindowBackgroundManager::setMode(mode);
        QPointer<manualNoteEntry> shown = fw::Window::create<manualNoteEntry>();
        shown->noteMessage()->setText(QStringLiteral("Left the lid open overnight.\nCheck the wake at 3 am."));
        shown->show();
        // Without processing events, the grab would catch the sheet before its first layout and
        // paint.
        QApplication::processEvents();
        const QImage shot = shown->grab().toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/noteSheet%1.png").arg(mode)));
        // Only mode 1 drops the text area's frame.
        EXPECT_EQ(shown->noteMessage()->frameShape() == QFrame::NoFrame, mode > 0);
        delete shown.data();
    }
    NCWindowBackgroundManager::setMode(before);
}

}
