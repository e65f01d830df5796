#include "platform/PowerLog.h"

#include "platform/SimRoot.h"

#include <QDir>
#include <QFile>
#include <QHash>

namespace platform::powerlog {

namespace {

const QString kTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz");
constexpr int kTimeLength = 23;

// Each category's lines come from one thread of the daemon, as on the Mac.
QString threadFor(const QString& category)
{
    static const QHash<QString, QString> threads{{"sleepWake", "2f1e"},
                                                 {"battery", "2f3c"},
                                                 {"wakeRequests", "2f41"},
                                                 {"assertions", "2f0a"}};
    return threads.value(category, QStringLiteral("2f00"));
}

QString clockText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

}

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
    parsed.time = QDateTime::fromString(line.left(kTimeLength), kTimeFormat);
    if (!parsed.time.isValid())
        return std::nullopt;
    parsed.type = line.mid(kTimeLength + 1, 2);
    const qsizetype processStart = kTimeLength + 4;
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
    const qsizetype tagOpen = close + 2;
    if (line.size() <= tagOpen || line.at(tagOpen) != QLatin1Char('['))
        return std::nullopt;
    const qsizetype tagColon = line.indexOf(QLatin1Char(':'), tagOpen);
    if (tagColon < 0)
        return std::nullopt;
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
    if (!filter.includeInfo && (line.type == QLatin1String("I ") || line.type == QLatin1String("Db")))
        return false;
    if (filter.kind == LogFilter::Kind::Process)
        return filter.processName.isEmpty() ? line.pid == filter.pid : line.process == filter.processName;
    // The daemon's subsystem answers to its short name as well as to its full one.
    return line.subsystem == filter.subsystem
        || line.subsystem == QLatin1String("com.apple.") + filter.subsystem;
}

void resolveDaemon(LogFilter& filter)
{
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
    return QStringLiteral("Process %1.%2 %3 %4 \"%5\" age:%6 id:%7 [System: %4]")
        .arg(process, QString::number(pid), action, type, name, clockText(ageSeconds), QString::number(id));
}

bool append(const QString& root, const QStringList& lines, QString* error)
{
    if (lines.isEmpty())
        return true;
    QDir().mkpath(root);
    QFile file(root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdLog));
    // One write, so that a reader following the file never sees half of the night.
    const QByteArray text = (lines.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append) || file.write(text) != text.size()) {
        *error = QStringLiteral("cannot append to %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

}
