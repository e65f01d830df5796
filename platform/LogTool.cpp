#include "platform/LogTool.h"

#include "platform/Durations.h"
#include "platform/MacState.h"
#include "platform/SimRoot.h"

#include <QFile>
#include <QRegularExpression>

namespace platform {

namespace {

// Tries the full date-and-time form first, then a bare date, which gives midnight; blanks around
// the text are trimmed. Qt reads both forms as local time.
std::optional<QDateTime> parseMoment(const QString& text)
{
    for (const QString& format : {QStringLiteral("yyyy-MM-dd HH:mm:ss"), QStringLiteral("yyyy-MM-dd")}) {
        const QDateTime moment = QDateTime::fromString(text.trimmed(), format);
        if (moment.isValid())
            return moment;
    }
    return std::nullopt;
}

bool parsePredicate(const QString& predicate, LogFilter& filter)
{
    // Accepts only subsystem == "NAME" or subsystem = "NAME", with optional blanks. The name must
    // be non-empty and contain no quote. When the text does not match, the filter is left
    // untouched.
    static const QRegularExpression subsystem(QStringLiteral(R"re(^\s*subsystem\s*==?\s*"([^"]+)"\s*$)re"));
    const QRegularExpressionMatch match = subsystem.match(predicate);
    if (!match.hasMatch())
        return false;
    filter.kind = LogFilter::Kind::Subsystem;
    filter.subsystem = match.captured(1);
    return true;
}

}

std::optional<LogCommand> parseLogArguments(const QStringList& arguments, QString* error)
{
    LogCommand command;
    // value(0) does not fail on an empty list; that case falls through to the error that reports a
    // missing verb.
    if (arguments.value(0) == QLatin1String("stream"))
        command.verb = LogCommand::Verb::Stream;
    else if (arguments.value(0) == QLatin1String("show"))
        command.verb = LogCommand::Verb::Show;
    else {
        *error = arguments.isEmpty() ? QStringLiteral("missing verb; use stream or show")
                                     : QStringLiteral("unknown verb \"%1\"; use stream or show").arg(arguments.first());
        return std::nullopt;
    }
    const bool show = command.verb == LogCommand::Verb::Show;
    bool haveFilter = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        // Only for show are --info and --debug bare flags, handled before the value check. For
        // stream they reach the value check and then end as a missing value or an unknown option.
        if (show && (option == QLatin1String("--info") || option == QLatin1String("--debug"))) {
            command.filter.includeInfo = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        // Every other option consumes the next argument. For example, `show --process 12 --last
        // 5m` is read as the pairs (--process, 12) and (--last, 5m).
        const QString value = arguments.at(++i);
        if (option == QLatin1String("--process")) {
            bool ok = false;
            command.filter.kind = LogFilter::Kind::Process;
            command.filter.pid = value.toLongLong(&ok);
            if (!ok || command.filter.pid < 0) {
                *error = QStringLiteral("--process wants a process ID, not \"%1\"").arg(value);
                return std::nullopt;
            }
            // Both --process and --predicate set the filter kind, so whichever of them comes last
            // decides it.
            haveFilter = true;
        } else if (option == QLatin1String("--predicate")) {
            if (!parsePredicate(value, command.filter)) {
                *error = QStringLiteral("unsupported predicate \"%1\"; use subsystem == \"NAME\"").arg(value);
                return std::nullopt;
            }
            haveFilter = true;
        } else if (option == QLatin1String("--style")) {
            if (value != QLatin1String("compact")) {
                *error = QStringLiteral("unsupported style \"%1\"; use compact").arg(value);
                return std::nullopt;
            }
        } else if (!show && option == QLatin1String("--level")) {
            static const QStringList levels = {"default", "info", "debug"};
            if (!levels.contains(value)) {
                *error = QStringLiteral("unknown level \"%1\"").arg(value);
                return std::nullopt;
            }
            // "default" shows only default-level lines; "info" and "debug" both add info lines.
            command.filter.includeInfo = value != QLatin1String("default");
        } else if (show && (option == QLatin1String("--start") || option == QLatin1String("--end"))) {
            const std::optional<QDateTime> moment = parseMoment(value);
            if (!moment) {
                *error = QStringLiteral("%1 wants \"YYYY-MM-DD HH:MM:SS\", not \"%2\"").arg(option, value);
                return std::nullopt;
            }
            (option == QLatin1String("--start") ? command.start : command.end) = moment;
        } else if (show && option == QLatin1String("--last")) {
            command.lastSeconds = parseDuration(value);
            if (!command.lastSeconds) {
                *error = QStringLiteral("--last wants a duration like 1s, 5m or 2h, not \"%1\"").arg(value);
                return std::nullopt;
            }
        } else {
            *error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
    }
    // These checks run after all the options are read, so the order of the options does not affect
    // them.
    if (!haveFilter) {
        *error = QStringLiteral("the stand-in needs --process PID or --predicate 'subsystem == \"NAME\"'");
        return std::nullopt;
    }
    if (command.lastSeconds && (command.start || command.end)) {
        *error = QStringLiteral("--last cannot be combined with --start or --end");
        return std::nullopt;
    }
    // The filter goes to powerlog::resolveDaemon only after every check has passed.
    powerlog::resolveDaemon(command.filter);
    return command;
}

QStringList logHeadings(const LogFilter& filter)
{
    return {powerlog::filterHeading(filter), QString::fromLatin1(powerlog::kColumnHeading)};
}

QString logAccessError(const MacState& state)
{
    // A missing log.accessDenied value reads as false, so access is granted unless the state
    // denies it.
    if (state.value({"log", "accessDenied"}).toBool())
        return QStringLiteral("Must be admin to run 'stream' or 'show' commands");
    return {};
}

QString logStreamMarker(const QString& root, qint64 pid)
{
    // For example, root /tmp/sim and pid 42 give a file named log-stream-42 inside the run folder
    // under /tmp/sim.
    return QStringLiteral("%1/%2/log-stream-%3").arg(root, QLatin1String(simfiles::kRunFolder)).arg(pid);
}

std::optional<MacState> openMacForLog(const QString& root, QTextStream& err)
{
    QString error;
    // Loading creates and saves the default state when none exists, so a first `log` run on a
    // fresh root gets past this step.
    std::optional<MacState> state = MacState::loadOrCreate(root, &error);
    if (!state) {
        err << "log: " << error << "\n";
        return std::nullopt;
    }
    const QString denied = logAccessError(*state);
    if (!denied.isEmpty()) {
        err << "log: " << denied << "\n";
        return std::nullopt;
    }
    return state;
}

int runLogShow(const QString& root, const LogCommand& command, QTextStream& out, QTextStream& err)
{
    const std::optional<MacState> state = openMacForLog(root, err);
    if (!state)
        return 1;
    std::optional<QDateTime> from = command.start;
    std::optional<QDateTime> until = command.end;
    // --last replaces both ends with a span that ends at the Mac's simulated now. For example,
    // --last 5m at 10:00:00 gives 09:55:00 to 10:00:00. Parsing has already refused --last
    // together with --start or --end.
    if (command.lastSeconds) {
        const QDateTime now = state->now();
        from = now.addSecs(-*command.lastSeconds);
        until = now;
    }
    // The ends are whole seconds; a line within the end's second still belongs to the span.
    if (until && command.end)
        until = until->addMSecs(999);

    for (const QString& heading : logHeadings(command.filter))
        out << heading << "\n";
    QFile file(root + QLatin1Char('/') + QLatin1String(simfiles::kPowerdLog));
    // The headings are already printed, so a missing or unreadable log still exits 0, just with no
    // lines.
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    while (!file.atEnd()) {
        // The newline is chopped so that the parser sees the bare text and the output adds exactly
        // one newline back.
        QString line = QString::fromUtf8(file.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        const std::optional<CompactLine> parsed = powerlog::parseLine(line);
        if (!parsed || !powerlog::matches(command.filter, *parsed))
            continue;
        // Both ends are inclusive: a line is skipped only when it is strictly before from or
        // strictly after until.
        if ((from && parsed->time < *from) || (until && parsed->time > *until))
            continue;
        out << line << "\n";
    }
    return 0;
}

}
