// The note entry sheet: what a save writes to the history and announces, edits that
// cannot be saved (a stale sheet never writes over a row that only took over its note's
// row id; a database error gets its dialog), and the sheet's ruled band.
#include "history/notes/manualNoteEntry.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/PushButton.h"
#include "kit/KIVDialogs.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartNote.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QPointer>
#include "support/noteWrittenRecorder.h"

#include <gtest/gtest.h>

namespace {

class NoteEntry : public testing::Test {
protected:
    void SetUp() override
    {
        // Listeners are cleared before this test listens, so announcements left over from an
        // earlier test cannot reach `announced`. TearDown clears them again before the recorder is
        // destroyed.
        klNotificationCenter::resetForTesting();
        // The runner that was in place is kept in previousRunner and put back in TearDown, so this
        // replacement does not carry over into later tests.
        previousRunner = KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        klNotificationCenter::listen(&announced, {manualNoteEntry::kNoteWrittenMessage});
        sheet = fw::Window::create<manualNoteEntry>();
        // The sheet works on the fixture's database, which valueOf and noteRows read back to check
        // what a save wrote.
        sheet->database = &history.database();
    }
    void TearDown() override
    {
        // The sheet is deleted through the QPointer, which is null if the sheet was already
        // destroyed. Deleting a null pointer does nothing.
        delete sheet.data();
        klNotificationCenter::resetForTesting();
        KIV::setDialogRunner(previousRunner);
    }

    // "type|value" of the row, or empty text when there is none.
    QString valueOf(qint64 rowid)
    {
        fw::RowSet rows = history.database().SelectSQL(QStringLiteral("SELECT type, value FROM events WHERE rowid = ?"), rowid);
        // A note row holding "old" gives "13|old". A rowid with no row gives empty text, so a
        // vanished row cannot be mistaken for an empty value.
        return rows.RowCount() ? rows.ColumnAt(0).StringValue() + u'|' + rows.ColumnAt(1).StringValue() : QString();
    }

    // The note rows: "seconds|offset|type|value|sessionUUID|options|locked".
    QStringList noteRows()
    {
        QStringList rows;
        // Only type 13 rows are listed, so the type 2 row an edit case adds never shows here.
        // SELECT * makes the parts follow the table's column order.
        for (fw::RowSet& row : history.database().SelectSQL(QStringLiteral("SELECT * FROM events WHERE type = 13"))) {
            QStringList values;
            for (int column = 0; column < row.ColumnCount(); ++column)
                values << (row.ColumnAt(column).IsNull() ? QStringLiteral("NULL") : row.ColumnAt(column).StringValue());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Members are built in declaration order and destroyed in reverse, so the UTC zone is in force
    // for the whole test. The seconds of the fw::Date values compared below therefore do not shift
    // with the machine's zone.
    testsupport::TimeZoneScope zone{"UTC"};
    fw::ManualClock clock;
    testsupport::HistoryFixture history;
    noteWrittenRecorder announced;
    QPointer<manualNoteEntry> sheet;
    KIV::DialogRunner previousRunner;
};

TEST_F(NoteEntry, SaveEnablesOnlyForVisibleText)
{
    const struct {
        const char* text;
        bool enabled;
    } cases[] = {{"", false}, {" \t\n", false}, {" x", true}, {"\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        sheet->noteMessage()->setText(QString::fromUtf8(c.text));
        EXPECT_EQ(sheet->saveButton()->isEnabled(), c.enabled);
    }
}

TEST_F(NoteEntry, NewNoteIsAddedAndAnnounced)
{
    const fw::Date at(2024, 12, 4, 14, 30, 15);
    sheet->setDateTime(at);
    sheet->noteMessage()->setText(QStringLiteral("Two lines\nand a blank "));
    // No note was handed to editNote, so this save adds a new row instead of updating one.
    sheet->saveButton_Action();
    clock.advance(1);
    // The text is stored exactly as typed, keeping its newline and trailing space. The offset is
    // 0.0, and the last three columns stay NULL.
    EXPECT_EQ(noteRows(), QStringList{QString::number(qint64(at.TotalSeconds())) +
                                      QStringLiteral("|0.0|13|Two lines\nand a blank |NULL|NULL|NULL")});
    // A successful save closes the sheet and announces once, with the new row's id and the
    // database it went to.
    EXPECT_FALSE(sheet->isOpen());
    ASSERT_EQ(announced.rowids.size(), 1u);
    EXPECT_EQ(announced.rowids[0], history.database().LastRowID());
    EXPECT_EQ(announced.databases[0], &history.database());
}

TEST_F(NoteEntry, EditingReplacesTimeAndTextOnly)
{
    const qint64 rowid = history.addNote(fw::Date(2024, 12, 1, 8, 0, 0), QStringLiteral("old"));
    shChartNote note(QStringLiteral("old"), fw::Date(2024, 12, 1, 8, 0, 0), rowid, 13, QImage());
    note.message = QStringLiteral("old");
    // editNote loads the note's time into the picker. In UTC, that is the 08:00:00 the row was
    // added with.
    sheet->editNote(note);
    EXPECT_EQ(sheet->DateTimePicker1()->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-12-01 08:00:00"));
    sheet->noteMessage()->setText(QStringLiteral("new"));
    sheet->setDateTime(fw::Date(2024, 12, 2, 9, 0, 0));
    sheet->saveButton_Action();
    clock.advance(1);
    EXPECT_EQ(noteRows(), QStringList{QString::number(qint64(fw::Date(2024, 12, 2, 9, 0, 0).TotalSeconds())) +
                                      QStringLiteral("|0.0|13|new|NULL|NULL|NULL")});
    // The row keeps its rowid and is announced under it. Only the seconds and value change, and
    // the other columns stay as a fresh note's.
    EXPECT_EQ(announced.rowids, std::vector<qint64>{rowid});
}

TEST_F(NoteEntry, EditingANoteRemovedMeanwhileSaysSoAndStaysOpen)
{
    const qint64 rowid = history.addNote(fw::Date(2024, 12, 1, 8, 0, 0), QStringLiteral("old"));
    shChartNote note(QStringLiteral("old"), fw::Date(2024, 12, 1, 8, 0, 0), rowid, 13, QImage());
    sheet->editNote(note);
    // The row disappears after editNote took the note, so the save has nothing left to update.
    history.database().ExecuteSQL(QStringLiteral("DELETE FROM events WHERE rowid = ?"), rowid);
    fw::ScriptedDialogs dialogs;
    sheet->saveButton_Action();
    clock.advance(1);
    // The failure gives exactly one dialog, leaves the sheet open and announces nothing.
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to save the note"));
    EXPECT_TRUE(sheet->isOpen());
    EXPECT_TRUE(announced.rowids.empty());
}

TEST_F(NoteEntry, CancelWritesNothing)
{
    sheet->noteMessage()->setText(QStringLiteral("never"));
    sheet->cancelButton_Action();
    clock.advance(1);
    // Cancel with text typed still adds no type 13 row and sends no announcement.
    EXPECT_TRUE(noteRows().isEmpty());
    EXPECT_TRUE(announced.rowids.empty());
}

TEST_F(NoteEntry, EditsThatCannotBeSavedSaySoAndKeepTheSheet)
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
             const qint64 sleep = history.addEvent(fw::Date(2024, 12, 3, 1, 0, 0), 2, QStringLiteral("0"));
             // This check guards the case: only when the sleep reuses the deleted note's rowid
             // does the stale sheet point at a different row.
             EXPECT_EQ(sleep, note);
             return sleep;
         },
         QStringLiteral("The note doesn't exist"), QStringLiteral("2|0")},
        {"the database refuses the change",
         [this](qint64 note) {
             // The trigger aborts every UPDATE on events with the message "refused", which the
             // second case looks for in the dialog's explanation.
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
        // Saving twice must give two dialogs, so a failed save leaves the sheet able to try again
        // and fail the same way.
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
        // Nothing was written over. The sleep still reads "2|0", and the refused note still reads
        // "13|old".
        EXPECT_EQ(valueOf(row), c.rowAfter);
        // Dropping the trigger and emptying events keeps one case's history from reaching the
        // next.
        history.database().ExecuteSQL(QStringLiteral("DROP TRIGGER IF EXISTS refuse"));
        history.database().ExecuteSQL(QStringLiteral("DELETE FROM events"));
    }
}

TEST_F(NoteEntry, TheStripedLookRulesTheTextBand)
{
    // The look is a static setting, so its value is saved here and restored after the loop for the
    // tests that follow.
    const long long before = NCWindowBackgroundManager::mode;
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    for (const long long mode : {0LL, 1LL}) {
        SCOPED_TRACE(mode);
        NCWindowBackgroundManager::setMode(mode);
        QPointer<manualNoteEntry> shown = fw::Window::create<manualNoteEntry>();
        shown->noteMessage()->setText(QStringLiteral("Left the lid open overnight.\nCheck the wake at 3 am."));
        shown->show();
        // Processing events lets the shown sheet lay out and paint before it is grabbed.
        QApplication::processEvents();
        const QImage shot = shown->grab().toImage();
        EXPECT_TRUE(shot.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/noteSheet%1.png").arg(mode)));
        // Mode 0 keeps the text area's frame. Mode 1 shows the text band with no frame.
        EXPECT_EQ(shown->noteMessage()->frameShape() == QFrame::NoFrame, mode > 0);
        delete shown.data();
    }
    NCWindowBackgroundManager::setMode(before);
}

}
