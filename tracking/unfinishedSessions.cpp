// Sleeps that a previous run of the program left unfinished.
//
// A run that quits completes its sleeps first (sleepTracker::completePendingSessions);
// one that crashed, was killed or lost its power may stop at any moment of a sleep. A
// sleep's completion and analysis are stored together in one transaction, so the
// history holds every sleep in one of these states:
//   asleep     the start row and the `sessions` and `sleepSessions` rows, no end;
//   woken      the same and, after the start row, the wake row;
//   analysed   finished.
// An older version stored the completion on its own and the analysis row by row, so its
// files may also hold a sleep that is completed (its end and log stored) without its
// analysis (`sleepSessions.darkWakeCount` is NULL), and some of that analysis's rows.
//
// At connect, each unfinished sleep is finished from what the history and the power log
// still hold, and marked "Completed At Launch" in its snapshot's "diagnosticInfo":
//   - its end is the time of the wake row that follows its start row (before the next
//     sleep's start row); without one, the first wake line of the power log after the
//     sleep's first sleep entry; without one, the log's last line; without any line,
//     its start, so that no time is claimed that nobody saw;
//   - its log is the one stored at its completion, else what `log show` still gives for
//     its span; a read-back the tool refuses is a failed capture, as at a wake;
//   - the battery after it is the log's last battery reading, else the one at its start,
//     and its mAh after follow from that charge and the capacity;
//   - its sleep reason is the first sleep entry's in the log; the registry is not read
//     (the wake it describes is long past), so the wake reason stays empty;
//   - the analysis then stores its rows as at a wake, and warns nobody.
// The rows a cut-short analysis of an older version left (its stretches, its thermal
// row, the battery and power-source rows of its span) are removed first, so that each
// is stored once.
#include "kit/KIVSystem.h"
#include "tracking/historyTransaction.h"
#include "tracking/powerLogCapture.h"
#include "tracking/sessionTracker.h"
#include "tracking/sleepTracker.h"
#include "tracking/trackingApplication.h"

#include <QDateTime>

#include <cmath>
#include <optional>

namespace {

struct unfinishedSleep {
    qint64 startRow = 0;
    QString UUID;
    fw::Date start;
    std::optional<fw::Date> end;  // stored by the completion
    QString log;
    double batteryBefore = 0;
    QString powerSourceBefore;
};

fw::Date storedDate(const fw::DatabaseValue& totalSeconds, const fw::DatabaseValue& gmtOffset)
{
    fw::Date date;
    date.setGMTOffset(gmtOffset.DoubleValue());
    date.setTotalSeconds(double(totalSeconds.IntegerValue()));
    return date;
}

// What the lines of a sleep's log say about its end and its reason.
struct logFacts {
    std::optional<fw::Date> wake;      // the first wake line's time
    qsizetype wakeLineEnd = -1;        // where the log ends with that line
    std::optional<fw::Date> lastLine;  // the last entry line's time
    QString sleepReason;               // the first sleep entry's reason
};

// An entry line's time, on the local clock.
std::optional<fw::Date> entryDate(const QString& line)
{
    if (line.size() < 19 || line.at(4) != QLatin1Char('-'))
        return std::nullopt;
    const QDateTime time = QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!time.isValid())
        return std::nullopt;
    return fw::Date(time.date().year(), time.date().month(), time.date().day(), time.time().hour(),
                    time.time().minute(), time.time().second());
}

logFacts readLog(const QString& log)
{
    static const QString sleepWake = QStringLiteral("powerd:sleepWake]");
    static const QString sleepEntry = QStringLiteral("Entering Sleep state due to '");
    logFacts facts;
    bool sawSleepEntry = false;
    qsizetype at = 0;
    while (at < log.size()) {
        qsizetype end = log.indexOf(QLatin1Char('\n'), at);
        end = end < 0 ? log.size() : end + 1;
        const QString line = log.mid(at, end - at);
        at = end;
        const std::optional<fw::Date> date = entryDate(line);
        if (!date)
            continue;
        facts.lastLine = date;
        if (!line.contains(sleepWake))
            continue;
        const qsizetype reason = line.indexOf(sleepEntry);
        if (reason >= 0 && !sawSleepEntry) {
            sawSleepEntry = true;
            const qsizetype from = reason + sleepEntry.size();
            const qsizetype quote = line.indexOf(QLatin1Char('\''), from);
            if (quote > from)
                facts.sleepReason = line.mid(from, quote - from);
        }
        // A wake before the sleep's first sleep entry is the one that ended the sleep
        // before it, in the same second as this one's start.
        if (sawSleepEntry && line.contains(QStringLiteral("Wake from "))
            && !line.contains(QStringLiteral("DarkWake from "))) {
            facts.wake = date;
            facts.wakeLineEnd = end;
            return facts;
        }
    }
    return facts;
}

}

void sleepTracker::completeUnfinishedSessions()
{
    nocturoDatabase& history = *database();
    std::vector<unfinishedSleep> sleeps;
    {
        fw::RowSet rows = history.SelectSQL(
            QStringLiteral("SELECT events.rowid AS startRow, events.startTotalSeconds, events.startGMOffset, "
                           "events.sessionUUID, sessions.endTotalSeconds, sessions.endGMTOffset, sessions.log, "
                           "sessions.batteryBefore, sessions.powerSourceBefore FROM events JOIN sessions ON "
                           "sessions.UUID = events.sessionUUID LEFT JOIN sleepSessions ON sleepSessions.UUID = "
                           "events.sessionUUID WHERE events.type = ? AND events.value = '0' AND "
                           "( sessions.endTotalSeconds IS NULL OR ( sleepSessions.UUID IS NOT NULL AND "
                           "sleepSessions.darkWakeCount IS NULL ) ) ORDER BY events.rowid;"),
            qint64(kTypeScreen));
        for (auto& row : rows) {
            unfinishedSleep sleep;
            sleep.startRow = row.Column(QStringLiteral("startRow")).IntegerValue();
            sleep.UUID = row.Column(QStringLiteral("sessionUUID")).StringValue();
            sleep.start = storedDate(row.Column(QStringLiteral("startTotalSeconds")),
                                     row.Column(QStringLiteral("startGMOffset")));
            if (!row.Column(QStringLiteral("endTotalSeconds")).IsNull())
                sleep.end = storedDate(row.Column(QStringLiteral("endTotalSeconds")),
                                       row.Column(QStringLiteral("endGMTOffset")));
            sleep.log = row.Column(QStringLiteral("log")).StringValue();
            sleep.batteryBefore = row.Column(QStringLiteral("batteryBefore")).DoubleValue();
            sleep.powerSourceBefore = row.Column(QStringLiteral("powerSourceBefore")).StringValue();
            sleeps.push_back(sleep);
        }
    }

    if (sleeps.empty())
        return;
    for (const unfinishedSleep& sleep : sleeps) {
        try {
            completeUnfinishedSession(sleep.startRow, sleep.UUID, sleep.start, sleep.end, sleep.log,
                                      sleep.batteryBefore, sleep.powerSourceBefore);
        } catch (const fw::DatabaseException& e) {
            KIV::log(QStringLiteral("sleepTracker.completeUnfinishedSessions unable to complete the sleep ") + sleep.UUID
                     + QStringLiteral(": ") + errorText(e));
        }
    }
    KIV::log(QStringLiteral("sleepTracker.completeUnfinishedSessions completed %1 sleep(s) left unfinished")
                 .arg(sleeps.size()));
}

void sleepTracker::completeUnfinishedSession(qint64 startRow, const QString& UUID, const fw::Date& start,
                                             const std::optional<fw::Date>& storedEnd, const QString& storedLog,
                                             double batteryBefore, const QString& powerSourceBefore)
{
    nocturoDatabase& history = *database();
    auto session = std::make_shared<sessionTracker>();
    session->UUID = UUID;
    session->tracker = shared_from_this();
    session->startDateTime = start;
    session->batteryChargeStart = batteryBefore;
    session->powerSourceStart = powerSourceBefore;
    session->optionsFromTracker = kOptionCollatedTracking;

    if (storedEnd) {
        session->endDate = *storedEnd;
        session->sleepLog = storedLog;
    } else {
        // The wake row that belongs to this sleep comes before the next sleep's start row.
        fw::RowSet wake = history.SelectSQL(
            QStringLiteral("SELECT startTotalSeconds, startGMOffset FROM events WHERE type = ? AND value = '1' AND "
                           "rowid > ? AND rowid < IFNULL( ( SELECT min(rowid) FROM events WHERE type = ? AND "
                           "value = '0' AND rowid > ? ), 9223372036854775807 ) ORDER BY rowid LIMIT 1;"),
            qint64(kTypeScreen), startRow, qint64(kTypeScreen), startRow);
        std::optional<fw::Date> wakeRow;
        if (!wake.AfterLastRow())
            wakeRow = storedDate(wake.Column(QStringLiteral("startTotalSeconds")),
                                 wake.Column(QStringLiteral("startGMOffset")));
        wake.Close();

        QString failure;
        QString log = powerLogCapture::readBack(start, wakeRow.value_or(fw::Date()),
                                                trackingApplication::current().powerDPID(), failure);
        fw::Date end = start;
        if (wakeRow) {
            end = *wakeRow;
        } else if (failure.isEmpty()) {
            const logFacts facts = readLog(log);
            if (facts.wake) {
                end = *facts.wake;
                log.truncate(facts.wakeLineEnd);
            } else if (facts.lastLine && facts.lastLine->TotalSeconds() > start.TotalSeconds()) {
                end = *facts.lastLine;
            }
        }
        session->endDate = end;
        session->sleepLog = log;
        session->logCaptureFailure = failure;
    }
    session->sessionDuration = session->endDate.TotalSeconds() - session->startDateTime.TotalSeconds();
    if (session->logCaptureFailure.isEmpty())
        session->sleepReason = readLog(session->sleepLog).sleepReason;

    {
        // What a cut-short analysis of an older version stored is stored again below.
        historyTransaction transaction(history);
        fw::RowSet stretches = history.SelectSQL(
            QStringLiteral("SELECT events.rowid, sessions.rowid FROM events JOIN sessions ON sessions.UUID = "
                           "events.sessionUUID WHERE events.type = ? AND substr(sessions.log, 1, ?) = ?;"),
            qint64(kTypeDarkWake), qint64(UUID.size() + 1), UUID + QLatin1Char('\t'));
        for (auto& row : stretches) {
            history.ExecuteSQL(QStringLiteral("DELETE FROM sessions WHERE rowid = ?;"), row.ColumnAt(1).IntegerValue());
            history.ExecuteSQL(QStringLiteral("DELETE FROM events WHERE rowid = ?;"), row.ColumnAt(0).IntegerValue());
        }
        history.ExecuteSQL(QStringLiteral("DELETE FROM events WHERE type = ? AND sessionUUID = ?;"),
                           qint64(kTypeThermalEmergency), UUID);
        history.ExecuteSQL(QStringLiteral("DELETE FROM events WHERE type IN ( ?, ? ) AND sessionUUID IS NULL AND "
                                          "startTotalSeconds >= ? AND startTotalSeconds <= ?;"),
                           qint64(kTypeBattery), qint64(kTypePowerSource), qint64(std::trunc(start.TotalSeconds())),
                           qint64(std::trunc(session->endDate.TotalSeconds())));
    }

    KIV::log(QStringLiteral("sleepTracker.completeUnfinishedSessions completing the sleep ") + UUID
             + QStringLiteral(" that began at ") + start.SQLDateTime());
    session->analyseAtLaunch(!storedEnd);
}
