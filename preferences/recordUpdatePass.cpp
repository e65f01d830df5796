/*
 * Two update passes over the history database are run one after the other by run, and each returns
 * how many rows it saved. reportText turns the summed count into the message shown for it. The
 * first pass collects row ids from a joined query, then re-reads each events row by id and sets
 * the options bit only where it is clear. The second pass walks every screen-type row whose value
 * is 0, in start order, classifies its wake again and writes the sleep's sleepSessions row where
 * the result differs from the stored one. Each query fetches the database afresh through the
 * DatabaseSource function.
 */
#include "preferences/recordUpdatePass.h"

#include "fw/Database.h"
#include "fw/Format.h"
#include "fw/Text.h"
#include "fw/Thread.h"
#include "kit/KIVHelpers.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTrackerDatabase.h"

#include <vector>

namespace recordUpdatePass {

namespace {

// The options bit of a start row whose wake the user did not trigger.
constexpr uint64_t kNotUserWake = 2;

qint64 flagWakesNotTriggeredByUser(const DatabaseSource& database)
{
    // Matches only a JSON snapshot written with a blank on each side of the colon; an
    // XML property list never matches. Only a sleep's start row carries its UUID.
    const QString flaggedSleeps = QStringLiteral(
        "SELECT events.rowid, events.*, sessions.*, sleepSessions.* FROM events "
        "LEFT JOIN sessions ON events.sessionUUID = sessions.UUID "
        "LEFT JOIN sleepSessions on events.sessionUUID = sleepSessions.UUID "
        "WHERE events.type = 2 AND sleepSessions.settings LIKE '%IOPMUserTriggeredFullWake\" : false%';");

    // Every row id first, so no row is changed while the first result is walked.
    std::vector<qint64> rowIDs;
    {
        fw::RowSet rows = database().SelectSQL(flaggedSleeps);
        for (auto& row : rows) {
            rowIDs.push_back(row.Column(QStringLiteral("rowid")).IntegerValue());
            fw::Thread::yield();
        }
    }

    qint64 changes = 0;
    for (const qint64 rowID : rowIDs) {
        // Each id is read again on its own, so options is the value stored now and not the one in
        // the joined result.
        fw::RowSet rows = database().SelectSQL(QStringLiteral("SELECT rowid,options FROM events WHERE rowid = ?;"), rowID);
        for (auto& row : rows) {
            const qint64 options = row.Column(QStringLiteral("options")).IntegerValue();
            // Where the bit is already set, flagged equals options, so the row is neither written
            // nor counted; a second run therefore saves nothing in this pass.
            const qint64 flagged = qint64(KIV::setBit(uint64_t(options), kNotUserWake, true));
            if (flagged != options) {
                row.EditRow();
                row.setColumn(QStringLiteral("options"), flagged);
                row.SaveRow();
                ++changes;
            }
            fw::Thread::yield();
        }
        fw::Thread::yield();
    }
    return changes;
}

qint64 classifyWakesAgain(const DatabaseSource& database)
{
    // Only rows of the screen type with value '0' are walked, ordered by startTotalSeconds;
    // kTypeScreen is put into the query text with arg.
    fw::RowSet sleeps = database().SelectSQL(
        QStringLiteral("SELECT events.rowid, events.*, sessions.*, sleepSessions.* FROM events "
                       "LEFT JOIN sessions ON events.sessionUUID = sessions.UUID "
                       "LEFT JOIN sleepSessions on events.sessionUUID = sleepSessions.UUID "
                       "WHERE type = '%1' AND value = '0' ORDER BY startTotalSeconds ASC")
            .arg(sleepTrackerDatabase::kTypeScreen));

    qint64 changes = 0;
    while (!sleeps.AfterLastRow()) {
        const QString log = sleeps.Column(QStringLiteral("log")).StringValue();
        const QString wakeReason = sleeps.Column(QStringLiteral("wakeReason")).StringValue();
        const QString sessionUUID = sleeps.Column(QStringLiteral("sessionUUID")).StringValue();
        const QString stored = sleeps.Column(QStringLiteral("wakeReasonDiscovered")).StringValue();

        // The reason is worked out again from the joined row's stored wakeReason and log; only a
        // result that differs from wakeReasonDiscovered leads to a write.
        const QString reason = shChartScreenEvent::discoverWakeReason_jun22(wakeReason, log);
        if (!fw::eq(reason, stored)) {
            // The write goes through a separate row set over sleepSessions alone, found by the
            // sleep's UUID, since the walked set is a join of three tables.
            fw::RowSet session = database().SelectSQL(
                QStringLiteral("SELECT rowid, * FROM sleepSessions WHERE UUID=?;"), sessionUUID);
            // A sleep whose sleepSessions row is missing has nothing to rewrite.
            if (!session.AfterLastRow()) {
                session.EditRow();
                session.setColumn(QStringLiteral("wakeReasonDiscovered"), reason);
                session.SaveRow();
                ++changes;
            }
        }
        sleeps.MoveNext();
        fw::Thread::yield();
    }
    sleeps.Close();
    return changes;
}

}

// The flagging pass runs first and the counts are added, so a sleep changed by both passes counts
// twice: once for its events row and once for its sleepSessions row.
qint64 run(const DatabaseSource& database)
{
    qint64 changes = flagWakesNotTriggeredByUser(database);
    changes += classifyWakesAgain(database);
    return changes;
}

QString reportText(qint64 changes)
{
    // Zero gets the fixed message; any other count is grouped by the pattern ###,###,### before
    // the words.
    if (changes == 0)
        return QStringLiteral("No records were updated\n\n"
                              "We checked 'em all and could not find any that needed updating.");
    return fw::Format(double(changes), QStringLiteral("###,###,###"))
        + QStringLiteral(" Records Updated\n\n"
                         "We found a bunch of records that needed updating, so we updated them.");
}

}
