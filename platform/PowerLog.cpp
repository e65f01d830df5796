/*
 * Writes and reads the power daemon's log lines in the compact style. formatLine renders an entry,
 * parseLine recovers the fields that filters need, matches applies a LogFilter to them, and append
 * adds whole lines to powerd.log under a root. The remaining functions build the message texts
 * placed inside entries. lineTime keeps a per-thread cache of the last second it converted, keyed
 * on both the text and the TZ variable, so that a burst of lines skips repeated local-time lookups
 * while a zone change still forces a fresh read.
 */
#include "platform/PowerLog.h"

#include "platform/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QHash>

#include <algorithm>
#include <iterator>

namespace platform::powerlog {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
// Characters in a kTimeFormat time: 10 for the date, a space, 8 for the clock, a dot and 3 for
// milliseconds.
constexpr int kTimeLength = 23;

// Each category's lines come from one thread of the daemon, as on the Mac.
QString threadFor(const QString& category)
{
    static const QHash<QString, QString> threads{{"sleepWake", "2f1e"},
                                                 {"battery", "2f3c"},
                                                 {"wakeRequests", "2f41"},
                                                 {"assertions", "2f0a"}};
    // Any other category falls back to thread 2f00.
    return threads.value(category, QStringLiteral("2f00"));
}

// Neither clamped nor wrapped: 3725 gives 01:02:05.
QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}


// The number written with `count` digits at `at`, or -1.
int digitsAt(QStringView text, qsizetype at, qsizetype count)
{
    int value = 0;
    // No bounds check is done; the only caller reads positions inside a text already known to be
    // 23 characters long.
    for (qsizetype i = at; i < at + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

// The local time a line begins with, as QDateTime::fromString reads it in kTimeFormat.
// Reading a local time asks the C library about the zone, which looks at the zone file
// each time; the lines of a burst share few seconds, so the last second read is kept
// (with the zone it was read in) and only its milliseconds are added.
QDateTime lineTime(QStringView text)
{
    // Only the exact layout takes the cached path; any other shape or length goes to
    // QDateTime::fromString.
    const bool strict = text.size() == kTimeLength && text[4] == u'-' && text[7] == u'-' && text[10] == u' '
                        && text[13] == u':' && text[16] == u':' && text[19] == u'.';
    const int milliseconds = strict ? digitsAt(text, 20, 3) : -1;
    if (milliseconds < 0)
        return QDateTime::fromString(text.toString(), kTimeFormat);
    struct second {
        QString text;
        QByteArray zone;
        bool valid = false;
        qint64 startMilliseconds = 0;  // since 1970 UTC
        int offsetSeconds = 0;
    };
    // thread_local gives each thread its own cache, so no locking is needed.
    thread_local second last;
    const QStringView secondText = text.left(19);
    const QByteArray zone = qgetenv("TZ");
    // Two lines whose first 19 characters match and that were read under the same TZ value share
    // one conversion and differ only by their added milliseconds.
    if (last.text != secondText || last.zone != zone) {
        const int fields[] = {digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2),
                              digitsAt(text, 11, 2), digitsAt(text, 14, 2), digitsAt(text, 17, 2)};
        // A non-digit in any field sends the text to the general parser.
        if (std::find(std::begin(fields), std::end(fields), -1) != std::end(fields))
            return QDateTime::fromString(text.toString(), kTimeFormat);
        const QDate date(fields[0], fields[1], fields[2]);
        const QTime time(fields[3], fields[4], fields[5]);
        // QDateTime takes an invalid time for midnight; the format reads it as no time.
        const QDateTime start = date.isValid() && time.isValid() ? QDateTime(date, time) : QDateTime();
        // An invalid second is cached too, so repeats of it return empty without a further
        // conversion.
        last = {secondText.toString(), zone, start.isValid(), start.isValid() ? start.toMSecsSinceEpoch() : 0,
                start.isValid() ? start.offsetFromUtc() : 0};
    }
    // An empty QDateTime makes parseLine reject the line.
    if (!last.valid)
        return {};
    // The result carries the cached second's fixed UTC offset; ".456" adds 456 ms to the second's
    // start.
    return QDateTime::fromMSecsSinceEpoch(last.startMilliseconds + milliseconds, Qt::OffsetFromUTC,
                                          last.offsetSeconds);
}
}

// The type is padded or cut to exactly two characters ("D" becomes "D ", "Default" becomes "De"),
// and the thread ID comes from the category.
QString formatLine(const PowerLogEntry& entry)
{
    return QStringLiteral("%1 %2 %3[%4:%5] [%6:%7] %8")
        .arg(entry.time.toLocalTime().toString(kTimeFormat), entry.type.leftJustified(2, QLatin1Char(' '), true),
             entry.process, QString::number(entry.pid), threadFor(entry.category), entry.subsystem,
             entry.category, entry.message);
}

std::optional<CompactLine> parseLine(const QString& line)
{
    // date time type process[pid:tid] [subsystem:category] message
    if (line.size() < kTimeLength + 4 || line.at(kTimeLength) != QLatin1Char(' '))
        return std::nullopt;
    CompactLine parsed;
    parsed.time = lineTime(QStringView(line).left(kTimeLength));
    if (!parsed.time.isValid())
        return std::nullopt;
    parsed.type = line.mid(kTimeLength + 1, 2);
    const qsizetype processStart = kTimeLength + 4;
    // The process name runs from position 27 to the first '[', and the PID lies between that '['
    // and the next ':'.
    const qsizetype open = line.indexOf(QLatin1Char('['), processStart);
    const qsizetype colon = line.indexOf(QLatin1Char(':'), open);
    const qsizetype close = line.indexOf(QLatin1Char(']'), colon);
    if (open < 0 || colon < 0 || close < 0)
        return std::nullopt;
    parsed.process = line.mid(processStart, open - processStart);
    bool ok = false;
    parsed.pid = line.mid(open + 1, colon - open - 1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    // The subsystem bracket must start exactly two characters after the ']', as in "] [".
    const qsizetype tagOpen = close + 2;
    if (line.size() <= tagOpen || line.at(tagOpen) != QLatin1Char('['))
        return std::nullopt;
    const qsizetype tagColon = line.indexOf(QLatin1Char(':'), tagOpen);
    if (tagColon < 0)
        return std::nullopt;
    // Only the subsystem is read from the tag; the category and message are not parsed.
    parsed.subsystem = line.mid(tagOpen + 1, tagColon - tagOpen - 1);
    return parsed;
}

QString filterHeading(const LogFilter& filter)
{
    if (filter.kind == LogFilter::Kind::Process)
        return QStringLiteral("Filtering the log data using \"processIdentifier == %1\"").arg(filter.pid);
    return QStringLiteral("Filtering the log data using \"subsystem == \"%1\"\"").arg(filter.subsystem);
}

bool matches(const LogFilter& filter, const CompactLine& line)
{
    // Info ("I ") and debug ("Db") lines are dropped unless the filter asks for them.
    if (!filter.includeInfo && (line.type == QLatin1String("I ") || line.type == QLatin1String("Db")))
        return false;
    if (filter.kind == LogFilter::Kind::Process)
        return filter.processName.isEmpty() ? line.pid == filter.pid : line.process == filter.processName;
    // The daemon's subsystem answers to its short name as well as to its full one.
    const QLatin1String vendor("com.apple.");
    // For example, "com.apple.powerd" matches a filter of either "powerd" or "com.apple.powerd".
    return line.subsystem == filter.subsystem
        || (line.subsystem.startsWith(vendor) && QStringView(line.subsystem).sliced(vendor.size()) == filter.subsystem);
}

void resolveDaemon(LogFilter& filter)
{
    // Applies only to process filters with a positive PID. The filter switches to name matching
    // only when /proc reports that the process is named powerd; an unreadable file or any other
    // name leaves it matching on the ID.
    if (filter.kind != LogFilter::Kind::Process || filter.pid <= 0)
        return;
    QFile comm(QStringLiteral("/proc/%1/comm").arg(filter.pid));
    if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "powerd")
        filter.processName = QStringLiteral("powerd");
}

QString sleepEntered(const QString& reason)
{
    return QStringLiteral("Entering Sleep state due to '%1'").arg(reason);
}

QString darkWake(const QString& reason)
{
    return QStringLiteral("DarkWake from Deep Idle [CDN] : due to %1").arg(reason);
}

QString fullWake(const QString& reason)
{
    return QStringLiteral("Wake from Deep Idle [CDNVA] : due to %1").arg(reason);
}

QString batteryChanged(int percent, bool charging)
{
    return QStringLiteral("Battery capacity change posted. Capacity:%1 IsCharging:%2")
        .arg(percent)
        .arg(charging ? QStringLiteral("Yes") : QStringLiteral("No"));
}

QString powerSourceChanged(bool onAC)
{
    return QStringLiteral("Power Source change. Source:%1").arg(onAC ? QStringLiteral("AC") : QStringLiteral("Batt"));
}

QString wakeTimerExpired(const QString& timer)
{
    return QStringLiteral("Wake timer expired for %1").arg(timer);
}

QString assertion(const QString& process, qint64 pid, const QString& action, const QString& type,
                  const QString& name, qint64 ageSeconds, qint64 id)
{
    // For example, ("app", 12, "Created", "PreventSystemSleep", "job", 65, 7) gives: Process
    // app.12 Created PreventSystemSleep "job" age:00:01:05 id:7 [System: PreventSystemSleep].
    return QStringLiteral("Process %1.%2 %3 %4 \"%5\" age:%6 id:%7 [System: %4]")
        .arg(process, QString::number(pid), action, type, name, clockText(ageSeconds), QString::number(id));
}

bool append(const QString& root, const QStringList& lines, QString* error)
{
    // An empty list writes nothing and does not create the folder.
    if (lines.isEmpty())
        return true;
    // A failed mkpath is not reported here; it shows up as the open failure below.
    QDir().mkpath(root);
    QFile file(root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdLog));
    // One write, so that a reader following the file never sees half of the night.
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    // A short write counts as a failure. error must be non-null, because it is written without a
    // check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot append to %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

}
