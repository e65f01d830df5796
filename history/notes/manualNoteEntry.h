#pragma once
// The sheet that adds a user note to a history database or edits one already there: a
// date and time, and the note's text. Saving writes the note's `events` row and announces
// it, so that every view of that history reloads.
#include "controls/dressing/NCWindowBackgroundManager.h"
#include "fw/ui/Window.h"

#include <QString>

#include <QPointer>

class QDateTimeEdit;
class nocturoDatabase;
class shChartNote;

namespace fw {
class Date;
class Label;
class PushButton;
class TextArea;
}

class manualNoteEntry : public fw::Window {
    Q_OBJECT

public:
    // Posted after a note row was added, changed or removed: value1 the row id (qint64),
    // value2 the database written to (nocturoDatabase*), which listeners compare by
    // identity with the database they show.
    static inline const QString kNoteWrittenMessage = QStringLiteral("nocturo.note.written");
    static void postNoteWritten(qint64 rowid, nocturoDatabase* database);

    manualNoteEntry();
    ~manualNoteEntry() override;

    // A new note at that local wall-clock time (fractions of a second dropped).
    void setDateTime(const fw::Date& date);
    // Edits the note's row: its text, its date and time.
    void editNote(const shChartNote& note);

    // Not owned; the opener's database outlives the sheet.
    nocturoDatabase* database = nullptr;
    // The edited note's row, -1 for a new note until it has been saved.
    qint64 rowid = -1;

    fw::Label* Label1() const { return label1_; }
    QDateTimeEdit* DateTimePicker1() const { return picker_; }
    fw::Label* groupTitle() const { return groupTitle_; }
    fw::TextArea* noteMessage() const { return noteMessage_; }
    fw::PushButton* saveButton() const { return saveButton_; }
    fw::PushButton* cancelButton() const { return cancelButton_; }
    NCWindowBackgroundManager* NCWBM() const { return ncwbm_.data(); }

    void saveButton_Action();
    void cancelButton_Action();
    void noteMessage_TextChange();
    void noteMessage_Open();

    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

private:
    void _CreateControls0();
    // The picker's local wall-clock time as a date of the current time zone.
    fw::Date chosenDate() const;

    fw::Label* label1_ = nullptr;
    QDateTimeEdit* picker_ = nullptr;
    fw::Label* groupTitle_ = nullptr;
    fw::TextArea* noteMessage_ = nullptr;
    fw::PushButton* saveButton_ = nullptr;
    fw::PushButton* cancelButton_ = nullptr;
    QPointer<NCWindowBackgroundManager> ncwbm_;
};
