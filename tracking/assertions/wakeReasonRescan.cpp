/*
 * Runs one query for every screen-event start row, joined with its session and sleep session,
 * oldest first. For each row it reads the kernel reason, the stored readable reason and the power
 * log, asks the classifier for a reason now, and records whether the two reasons differ.
 */
#include "tracking/assertions/wakeReasonRescan.h"

#include "fw/Database.h"
#include "fw/Text.h"
#include "tracking/sleepTrackerDatabase.h"

std::vector<wakeReasonRescanRow> rescanWakeReasons(fw::Database& database, const wakeReasonClassifier& classify)
{
    // A screen event with the value "0" is a sleep's start row.
    fw::RowSet rows = database.SelectSQL(
        QStringLiteral("SELECT events.rowid, events.*, sessions.*, sleepSessions.* FROM events "
                       "LEFT JOIN sessions ON events.sessionUUID = sessions.UUID "
                       "LEFT JOIN sleepSessions on events.sessionUUID = sleepSessions.UUID "
                       "WHERE type = ? AND value = ? ORDER BY startTotalSeconds ASC"),
        qint64(sleepTrackerDatabase::kTypeScreen), QStringLiteral("0"));

    std::vector<wakeReasonRescanRow> result;
    for (fw::RowSet& row : rows) {
        wakeReasonRescanRow entry;
        const QString log = row.Column(QStringLiteral("log")).StringValue();
        entry.kernelReason = row.Column(QStringLiteral("wakeReason")).StringValue();
        entry.storedReason = row.Column(QStringLiteral("wakeReasonDiscovered")).StringValue();
        entry.rowid = row.Column(QStringLiteral("rowid")).StringValue();
        // When a join finds no session row, the kernel reason and log arrive empty, and the
        // classifier still receives them.
        entry.derivedReason = classify(entry.kernelReason, log);
        entry.differs = fw::ne(entry.derivedReason, entry.storedReason);
        result.push_back(std::move(entry));
    }
    // All rows have been copied into result before the set is closed, so callers never touch the
    // database's cursor.
    rows.Close();
    return result;
}
