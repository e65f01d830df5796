/*
 * Loads a dark wake's details in stages. Its own row yields the log pointer, which is the sleep's
 * UUID and the wake's first and last line. The sleep's log is then read as bytes and only those
 * lines are decoded, and each decoded line is parsed for assertions, the wake reason and the sleep
 * reason. For a did-not-sleep wake, the screen-off assertions and the battery use are also read,
 * merged with the parsed activity and grouped. summerizeActivityAssertions and collateActivity
 * work on `activity` only after loading has filled it.
 */
#include "tracking/items/shChartDarkWake.h"

#include "tracking/nocturoDatabase.h"
#include "tracking/assertions/pmAssertionManagement.h"
#include "tracking/assertions/pmProcessAssertionGroup.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QHash>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

// This is the FROM clause plus a dangling WHERE; callers append a condition ending in "?;". The
// LEFT joins keep an event whose session rows are missing, with null columns.
const char* const kJoinedRows =
    " FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions on "
    "events.sessionUUID = sleepSessions.UUID WHERE ";

// Where each line of a text begins, the first line at 0; lines end at a line feed.
std::vector<qsizetype> lineStarts(const QByteArray& text)
{
    // For "a\nbc\n" the result is {0, 2, 5}. A trailing line feed adds a start equal to the size,
    // so the last line is empty, and the number of lines is the vector's size.
    std::vector<qsizetype> starts{0};
    for (qsizetype end = text.indexOf('\n'); end >= 0; end = text.indexOf('\n', end + 1))
        starts.push_back(end + 1);
    return starts;
}

bool hasEnded(const QString& action)
{
    // The action is matched case-insensitively against this set; any other action counts as still
    // held.
    for (const char* ended : {"TimedOut", "Removed", "Released", "TurnedOff", "ClientDied", "CapExpired"}) {
        if (action.compare(QLatin1String(ended), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The texts after the first occurrence of marker, or after the first skip bytes when
// the line lacks it (the daemon's lines are read by bytes).
QByteArray bytesAfter(const QByteArray& line, const QByteArray& marker, qsizetype extra = 0)
{
    const qsizetype at = line.indexOf(marker);
    // With the marker " due to " (8 bytes) found at byte 1, the text starts at byte 9, or at byte
    // 10 with extra 1. Without the marker it starts at byte 7, or at byte 8 with extra 1.
    return line.mid(at < 0 ? marker.size() - 1 + extra : at + marker.size() + extra);
}

// Used for the hash keys in merging, summarising and collating, so records differing only in
// letter case share a bucket.
QString mapKey(const QString& text)
{
    // Keys of the framework's dictionaries ignore letter case.
    return text.toCaseFolded();
}

}  // namespace

// The base gets an empty overview. The pointer is read at once, so the UUID and the line range
// exist even before loading replaces them from the database.
shChartDarkWake::shChartDarkWake(const QString& title, const fw::Date& start, const fw::Date& end, qint64 rowid,
                                 const QString& logPointer, const std::shared_ptr<shChartScreenEvent>& screenItem)
    : shChartItemOfInterest(title, start, end, rowid, {})
{
    // The item is held weakly, so the link ends when the screen-off item is freed elsewhere.
    mscreenEvent = screenItem;
    readLogPointer(logPointer);
}

void shChartDarkWake::readLogPointer(const QString& pointer)
{
    const QStringList fields = pointer.split(QLatin1Char('\t'));
    logRecordSessionID = fields.value(0);
    logRowStart = qint64(fields.value(1).trimmed().toDouble());
    logRowEnd = qint64(fields.value(2).trimmed().toDouble());
}

// The substring tests are case-sensitive; any one of the three device prefixes is enough.
bool shChartDarkWake::networkWakeWeBelieve() const
{
    return wakeReason.contains(QLatin1String("EC.ARPT/")) || wakeReason.contains(QLatin1String("EC.Thunderbolt/Network"))
           || wakeReason.contains(QLatin1String("wifibt wlan/"));
}

// Runs once through collectInformation. A thrown DatabaseException leaves the item unloaded, and
// any fields set before the throw stay set.
void shChartDarkWake::Event_collectInformation(nocturoDatabase& database)
{
    {
        fw::RowSet rows = database.SelectSQL(QStringLiteral("SELECT events.rowid, sessions.log")
                                                 + QLatin1String(kJoinedRows) + QStringLiteral("events.rowid = ?;"),
                                             rowid);
        // Only the first row is read.
        if (rows.AfterLastRow())
            throw fw::DatabaseException(0, QStringLiteral("No dark wake with the rowid %1").arg(rowid));
        logData = rows.Column(QStringLiteral("log")).StringValue();
        readLogPointer(logData);
    }
    // The sleep's log is read as its UTF-8 bytes and only the dark wake's own lines are
    // decoded: the log holds every dark wake of the night, and each of them reads it.
    fw::RowSet parent = database.SelectSQL(
        QStringLiteral("SELECT events.rowid, CAST(sessions.log AS BLOB) AS log, sleepSessions.mAhAfter, "
                       "sleepSessions.mAhBefore, sleepSessions.assertions")
            + QLatin1String(kJoinedRows) + QStringLiteral("events.sessionUUID = ? AND events.type = '2';"),
        logRecordSessionID);
    // Type '2' picks the sleep event of the same session; if several match, only the first row is
    // used.
    if (parent.AfterLastRow())
        throw fw::DatabaseException(0, QStringLiteral("No sleep with the UUID %1").arg(logRecordSessionID));
    parentRecordRowID = parent.Column(QStringLiteral("rowid")).Int64Value();
    const QByteArray parentLog = parent.Column(QStringLiteral("log")).BlobValue();
    const std::vector<qsizetype> starts = lineStarts(parentLog);
    // This is the index of the last line, which is 9 for a log with ten line starts.
    const auto lastLine = static_cast<qint64>(starts.size()) - 1;

    QStringList lines;
    if (logRowStart < lastLine && logRowEnd <= lastLine) {
        // A negative first line is raised to 0.
        for (qint64 i = std::max<qint64>(logRowStart, 0); i <= logRowEnd; ++i) {
            const qsizetype begin = starts[std::size_t(i)];
            // The end stops before the line feed, except on the last line, which runs to the end
            // of the bytes.
            const qsizetype end = i < lastLine ? starts[std::size_t(i) + 1] - 1 : parentLog.size();
            lines << QString::fromUtf8(parentLog.constData() + begin, end - begin);
        }
        logData = lines.join(QLatin1Char('\n'));
    }

    // Decided before the lines are read, which may change the title.
    const bool didNotSleep = Title.compare(kIdentifierDidNotSleep(), Qt::CaseInsensitive) == 0;
    if (didNotSleep) {
        // This is the battery use of the whole sleep, taken as mAh after minus mAh before.
        mAhDischargedTotal =
            parent.Column(QStringLiteral("mAhAfter")).Int64Value() - parent.Column(QStringLiteral("mAhBefore")).Int64Value();
        possibleCauses =
            pmAssertionManagement::assertionsAtScreenOff(parent.Column(QStringLiteral("assertions")).StringValue(), true);
    }
    // The blob was already copied into parentLog, so the row set can be closed before parsing.
    parent.Close();

    // Parsing can overwrite Title with Adaptive Standby Wake after didNotSleep was fixed.
    for (const QString& line : lines)
        readLine(line);

    if (!didNotSleep)
        return;
    // With fewer than three lines the title changes, but merging and collating still run.
    if (lines.size() < 3)
        Title = kIdentifierInsuffcientData();
    mergeCauses();
    // The merged causes replace the list with grouped entries, longest first.
    possibleCauses = collateActivity(possibleCauses);
}

void shChartDarkWake::readLine(const QString& line)
{
    // The line is examined as UTF-8 bytes, and byte 4 must be the dash after the year.
    const QByteArray bytes = line.toUtf8();
    // Captured lines begin with "YYYY-MM-DD"; anything else is not the daemon's.
    if (bytes.size() < 5 || bytes.at(4) != '-')
        return;
    // Only process assertion lines are added to `activity`, in log order.
    if (bytes.contains("powerd:assertions] Process ")) {
        activity.push_back(pmProcessAssertion::createWithLogEntry(line));
        if (bytes.contains("Prevent sleep for expected user activity"))
            Title = kIdentifierAdaptiveStandbyWake();
    } else if (bytes.contains("powerd:sleepWake]") && bytes.contains("DarkWake from ")) {
        // ": due to " is preferred, so its colon does not end up at the start of the reason.
        wakeReason = QString::fromUtf8(bytes.contains(": due to ") ? bytesAfter(bytes, ": due to ")
                                                                    : bytesAfter(bytes, " due to "));
    } else if (bytes.contains("powerd:sleepWake]") && bytes.contains("Entering Sleep state")) {
        // The reason stands between one character after " due to " and the line's last.
        const QByteArray rest = bytesAfter(bytes, " due to ", 1);
        // The last byte of the rest is dropped; an empty rest stays empty.
        sleepReason = QString::fromUtf8(rest.left(std::max<qsizetype>(rest.size() - 1, 0)));
    }
}

// Causes are keyed by pid, type and message, case-folded. First, each screen-off cause is dated
// back from the wake start by its duration. Then each activity record updates its matching cause,
// or is added as a new cause. Finally every process cause is clipped into the wake. With a start
// of 1000 and an end of 1300, a held cause created at 900 becomes 1000 with duration 300. An ended
// one created at 950 with duration 100 becomes 1000 with duration 50.
void shChartDarkWake::mergeCauses()
{
    const auto keyOf = [](const pmProcessAssertion& a) { return mapKey(a.pid + a.assertionType + a.message); };
    const fw::Date& start = startDate.value();
    const fw::Date& end = endDate.value();

    QHash<QString, pmProcessAssertionRef> held;
    for (const pmAssertionRef& cause : possibleCauses) {
        const auto process = std::dynamic_pointer_cast<pmProcessAssertion>(cause);
        if (!process)
            continue;
        held.insert(keyOf(*process), process);
        fw::Date created = start;
        created.setTotalSeconds(start.TotalSeconds() - process->duration);
        process->dateTime = created;
    }
    for (const pmProcessAssertionRef& record : activity) {
        const QString key = keyOf(*record);
        const auto found = held.find(key);
        if (found == held.end()) {
            possibleCauses.push_back(record);
            held.insert(key, record);
            continue;
        }
        // The record's duration, action and time overwrite the cause's, so the last matching
        // record wins.
        const pmProcessAssertionRef& cause = found.value();
        cause->duration = record->duration;
        cause->action = record->action;
        cause->dateTime = record->dateTime;
        // Removing an ended cause from the map makes a later record with the same key a new cause
        // rather than an update.
        if (hasEnded(record->action))
            held.erase(found);
    }
    for (const pmAssertionRef& cause : possibleCauses) {
        const auto process = std::dynamic_pointer_cast<pmProcessAssertion>(cause);
        if (!process)
            continue;
        fw::Date& created = process->dateTime.value();
        const double until = hasEnded(process->action) ? created.TotalSeconds() + process->duration : end.TotalSeconds();
        if (created.TotalSeconds() < start.TotalSeconds())
            created.setTotalSeconds(start.TotalSeconds());
        process->duration = until - created.TotalSeconds();
    }
}

// Keeps the last record of each id, case-folded, in order of first appearance. Each kept record is
// then clipped into the wake, and the result is collated.
pmAssertionList shChartDarkWake::summerizeActivityAssertions()
{
    // Each assertion is represented by its last event.
    std::vector<pmProcessAssertionRef> unique;
    QHash<QString, size_t> indexById;
    for (const pmProcessAssertionRef& record : activity) {
        const QString key = mapKey(record->id);
        const auto found = indexById.constFind(key);
        if (found == indexById.constEnd()) {
            indexById.insert(key, unique.size());
            unique.push_back(record);
        } else {
            unique[found.value()] = record;
        }
    }

    const double start = startDate.value().TotalSeconds();
    std::vector<bool> drop(unique.size(), false);
    for (size_t i = 0; i < unique.size(); ++i) {
        pmProcessAssertion& a = *unique[i];
        fw::Date& created = a.dateTime.value();
        double until = 0;
        if (hasEnded(a.action)) {
            until = created.TotalSeconds() + a.duration;
            // Such a record keeps its own duration. With a start of 1000, a record created at 800
            // with duration 100 ends at 900 and is dropped unless its type contains "wake".
            if (until < start) {
                // A wake assertion that ended before is what woke the Mac, so it stays.
                drop[i] = !a.assertionType.contains(QLatin1String("wake"), Qt::CaseInsensitive);
                continue;
            }
        } else {
            // A still-held assertion runs to the wake's end; an ended one that reaches into the
            // wake keeps its own end.
            until = endDate.value().TotalSeconds();
        }
        if (created.TotalSeconds() < start)
            created.setTotalSeconds(start);
        a.duration = until - created.TotalSeconds();
    }

    pmAssertionList kept;
    for (size_t i = 0; i < unique.size(); ++i) {
        if (!drop[i])
            kept.push_back(unique[i]);
    }
    return collateActivity(kept);
}

// Each process assertion gets a key. A coreaudiod audio-context record without an application is
// keyed by its type. runningboardd, cloudd, nsurlsessiond and backupd records are keyed by their
// family only. Any other record is keyed by message and type. A group copies its fields from its
// first member. A group of one is returned as that member; a larger group has its time calculated
// and is returned itself.
pmAssertionList shChartDarkWake::collateActivity(const pmAssertionList& assertions)
{
    struct family {
        const char* key;
        const char* caption;
    };
    // A kind from 1 to 5 indexes this table as kind - 1, so the order of the rows must match the
    // kind numbers below.
    static const family families[] = {
        {"Unattached audio processes", " Unattached audio processes"},
        {"bugTrackingActivity", " Error trackers"},
        {"iCloudSomething", " sessions"},
        {"networkTransaction", " transactions"},
        {"AppleTimeMachine", " backup events"},
    };
    const auto is = [](const QString& text, const char* name) {
        return text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };

    std::vector<pmProcessAssertionGroupRef> groups;  // in the order they were made
    QHash<QString, size_t> groupByKey;
    std::vector<std::pair<pmProcessAssertionGroupRef, int>> named;
    for (const pmAssertionRef& entry : assertions) {
        const auto process = std::dynamic_pointer_cast<pmProcessAssertion>(entry);
        if (!process)
            continue;
        int kind = 0;
        QString key;
        if (is(process->processName, "coreaudiod")
            && process->message.toUtf8().left(23).compare("com.apple.audio.context", Qt::CaseInsensitive) == 0
            && process->createdForApplicationName.isEmpty()) {
            kind = 1;
            key = QLatin1String(families[0].key) + process->assertionType;
        } else if (is(process->processName, "runningboardd")) {
            kind = 2;
        } else if (is(process->processName, "cloudd")) {
            kind = 3;
        } else if (is(process->processName, "nsurlsessiond")) {
            kind = 4;
        } else if (is(process->processName, "backupd") || is(process->processName, "backupd-helper")) {
            kind = 5;
        } else {
            key = process->message + QStringLiteral(" - ") + process->assertionType;
        }
        if (kind >= 2)
            key = QLatin1String(families[kind - 1].key);
        key = mapKey(key);

        auto found = groupByKey.constFind(key);
        if (found == groupByKey.constEnd()) {
            auto group = std::make_shared<pmProcessAssertionGroup>();
            group->processName = process->processName;
            group->assertionType = process->assertionType;
            group->message = process->message;
            group->pid = process->pid;
            // The map holds indices into `groups`, which keeps the groups in the order they were
            // first made.
            found = groupByKey.insert(key, groups.size());
            groups.push_back(group);
            if (kind != 0)
                named.emplace_back(group, kind);
        }
        groups[found.value()]->item.push_back(process);
    }

    for (const auto& [group, kind] : named)
        group->message = QLocale().toString(qint64(group->item.size())) + QLatin1String(families[kind - 1].caption);

    pmAssertionList result;
    for (const pmProcessAssertionGroupRef& group : groups) {
        if (group->item.size() == 1) {
            result.push_back(group->item.front());
        } else {
            group->calculateTime();
            result.push_back(group);
        }
    }
    // The stable sort puts the longest first and keeps first-made order among equal durations.
    std::stable_sort(result.begin(), result.end(), [](const pmAssertionRef& a, const pmAssertionRef& b) {
        return std::static_pointer_cast<pmProcessAssertion>(a)->duration
               > std::static_pointer_cast<pmProcessAssertion>(b)->duration;
    });
    return result;
}
