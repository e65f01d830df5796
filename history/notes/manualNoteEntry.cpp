/*
 * A window for adding a user note or editing an existing one, with a date-and-time picker, a
 * plain-text message area, and Cancel and Save buttons. Save stays disabled until the message
 * holds more than whitespace. Saving inserts a new row into the events table when rowid is -1, or
 * updates the note row that editNote chose. It then broadcasts the row id with the database and
 * closes; a database error shows a dialog and leaves the window open. In the striped background
 * mode, Paint draws a ruled band behind the message, and noteMessage_Open makes the message area
 * see-through so the rules show.
 */
#include "history/notes/manualNoteEntry.h"

#include "bridge/AppKit.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/Date.h"
#include "fw/ui/Color.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVValues.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVDrawing.h"
#include "tracking/items/shChartNote.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QDateTimeEdit>
#include <QFont>
#include <QPainter>

#include <cmath>

namespace {

const QString kSaveContext = QStringLiteral("manualNoteEntry.saveButton.Action");
const QString kPickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");
const QString kNotSaved = QStringLiteral("Unable to save the note");

QString noteDatabaseProblem(const fw::DatabaseException& error)
{
    // The format is the code, " - ", the quoted message and a full stop: code 5 with message x
    // gives 5 - "x".
    return QString::number(error.ErrorNumber()) + QStringLiteral(" - \"") + error.ErrorMessage() + QStringLiteral("\".");
}

}

void manualNoteEntry::postNoteWritten(qint64 rowid, nocturoDatabase* database)
{
    // Listeners receive the row id and the database that holds it.
    klNotificationCenter::send(kNoteWrittenMessage, QVariant::fromValue(rowid), QVariant::fromValue(database));
}

manualNoteEntry::manualNoteEntry()
{
    setWindowTitle(QStringLiteral("Note"));
    resize(400, 282);
    setMinimumSize(64, 64);
    _CreateControls0();
}

manualNoteEntry::~manualNoteEntry() = default;

void manualNoteEntry::_CreateControls0()
{
    label1_ = new fw::Label(this);
    label1_->setBounds(20, 53, 42, 20);
    label1_->setText(QStringLiteral("When"));
    label1_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    picker_ = new QDateTimeEdit(QDateTime::currentDateTime(), this);
    picker_->setGeometry(74, 52, 181, 22);
    // Date and time with seconds, in the locale's 12- or 24-hour clock.
    const bool twelveHour = QLocale().timeFormat(QLocale::ShortFormat).contains(QLatin1Char('a'), Qt::CaseInsensitive);
    picker_->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat) +
                              (twelveHour ? QStringLiteral(" h:mm:ss AP") : QStringLiteral(" HH:mm:ss")));
    picker_->setCalendarPopup(false);

    groupTitle_ = new fw::Label(this);
    groupTitle_->setBounds(20, 20, 360, 20);
    groupTitle_->setLocks(true, true, true, false);
    QFont bold = groupTitle_->font();
    bold.setBold(true);
    groupTitle_->setFont(bold);
    groupTitle_->setText(QStringLiteral("Add a Custom Note"));

    noteMessage_ = new fw::TextArea(this);
    noteMessage_->setBounds(20, 86, 360, 138);
    noteMessage_->setLocks(true, true, true, true);
    // Tab moves focus on to Cancel instead of typing a tab into the note.
    noteMessage_->setTabChangesFocus(true);
    // Pasted text stays plain, matching the plain text that Text returns when saving.
    noteMessage_->setAcceptRichText(false);
    noteMessage_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    noteMessage_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(noteMessage_, &QTextEdit::textChanged, this, [this] { noteMessage_TextChange(); });

    cancelButton_ = new fw::PushButton(this);
    cancelButton_->setBounds(208, 242, 80, 20);
    cancelButton_->setLocks(false, false, true, true);
    cancelButton_->setText(QStringLiteral("Cancel"));
    cancelButton_->ActionHandler = [this] { cancelButton_Action(); };

    saveButton_ = new fw::PushButton(this);
    saveButton_->setBounds(300, 242, 80, 20);
    saveButton_->setLocks(false, false, true, true);
    saveButton_->setText(QStringLiteral("Save"));
    saveButton_->setDefault(true);
    // Starts disabled because the message starts empty; noteMessage_TextChange enables it.
    saveButton_->setEnabled(false);
    saveButton_->ActionHandler = [this] { saveButton_Action(); };

    ncwbm_ = new NCWindowBackgroundManager(this);
    ncwbm_->setObjectName(QStringLiteral("NCWBM"));

    setTabOrder(picker_, noteMessage_);
    setTabOrder(noteMessage_, cancelButton_);
    setTabOrder(cancelButton_, saveButton_);
}

void manualNoteEntry::Open()
{
    noteMessage_Open();
    noteMessage_->setFocus();
}

void manualNoteEntry::noteMessage_Open()
{
    // In the striped look the text lies directly on the ruled band that Paint draws.
    if (NCWindowBackgroundManager::mode <= 0)
        return;
    // Frame and fill are removed only in striped mode; otherwise the text area keeps its normal
    // look.
    noteMessage_->setFrameShape(QFrame::NoFrame);
    noteMessage_->viewport()->setAutoFillBackground(false);
    QPalette palette = noteMessage_->palette();
    palette.setColor(QPalette::Base, Qt::transparent);
    noteMessage_->setPalette(palette);
}

void manualNoteEntry::Paint(fw::Graphics& g, const fw::PaintAreas&)
{
    if (NCWindowBackgroundManager::mode <= 0)
        return;
    if (ncwbm_)
        ncwbm_->drawWindowBackground(*this, g);
    g.setTextFont(noteMessage_->font().family());
    g.setTextSize(noteMessage_->font().pointSizeF());
    // Rules are spaced one line of the message font apart, so they fall under the text lines.
    const double lineHeight = g.TextHeight();
    const int top = noteMessage_->y();
    const int bottom = top + noteMessage_->height();
    const double width = g.Width();
    // The dark appearance clears the band, while the light one fills it with the text background
    // colour. The band starts 4 points above the text area.
    if (KIV::isDark(*this)) {
        g.ClearRect(0, top - 4, width, bottom - top + 4);
    } else {
        g.setDrawingColor(fw::Color::fromQColor(KIV::hostColorFromNSColor(AppKit::NSColor_textBackgroundColor(this).get())));
        g.FillRect(0, top - 4, width, bottom - top + 4);
    }
    KIV::drawPocket(g, 0, top - 4, int(width));

    const ns::Ref<ns::Color> grid = ns::Color::system(QStringLiteral("gridColor"));
    // When the system grid colour is unavailable, the rules are drawn in a light grey.
    g.setDrawingColor(fw::Color::fromQColor(grid ? KIV::hostColorFromNSColor(grid.get()) : QColor(0xcc, 0xcc, 0xcc)));
    g.SaveState();
    g.setPenSize(1);
    QPainter& painter = g.painter();
    QPen dotted = painter.pen();
    dotted.setWidthF(1);
    dotted.setCapStyle(Qt::RoundCap);
    dotted.setDashPattern({1, 4});
    painter.setPen(dotted);
    // The lineHeight > 0 test stops the loop from running forever when the font has no height. Top
    // 86, height 138 and line height 17 give rules at 103, 120, and so on up to 222.
    for (double y = top + lineHeight; lineHeight > 0 && y <= bottom; y += lineHeight)
        painter.drawLine(QPointF(0, y), QPointF(width, y));
    g.RestoreState();

    // Without a separator colour, the bottom line keeps whichever drawing colour is current.
    if (AppKit::NSColor_seperatorColorToUse)
        g.setDrawingColor(fw::Color::fromQColor(KIV::hostColorFromNSColor(AppKit::NSColor_seperatorColorToUse)));
    g.DrawLine(0, bottom, width, bottom);
}

void manualNoteEntry::setDateTime(const fw::Date& date)
{
    // The date is passed as text in kPickerFormat; a string that does not match that format gives
    // an invalid QDateTime.
    picker_->setDateTime(QDateTime::fromString(date.SQLDateTime(), kPickerFormat));
}

void manualNoteEntry::editNote(const shChartNote& note)
{
    noteMessage_->setText(note.message);
    groupTitle_->setText(QStringLiteral("Edit an existing note"));
    // A row id other than -1 makes Save update this row instead of inserting a new one.
    rowid = note.rowid;
    if (note.startDate)
        setDateTime(*note.startDate);
}

fw::Date manualNoteEntry::chosenDate() const
{
    fw::Date date;
    // The reverse of setDateTime: the picker's value is written out in kPickerFormat and read back
    // as an SQL date-time.
    date.setSQLDateTime(picker_->dateTime().toString(kPickerFormat));
    return date;
}

void manualNoteEntry::noteMessage_TextChange()
{
    // Whitespace-only text counts as empty.
    saveButton_->setEnabled(!noteMessage_->Text().trimmed().isEmpty());
}

void manualNoteEntry::saveButton_Action()
{
    const fw::Date when = chosenDate();
    // Fractional seconds are dropped toward zero: 1000.7 is stored as 1000.
    const qint64 seconds = qint64(std::trunc(when.TotalSeconds()));
    try {
        if (rowid == -1) {
            fw::DatabaseRow row;
            row.setColumn(QStringLiteral("startTotalSeconds"), seconds);
            row.setColumn(QStringLiteral("startGMOffset"), when.GMTOffset());
            row.setColumn(QStringLiteral("type"), qint64(sleepTrackerDatabase::kTypeUserNote));
            row.setColumn(QStringLiteral("value"), noteMessage_->Text());
            database->AddRow(QStringLiteral("events"), row);
            // The new row's id is kept so the notification can name it.
            rowid = database->LastRowID();
        } else {
            // Row ids of deleted rows are handed out again: only a note row is the note.
            fw::RowSet rows = database->SelectSQL(
                QStringLiteral("SELECT rowid, * FROM events WHERE rowid = ? AND type = ?;"), rowid,
                qint64(sleepTrackerDatabase::kTypeUserNote));
            // When no note row has that id, nothing is written and the window stays open.
            if (rows.RowCount() == 0) {
                KIV::msgBoxError(kNotSaved, QStringLiteral("The note doesn't exist"), kSaveContext);
                return;
            }
            // Edits the single row that the rowid-and-type query returned.
            rows.EditRow();
            rows.setColumn(QStringLiteral("startTotalSeconds"), seconds);
            rows.setColumn(QStringLiteral("startGMOffset"), when.GMTOffset());
            rows.setColumn(QStringLiteral("value"), noteMessage_->Text());
            rows.SaveRow();
        }
    } catch (const fw::DatabaseException& error) {
        KIV::msgBoxError(kNotSaved, noteDatabaseProblem(error), kSaveContext);
        return;
    }
    // Reached only after a successful write, since both error paths return earlier.
    postNoteWritten(rowid, database);
    close();
}

// Cancel closes without writing or notifying.
void manualNoteEntry::cancelButton_Action() { close(); }
