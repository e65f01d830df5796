/*
 * Loads a sleep's details in two queries. The first reads the settings and assertions texts of its
 * own event row. The second counts the dark wakes whose start falls inside the span, grouped by
 * their value, and stores count and value pairs in insomniaReasons with the most frequent first.
 */
#include "tracking/items/shChartScreenEvent.h"

#include "tracking/nocturoDatabase.h"

void shChartScreenEvent::Event_collectInformation(nocturoDatabase& database)
{
    {
        fw::RowSet rows = database.SelectSQL(
            QStringLiteral("SELECT sleepSessions.settings, sleepSessions.assertions FROM events LEFT JOIN sessions ON "
                           "events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions on events.sessionUUID = "
                           "sleepSessions.UUID WHERE events.rowid = ?;"),
            rowid);
        // A thrown exception leaves the item unloaded, so the next collectInformation call tries
        // again.
        if (rows.AfterLastRow())
            throw fw::DatabaseException(0, QStringLiteral("No event with the rowid %1").arg(rowid));
        settings = rows.Column(QStringLiteral("settings")).StringValue();
        assertions = rows.Column(QStringLiteral("assertions")).StringValue();
        // The first row set is closed before the counting query runs.
        rows.Close();
    }
    // Every dark wake that began within the span counts, whichever sleep stored it.
    fw::RowSet rows = database.SelectSQL(
        QStringLiteral("SELECT COUNT(*) TotalCount, events.value FROM events LEFT JOIN sessions ON events.sessionUUID "
                       "= sessions.UUID WHERE events.type = '5' AND events.startTotalSeconds >= ? and "
                       "events.startTotalSeconds <= ? GROUP BY events.value ORDER BY TotalCount DESC;"),
        qint64(startDate.value().TotalSeconds()), qint64(endDate.value().TotalSeconds()));
    // Empty values and "Preparing to Sleep" in any letter case are skipped. The others keep the
    // query's order, most frequent first, and the bounds of the span are inclusive, in truncated
    // whole seconds.
    for (fw::RowSet& row : rows) {
        const QString value = row.Column(QStringLiteral("value")).StringValue();
        if (value.isEmpty() || value.compare(QLatin1String("Preparing to Sleep"), Qt::CaseInsensitive) == 0)
            continue;
        insomniaReasons.emplace_back(row.Column(QStringLiteral("TotalCount")).Int64Value(), value);
    }
}
