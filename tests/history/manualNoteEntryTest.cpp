// The note entry sheet: what a save writes to the history and announces.
#include "history/notes/manualNoteEntry.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Scheduler.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/PushButton.h"
#include "kit/KIVDialogs.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartNote.h"

#include <QDateTimeEdit>
#include <QPointer>
#include "support/noteWrittenRecorder.h"

#include <gtest/gtest.h>

namespace {

class NoteEntry : public testing::Test {
protected:
    void SetUp() override
    {
        klNotificationCenter::resetForTesting();
        previousRunner = KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        klNotificationCenter::listen(&announced, {manualNoteEntry::kNoteWrittenMessage});
        sheet = fw::Window::create<manualNoteEntry>();
        sheet->database = &history.database();
    }
    void TearDown() override
    {
        delete sheet.data();
        klNotificationCenter::resetForTesting();
        KIV::setDialogRunner(previousRunner);
    }

    // The note rows: "seconds|offset|type|value|sessionUUID|options|locked".
    QStringList noteRows()
    {
        QStringList rows;
        for (fw::RowSet& row : history.database().SelectSQL(QStringLiteral("SELECT * FROM events WHERE type = 13"))) {
            QStringList values;
            for (int column = 0; column < row.ColumnCount(); ++column)
                values << (row.ColumnAt(column).IsNull() ? QStringLiteral("NULL") : row.ColumnAt(column).StringValue());
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    }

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
    sheet->saveButton_Action();
    clock.advance(1);
    EXPECT_EQ(noteRows(), QStringList{QString::number(qint64(at.TotalSeconds())) +
                                      QStringLiteral("|0.0|13|Two lines\nand a blank |NULL|NULL|NULL")});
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
    sheet->editNote(note);
    EXPECT_EQ(sheet->DateTimePicker1()->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-12-01 08:00:00"));
    sheet->noteMessage()->setText(QStringLiteral("new"));
    sheet->setDateTime(fw::Date(2024, 12, 2, 9, 0, 0));
    sheet->saveButton_Action();
    clock.advance(1);
    EXPECT_EQ(noteRows(), QStringList{QString::number(qint64(fw::Date(2024, 12, 2, 9, 0, 0).TotalSeconds())) +
                                      QStringLiteral("|0.0|13|new|NULL|NULL|NULL")});
    EXPECT_EQ(announced.rowids, std::vector<qint64>{rowid});
}

TEST_F(NoteEntry, EditingANoteRemovedMeanwhileSaysSoAndStaysOpen)
{
    const qint64 rowid = history.addNote(fw::Date(2024, 12, 1, 8, 0, 0), QStringLiteral("old"));
    shChartNote note(QStringLiteral("old"), fw::Date(2024, 12, 1, 8, 0, 0), rowid, 13, QImage());
    sheet->editNote(note);
    history.database().ExecuteSQL(QStringLiteral("DELETE FROM events WHERE rowid = ?"), rowid);
    fw::ScriptedDialogs dialogs;
    sheet->saveButton_Action();
    clock.advance(1);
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
    EXPECT_TRUE(noteRows().isEmpty());
    EXPECT_TRUE(announced.rowids.empty());
}

}
