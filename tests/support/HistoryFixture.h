#pragma once
// Builds history databases for tests: a fresh "sleepHistory.sqlite" with the current
// schema in a temporary folder (or a database a test already has), and rows in the form
// the tracker stores them: sleeps, dark wakes, notes and other events.
#include "fw/Date.h"
#include "tracking/nocturoDatabase.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace testsupport {

// What a tracked sleep stored besides its times; the defaults are a quiet sleep on
// the power adapter.
struct sleepDetails {
    QString log;
    double batteryBefore = 100;
    double batteryAfter = 100;
    QString powerSourceBefore = QStringLiteral("AC Power");
    bool powerSourceMixed = false;
    QString settings;
    QString assertions;
    QString wakeReason;
    QString wakeReasonDiscovered;
    QString sleepReason;
    qint64 darkWakeCount = 0;
    double darkWakeTotalTime = 0;
    qint64 mAhBefore = 0;
    qint64 mAhAfter = 0;
    qint64 mAhCapacity = 0;
    qint64 batteryHealth = 0;
    qint64 options = 0;  // of the start row: 2 not a user wake, 4 collated tracking
    bool wakeRow = true;  // the type-2 row with value "1" at the end
};

class HistoryFixture {
public:
    // A new history file with the current schema.
    HistoryFixture();
    // Rows go into a database the test opened itself.
    explicit HistoryFixture(nocturoDatabase& database);
    ~HistoryFixture();

    nocturoDatabase& database() { return *database_; }
    // The history file; empty for a database the test brought.
    QString file() const;

    // A tracked sleep: its start row (type 2, "0", the UUID), its wake row, and its
    // `sessions` and `sleepSessions` rows. Returns the sleep's UUID.
    QString addSleep(const fw::Date& start, const fw::Date& end, const sleepDetails& details = {});
    // A dark wake of a sleep: its type-5 row (value the reason) and its own `sessions`
    // row, whose log points at lines of the sleep's log. Returns the dark wake's UUID.
    QString addDarkWake(const QString& sleepUUID, const fw::Date& start, const fw::Date& end, const QString& reason,
                        qint64 firstLine = 0, qint64 lastLine = 0, qint64 options = 0);
    // A user note (type 13). Returns its rowid.
    qint64 addNote(const fw::Date& at, const QString& text);
    // Any `events` row; an empty UUID and options 0 stay NULL. Returns its rowid.
    qint64 addEvent(const fw::Date& at, qint64 type, const QString& value, const QString& sessionUUID = {},
                    qint64 options = 0, std::optional<qint64> locked = std::nullopt);

    // Rows in a table.
    qint64 count(const QString& table);

private:
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<nocturoDatabase> owned_;
    nocturoDatabase* database_ = nullptr;
};

}
