#pragma once
// The `log` stand-in: `log stream` follows powerd.log and `log show` prints a span of it,
// both in the compact style, after the two heading lines the Mac's tool prints.
#include "platform/MacState.h"
#include "platform/PowerLog.h"

#include <QDateTime>
#include <QStringList>
#include <QTextStream>
#include <optional>

namespace platform {

struct LogCommand {
    enum class Verb { Stream, Show };
    Verb verb = Verb::Stream;
    LogFilter filter;
    std::optional<QDateTime> start;   // show: local times, both ends included
    std::optional<QDateTime> end;
    std::optional<qint64> lastSeconds;   // show --last
};

// Reads the arguments of `log` (verb first); nullopt with a message for anything the
// Mac's tool would refuse or the stand-in cannot serve.
std::optional<LogCommand> parseLogArguments(const QStringList& arguments, QString* error);

// The filter line and the column heading.
QStringList logHeadings(const LogFilter& filter);

// The message `log` gives when the Mac denies the user its log; empty when it does not.
QString logAccessError(const MacState& state);

// The Mac at `root` when its state reads and it lets the user read its log; otherwise
// nothing, after `log`'s message on `err`.
std::optional<MacState> openMacForLog(const QString& root, QTextStream& err);

// The file a `log stream` of process `pid` keeps in the state folder while it follows the
// log: the controller waits for it before it lets a sleep go on.
QString logStreamMarker(const QString& root, qint64 pid);

// Runs `log show` on the Mac at `root`; returns the exit code.
int runLogShow(const QString& root, const LogCommand& command, QTextStream& out, QTextStream& err);

}
