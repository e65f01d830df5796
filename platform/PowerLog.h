#pragma once
// The power daemon's log: its lines in the system log tool's compact style, the filters
// the log tool applies to them, and the file (powerd.log) the simulated Mac keeps them in.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// One entry as the log tool prints it in the compact style:
// "2026-12-13 01:12:05.123 Df powerd[321:2f1e] [com.apple.powerd:sleepWake] message".
struct PowerLogEntry {
    QDateTime time;     // printed in local time, to the millisecond
    QString category;   // "sleepWake", "battery", "wakeRequests", "assertions"
    QString message;
    qint64 pid = 0;
    QString type = QStringLiteral("Df");
    QString process = QStringLiteral("powerd");
    QString subsystem = QStringLiteral("com.apple.powerd");
};

// The parts of a printed line that the log tool filters on.
struct CompactLine {
    QDateTime time;
    QString type;
    QString process;
    qint64 pid = 0;
    QString subsystem;
};

// What a `log stream` or `log show` selects: the lines of one process, or of one subsystem.
struct LogFilter {
    enum class Kind { Process, Subsystem };
    Kind kind = Kind::Subsystem;
    qint64 pid = 0;
    QString subsystem;
    bool includeInfo = false;
    // Process filters: when set, lines of this process name match whatever their ID.
    QString processName;
};

namespace powerlog {

// The column heading that the log tool prints after its filter line.
inline constexpr char kColumnHeading[] = "Timestamp               Ty Process[PID:TID]";

QString formatLine(const PowerLogEntry& entry);
std::optional<CompactLine> parseLine(const QString& line);

// The tool's first heading line, naming the filter.
QString filterHeading(const LogFilter& filter);
bool matches(const LogFilter& filter, const CompactLine& line);

// A Mac has one power daemon, but this machine may run one stand-in per state folder. A
// process filter naming any of them selects the daemon's lines of this Mac.
void resolveDaemon(LogFilter& filter);

// Messages of the power daemon, worded as the program's log parsers read them.
QString sleepEntered(const QString& reason);
QString darkWake(const QString& reason);
QString fullWake(const QString& reason);
QString batteryChanged(int percent, bool charging);
QString powerSourceChanged(bool onAC);
QString wakeTimerExpired(const QString& timer);
QString assertion(const QString& process, qint64 pid, const QString& action, const QString& type,
                  const QString& name, qint64 ageSeconds, qint64 id);

// Appends whole lines to <root>/powerd.log.
bool append(const QString& root, const QStringList& lines, QString* error);

}
}
