#include "history/notes/manualNoteEntry.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Date.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "kit/KIVErrorDialogs.h"
#include "tracking/items/shChartNote.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QDateTimeEdit>
#include <QFont>

#include <cmath>

namespace {

const QString kSaveContext = QStringLiteral("manualNoteEntry.saveButton.Action");
const QString kPickerFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

}

void manualNoteEntry::postNoteWritten(qint64 rowid, nocturoDatabase* database)
{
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
    noteMessage_->setTabChangesFocus(true);
    noteMessage_->setAcceptRichText(false);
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
    saveButton_->setEnabled(false);
    saveButton_->ActionHandler = [this] { saveButton_Action(); };

    setTabOrder(picker_, noteMessage_);
    setTabOrder(noteMessage_, cancelButton_);
    setTabOrder(cancelButton_, saveButton_);
}

void manualNoteEntry::Open() { noteMessage_->setFocus(); }

void manualNoteEntry::setDateTime(const fw::Date& date)
{
    picker_->setDateTime(QDateTime::fromString(date.SQLDateTime(), kPickerFormat));
}

void manualNoteEntry::editNote(const shChartNote& note)
{
    noteMessage_->setText(note.message);
    groupTitle_->setText(QStringLiteral("Edit an existing note"));
    rowid = note.rowid;
    if (note.startDate)
        setDateTime(*note.startDate);
}

fw::Date manualNoteEntry::chosenDate() const
{
    fw::Date date;
    date.setSQLDateTime(picker_->dateTime().toString(kPickerFormat));
    return date;
}

void manualNoteEntry::noteMessage_TextChange()
{
    saveButton_->setEnabled(!noteMessage_->Text().trimmed().isEmpty());
}

void manualNoteEntry::saveButton_Action()
{
    const fw::Date when = chosenDate();
    const qint64 seconds = qint64(std::trunc(when.TotalSeconds()));
    if (rowid == -1) {
        fw::DatabaseRow row;
        row.setColumn(QStringLiteral("startTotalSeconds"), seconds);
        row.setColumn(QStringLiteral("startGMOffset"), when.GMTOffset());
        row.setColumn(QStringLiteral("type"), qint64(sleepTrackerDatabase::kTypeUserNote));
        row.setColumn(QStringLiteral("value"), noteMessage_->Text());
        try {
            database->AddRow(QStringLiteral("events"), row);
        } catch (const fw::DatabaseException& error) {
            KIV::msgBoxError(QStringLiteral("Unable to save the note"),
                             QString::number(error.ErrorNumber()) + QStringLiteral(" - \"") + error.ErrorMessage() +
                                 QStringLiteral("\"."),
                             kSaveContext);
            return;
        }
        rowid = database->LastRowID();
    } else {
        fw::RowSet rows =
            database->SelectSQL(QStringLiteral("SELECT rowid, * FROM events WHERE rowid = ?;"), rowid);
        if (rows.RowCount() == 0) {
            KIV::msgBoxError(QStringLiteral("Unable to save the note"), QStringLiteral("The note doesn't exist"),
                             kSaveContext);
            return;
        }
        rows.EditRow();
        rows.setColumn(QStringLiteral("startTotalSeconds"), seconds);
        rows.setColumn(QStringLiteral("startGMOffset"), when.GMTOffset());
        rows.setColumn(QStringLiteral("value"), noteMessage_->Text());
        rows.SaveRow();
    }
    postNoteWritten(rowid, database);
    close();
}

void manualNoteEntry::cancelButton_Action() { close(); }
