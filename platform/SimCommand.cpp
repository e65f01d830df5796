/*
 * Implements the nocturo-sim command. A command line or a scenario file is parsed into steps, and
 * every step is checked before any of them runs. The steps are then applied one by one to the
 * simulated Mac's state in the state folder. Set and advance steps change the state through
 * MacState::update and then ask a running Nocturo to refresh. A sleep step drives a whole night,
 * posting workspace sleep and wake notifications to Nocturo around two state updates. Log lines
 * carry the process ID of the folder's powerd, which is started before the first step.
 */
#include "platform/SimCommand.h"

#include "platform/Durations.h"
#include "platform/MacState.h"
#include "platform/NightPlan.h"
#include "platform/PowerLog.h"
#include "platform/Powerd.h"
#include "platform/SimRoot.h"
#include "platform/SimulatedMacClient.h"
#include "platform/ToolTable.h"
#include "platform/WorkspaceNotifications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QThread>
#include <QTime>
#include <algorithm>
#include <optional>
#include <variant>

namespace platform {

namespace {

// Printed for help, and after each failure with code 2.
const QString kSimUsage = QStringLiteral(
    "usage: nocturo-sim [--root DIR] status\n"
    "       nocturo-sim [--root DIR] set battery PERCENT\n"
    "       nocturo-sim [--root DIR] set power-source \"AC Power\"|\"Battery Power\"\n"
    "       nocturo-sim [--root DIR] set macos VERSION [BUILD]\n"
    "       nocturo-sim [--root DIR] set arch arm64|x86_64\n"
    "       nocturo-sim [--root DIR] advance DURATION | advance --to HH:MM\n"
    "       nocturo-sim [--root DIR] sleep --for DURATION [--dark-wake AT,LENGTH,REASON]...\n"
    "                   [--wake-reason TEXT] [--wake-type TEXT] [--sleep-reason TEXT]\n"
    "                   [--battery-drop PERCENT] [--user-wake|--no-user-wake] [--thermal] [--no-sleep]\n"
    "                   [--hold DURATION]\n"
    "       nocturo-sim [--root DIR] play [--pause DURATION] SCENARIO\n"
    "Durations read like 8h, 45m, 30s or 1h30m.\n");

// Real seconds waited after a sleep step of a played scenario when another step follows, unless
// --pause says otherwise.
constexpr qint64 kDefaultPauseSeconds = 4;

// A failure reported by fail(): code 1 when running fails, 2 when arguments are refused.
struct Failure {
    int code;
    QString message;
};

// The subject and the number of values are checked together, so a known subject with the wrong
// number of values falls through to the general message. Values are kept as text and converted
// again when the step runs.
std::optional<SimStep> parseSet(const QStringList& arguments, QString* error)
{
    const QString what = arguments.value(0);
    const QStringList values = arguments.mid(1);
    // Accepts two or three dot-separated numbers: "14.5" and "13.6.1" pass, while "14" and "14.5b"
    // do not.
    static const QRegularExpression version(QStringLiteral(R"(^\d+\.\d+(\.\d+)?$)"));
    if (what == QLatin1String("battery") && values.size() == 1) {
        bool ok = false;
        const int percent = values.first().toInt(&ok);
        // "0" and "100" pass; "101", "-1" and non-numeric text are refused.
        if (ok && percent >= 0 && percent <= 100)
            return SimSetStep{what, values};
        *error = QStringLiteral("set battery wants a percentage from 0 to 100");
    } else if (what == QLatin1String("power-source") && values.size() == 1) {
        if (values.first() == QLatin1String("AC Power") || values.first() == QLatin1String("Battery Power"))
            return SimSetStep{what, values};
        *error = QStringLiteral("set power-source wants \"AC Power\" or \"Battery Power\"");
    } else if (what == QLatin1String("macos") && (values.size() == 1 || values.size() == 2)) {
        if (version.match(values.first()).hasMatch())
            return SimSetStep{what, values};
        *error = QStringLiteral("set macos wants a version like 14.5 or 13.6.1");
    } else if (what == QLatin1String("arch") && values.size() == 1) {
        if (values.first() == QLatin1String("arm64") || values.first() == QLatin1String("x86_64"))
            return SimSetStep{what, values};
        *error = QStringLiteral("set arch wants arm64 or x86_64");
    } else {
        *error = QStringLiteral("set wants battery, power-source, macos or arch with its value");
    }
    return std::nullopt;
}

std::optional<SimStep> parseAdvance(const QStringList& arguments, QString* error)
{
    // --to takes exactly one more word; a plain duration must be the only word. An unparsable,
    // zero or negative duration is refused.
    if (arguments.size() == 2 && arguments.first() == QLatin1String("--to")) {
        const QTime time = QTime::fromString(arguments.at(1), QStringLiteral("H:mm"));
        if (time.isValid())
            return SimAdvanceStep{std::nullopt, time};
    } else if (arguments.size() == 1) {
        const std::optional<qint64> seconds = parseDuration(arguments.first());
        if (seconds && *seconds > 0)
            return SimAdvanceStep{seconds, std::nullopt};
    }
    *error = QStringLiteral("advance wants a duration like 10h or --to HH:MM");
    return std::nullopt;
}

}

// Dispatches on the first word and hands the rest to that verb's parser. "status" and "play" are
// not steps, so here they land in the unknown-command case, for instance inside a scenario.
std::optional<SimStep> parseSimStep(const QStringList& arguments, QString* error)
{
    const QString verb = arguments.value(0);
    if (verb == QLatin1String("set"))
        return parseSet(arguments.mid(1), error);
    if (verb == QLatin1String("advance"))
        return parseAdvance(arguments.mid(1), error);
    if (verb == QLatin1String("sleep")) {
        const std::optional<NightPlan> plan = NightPlan::fromArguments(arguments.mid(1), error);
        if (plan)
            return *plan;
        return std::nullopt;
    }
    *error = verb.isEmpty() ? QStringLiteral("missing command") : QStringLiteral("unknown command \"%1\"").arg(verb);
    return std::nullopt;
}

std::optional<std::vector<SimStep>> parseScenario(const QByteArray& json, const QString& name, QString* error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    // Both broken JSON and valid JSON without a "steps" array end here; whether a parse error
    // occurred decides which message is given.
    if (!document.isObject() || !document.object().value("steps").isArray()) {
        *error = parseError.error != QJsonParseError::NoError
                     ? QStringLiteral("%1 is not valid JSON (%2 at byte %3)")
                           .arg(name, parseError.errorString())
                           .arg(parseError.offset)
                     : QStringLiteral("%1 has no \"steps\" list").arg(name);
        return std::nullopt;
    }
    std::vector<SimStep> steps;
    const QJsonArray stored = document.object().value("steps").toArray();
    // Every step is parsed before returning, so one bad step rejects the whole scenario and none
    // of it runs.
    for (qsizetype i = 0; i < stored.size(); ++i) {
        QStringList arguments;
        // An entry that is not an array yields no words and is reported as a missing command;
        // words that are not strings become empty text.
        for (const QJsonValue& word : stored.at(i).toArray())
            arguments << word.toString();
        QString message;
        const std::optional<SimStep> step = parseSimStep(arguments, &message);
        if (!step) {
            *error = QStringLiteral("%1, step %2: %3").arg(name).arg(i + 1).arg(message);
            return std::nullopt;
        }
        steps.push_back(*step);
    }
    return steps;
}

namespace {

// Used when set macos gets no build. For "14.5": major 14, minor 5, Darwin 23, letter index 5 (F),
// suffix 79, giving "23F79". For "10.15": Darwin 15 + 4 = 19, letter A, suffix 1004, giving
// "19A1004". The letter index is capped at 25, which is Z.
QString buildFor(const QString& version)
{
    // Darwin's major version, the minor release as a letter and a build number.
    const QStringList parts = version.split(QLatin1Char('.'));
    const int major = parts.value(0).toInt();
    const int minor = parts.value(1).toInt();
    const int darwin = major >= 11 ? major + 9 : minor + 4;
    const int letterIndex = major >= 11 ? minor : 0;
    const QChar letter(u'A' + std::min(letterIndex, 25));
    return QStringLiteral("%1%2%3").arg(darwin).arg(letter).arg(major >= 11 ? 79 : 1004);
}

// Tells a running Nocturo that the Mac changed; nothing when none runs.
void tellProgram(const QString& root)
{
    // Connection and refresh errors are discarded; the state change that was already stored stands
    // either way.
    SimulatedMacClient client(root);
    QString ignored;
    if (client.connectToProgram(&ignored))
        client.refresh(&ignored);
}

// Applies one validated set step inside MacState::update and collects its log lines there. The
// lines are appended to the power log only after the update succeeds, and the program is told only
// after both have succeeded.
std::optional<Failure> runSet(const QString& root, const SimSetStep& step, qint64 pid, QTextStream& out)
{
    QString error;
    QStringList lines;
    const bool stored = MacState::update(
        root,
        [&](MacState& state, QString* message) {
            const QString& value = step.values.first();
            if (step.what == QLatin1String("battery")) {
                // Returning false hands the message back through error, and then no log lines are
                // appended.
                if (!state.hasBattery()) {
                    *message = QStringLiteral("this Mac has no battery");
                    return false;
                }
                const int percent = value.toInt();
                state.setBatteryPercent(percent);
                // Charging is reported only on AC power below 100%: on AC at 80% it is charging;
                // at 100%, or on battery, it is not.
                const bool charging = state.powerSourceState() == QLatin1String("AC Power") && percent < 100;
                lines << powerlog::formatLine(
                    {state.now(), "battery", powerlog::batteryChanged(percent, charging), pid});
            } else if (step.what == QLatin1String("power-source")) {
                if (!state.hasBattery()) {
                    *message = QStringLiteral("this Mac has no battery and always runs on AC Power");
                    return false;
                }
                // A log line is written only when the source actually changes, but the state is
                // set either way.
                if (state.powerSourceState() != value)
                    lines << powerlog::formatLine({state.now(), "battery",
                                                   powerlog::powerSourceChanged(value == QLatin1String("AC Power")),
                                                   pid});
                state.setPowerSourceState(value);
            } else if (step.what == QLatin1String("macos")) {
                state.setValue({"system", "productVersion"}, value);
                // An explicit build wins; otherwise buildFor derives one from the version.
                state.setValue({"system", "buildVersion"}, step.values.value(1, buildFor(value)));
            } else {
                // Only "arch" reaches this branch, because parseSet accepts just four subjects.
                state.setValue({"system", "architecture"}, value);
            }
            return true;
        },
        &error);
    // The || short-circuits: when the update fails, the collected lines are never appended.
    if (!stored || !powerlog::append(root, lines, &error))
        return Failure{1, error};
    out << "Set " << step.what << " to " << step.values.join(' ') << ".\n";
    tellProgram(root);
    return std::nullopt;
}

std::optional<Failure> runAdvance(const QString& root, const SimAdvanceStep& step, QTextStream& out)
{
    QString error;
    QDateTime reached;
    const bool stored = MacState::update(
        root,
        [&](MacState& state, QString* message) {
            const QDateTime now = state.now().toLocalTime();
            qint64 milliseconds = step.seconds.value_or(0) * 1000;
            // The target is the next occurrence of that wall-clock time in the Mac's local time.
            // At 23:30 with --to 6:00, today's 06:00 is not later than now, so tomorrow's is used,
            // 6.5 hours ahead. A target equal to now also moves a full day.
            if (step.toTime) {
                QDateTime target(now.date(), *step.toTime);
                if (target <= now)
                    target = target.addDays(1);
                milliseconds = now.msecsTo(target);
            }
            // advanceClock may refuse the jump; its message then becomes this step's failure.
            if (!state.advanceClock(milliseconds, message))
                return false;
            reached = state.now();
            return true;
        },
        &error);
    if (!stored)
        return Failure{1, error};
    out << "The Mac's clock reads " << reached.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) << ".\n";
    tellProgram(root);
    return std::nullopt;
}

// Runs one night in a fixed order. First it refuses the night or puts the Mac to sleep in the
// state, then posts the sleep notifications. It then writes the night's log lines and wakes the
// state in a second update, optionally holds in real time, posts the wake notifications and prints
// a summary. A failure at any stage returns at once, leaving the later stages undone.
std::optional<Failure> runSleep(const QString& root, const NightPlan& plan, qint64 pid, SimulatedMacClient& client,
                                QTextStream& out)
{
    QString error;
    std::optional<int> startCharge;
    QDateTime start;
    if (!MacState::update(root,
                          [&](MacState& state, QString* message) {
                              // A night the clock cannot follow is refused before the Mac sleeps.
                              if (!state.canAdvanceClock(plan.durationSeconds * 1000, message))
                                  return false;
                              plan.applySleep(state);
                              // The starting charge is recorded only on a Mac with a battery; it
                              // feeds both the night's log lines and applyWake.
                              if (state.hasBattery())
                                  startCharge = state.batteryPercent();
                              return true;
                          },
                          &error))
        return Failure{1, error};

    // These are posted only after the sleep has been stored in the state, so Nocturo reads a
    // sleeping Mac.
    for (const char* name : {kWillSleepNotification, kScreensDidSleepNotification})
        if (!client.post(QLatin1String(name), {}, &error))
            return Failure{1, error};

    // The night's lines are written at once, dated from the moment the Mac fell asleep;
    // the clock then jumps to the morning.
    const bool woke = MacState::update(
        root,
        [&](MacState& state, QString* message) {
            // Read before applyWake changes the state, this is the moment of falling asleep; the
            // log lines and the summary's times derive from it.
            start = state.now();
            if (!powerlog::append(root, plan.powerdLines(start, startCharge, pid), message))
                return false;
            return plan.applyWake(state, startCharge, message);
        },
        &error);
    if (!woke)
        return Failure{1, error};

    // Nocturo still sees the Mac asleep, for as long as it was asked to in real time.
    if (plan.holdSeconds > 0) {
        out << "Holding the Mac asleep for " << formatDuration(plan.holdSeconds) << ".\n";
        out.flush();
        // This process blocks for holdSeconds. The state is already woken, but the wake
        // notifications wait until the hold ends.
        QThread::sleep(plan.holdSeconds);
    }

    for (const char* name : {kDidWakeNotification, kScreensDidWakeNotification})
        if (!client.post(QLatin1String(name), {}, &error))
            return Failure{1, error};

    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    // With --for 8h starting at 23:00, the summary reads from 23:00 to 07:00 the next day. A night
    // whose slept flag is false is described as staying awake with the screens off, and its dark
    // wakes are not mentioned.
    out << (plan.slept ? "Slept " : "Stayed awake with the screens off for ") << formatDuration(plan.durationSeconds)
        << " from " << start.toLocalTime().toString(format) << " to "
        << start.addSecs(plan.durationSeconds).toLocalTime().toString(format);
    if (plan.slept)
        out << " with " << plan.darkWakes.size() << " dark wake(s); woken by " << plan.wakeReason;
    out << ".\n";
    return std::nullopt;
}

std::optional<Failure> runSteps(const QString& root, const std::vector<SimStep>& steps, qint64 pauseSeconds,
                                QTextStream& out)
{
    QString error;
    std::optional<SimulatedMacClient> client;
    // A client is needed only when some step sleeps; a Nocturo that cannot be reached then fails
    // the run before any step is applied.
    const bool sleeps = std::any_of(steps.begin(), steps.end(),
                                    [](const SimStep& step) { return std::holds_alternative<NightPlan>(step); });
    if (sleeps) {
        client.emplace(root);
        if (!client->connectToProgram(&error))
            return Failure{1, error};
    }
    // The Mac's daemon writes every line the steps log.
    const qint64 pid = ensurePowerd(root, &error);
    // powerd is started or reused once per run; a zero process ID means it could not run, and then
    // nothing is applied.
    if (!pid)
        return Failure{1, error};
    for (size_t i = 0; i < steps.size(); ++i) {
        std::optional<Failure> failure;
        if (const auto* set = std::get_if<SimSetStep>(&steps[i]))
            failure = runSet(root, *set, pid, out);
        else if (const auto* advance = std::get_if<SimAdvanceStep>(&steps[i]))
            failure = runAdvance(root, *advance, out);
        else {
            // client is engaged here because any sleep step made sleeps true above.
            failure = runSleep(root, std::get<NightPlan>(steps[i]), pid, *client, out);
            // Nocturo completes a sleep a few seconds after the wake; the next one waits.
            if (!failure && i + 1 < steps.size() && pauseSeconds > 0) {
                out.flush();
                QThread::sleep(pauseSeconds);
            }
        }
        // The first failing step stops the run; changes already stored by earlier steps are left
        // in place.
        if (failure)
            return failure;
        out.flush();
    }
    return std::nullopt;
}

// An existing path is used as given. A bare name without a slash is then looked up among the
// shipped scenarios, with ".json" added when missing, so "night" becomes
// shareDirectory()/scenarios/night.json.
std::optional<QString> scenarioPath(const QString& name)
{
    if (QFileInfo::exists(name))
        return name;
    if (!name.contains(QLatin1Char('/'))) {
        const QString shipped = shareDirectory() + QStringLiteral("/scenarios/") +
                                (name.endsWith(QLatin1String(".json")) ? name : name + QStringLiteral(".json"));
        if (QFileInfo::exists(shipped))
            return shipped;
    }
    return std::nullopt;
}

// Reads a scenario file, at most kMaxScenarioBytes of it.
std::optional<std::vector<SimStep>> readScenario(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // At most one byte past the limit is read, so a device or a pipe that never ends
    // is refused as well.
    const QByteArray text = file.read(kMaxScenarioBytes + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return std::nullopt;
    }
    // With the 4 MiB limit, a file of exactly 4 MiB passes and one byte more is refused; the
    // message gives the limit in whole MiB.
    if (text.size() > kMaxScenarioBytes) {
        *error = QStringLiteral("%1 is larger than %2 MiB; a scenario is a short list of steps")
                     .arg(path)
                     .arg(kMaxScenarioBytes / (1024 * 1024));
        return std::nullopt;
    }
    return parseScenario(text, path, error);
}

// Values absent from the state print as empty text, since text() converts whatever the path holds.
// The Nocturo line tries a real connection, so "running" means the program accepted it.
void printStatus(const QString& root, const MacState& state, QTextStream& out)
{
    const QString format = QStringLiteral("yyyy-MM-dd HH:mm:ss");
    const auto text = [&](const QStringList& path) { return state.value(path).toVariant().toString(); };
    out << "Simulated Mac at " << root << "\n";
    out << "  macOS " << text({"system", "productVersion"}) << " (" << text({"system", "buildVersion"}) << "), "
        << text({"system", "architecture"}) << ", " << text({"system", "model"}) << ", \""
        << text({"system", "computerName"}) << "\"\n";
    out << "  Clock: " << state.now().toLocalTime().toString(format) << " (real time + "
        << formatDuration(state.clockOffsetMilliseconds() / 1000) << ")\n";
    out << "  Power: " << state.powerSourceState();
    // Battery details appear only when the state reports a charge level.
    if (const std::optional<int> percent = state.batteryPercent())
        out << ", battery " << *percent << "% (" << text({"registry", "AppleSmartBattery", "AppleRawCurrentCapacity"})
            << " of " << text({"registry", "AppleSmartBattery", "AppleRawMaxCapacity"}) << " mAh)";
    out << "\n";
    out << "  Last sleep reason: " << text({"registry", "IOPMrootDomain", "Last Sleep Reason"})
        << "; wake reason: " << text({"registry", "IOPMrootDomain", "Wake Reason"})
        << "; wake type: " << text({"registry", "IOPMrootDomain", "Wake Type"})
        << "; user-triggered wake: " << text({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"}) << "\n";
    const qint64 pid = runningPowerdPid(root);
    out << "  powerd: " << (pid ? QStringLiteral("running, process %1").arg(pid) : QStringLiteral("not running"))
        << "\n";
    SimulatedMacClient client(root);
    QString ignored;
    out << "  Nocturo: " << (client.connectToProgram(&ignored) ? "running on this Mac" : "not running") << "\n";
}

// Prefixes the message with the tool's name, adds the usage text for code 2 only, and returns the
// code as the exit status.
int fail(QTextStream& err, const Failure& failure)
{
    err << "nocturo-sim: " << failure.message << "\n";
    if (failure.code == 2)
        err << kSimUsage;
    return failure.code;
}

}

int runNocturoSim(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QStringList rest = arguments;
    QString root = simRoot();
    // --root is recognised only as the first argument, and it replaces simRoot() with that
    // folder's absolute, cleaned path.
    if (rest.value(0) == QLatin1String("--root")) {
        if (rest.size() < 2)
            return fail(err, {2, QStringLiteral("--root needs a folder")});
        root = QDir::cleanPath(QDir(rest.at(1)).absolutePath());
        rest = rest.mid(2);
    }
    const QString verb = rest.value(0);
    if (verb == QLatin1String("--help") || verb == QLatin1String("help")) {
        out << kSimUsage;
        return 0;
    }
    // status loads or creates the state and prints it; it runs no steps and does not start powerd.
    if (verb == QLatin1String("status")) {
        if (rest.size() != 1)
            return fail(err, {2, QStringLiteral("status takes no arguments")});
        QString error;
        const std::optional<MacState> state = MacState::loadOrCreate(root, &error);
        if (!state)
            return fail(err, {1, error});
        printStatus(root, *state, out);
        return 0;
    }

    std::vector<SimStep> steps;
    qint64 pauseSeconds = kDefaultPauseSeconds;
    if (verb == QLatin1String("play")) {
        QStringList playArguments = rest.mid(1);
        if (playArguments.value(0) == QLatin1String("--pause")) {
            const std::optional<qint64> pause = parseDuration(playArguments.value(1));
            // A literal "0" is let through even when parseDuration returns nothing for it, which
            // gives a zero pause; any other unparsable pause is refused.
            if (!pause && playArguments.value(1) != QLatin1String("0"))
                return fail(err, {2, QStringLiteral("--pause wants a duration like 4s")});
            pauseSeconds = pause.value_or(0);
            playArguments = playArguments.mid(2);
        }
        if (playArguments.size() != 1)
            return fail(err, {2, QStringLiteral("play wants one scenario file")});
        const std::optional<QString> path = scenarioPath(playArguments.first());
        if (!path)
            return fail(err, {2, QStringLiteral("no scenario \"%1\"").arg(playArguments.first())});
        QString error;
        std::optional<std::vector<SimStep>> scenario = readScenario(*path, &error);
        // An unreadable, oversized or invalid scenario counts as bad arguments and exits with code
        // 2.
        if (!scenario)
            return fail(err, {2, error});
        steps = std::move(*scenario);
    } else {
        QString error;
        const std::optional<SimStep> step = parseSimStep(rest, &error);
        if (!step)
            return fail(err, {2, error});
        steps.push_back(*step);
    }

    // A damaged state is reported before anything changes.
    QString error;
    // loadOrCreate also creates a missing state, so a fresh folder is ready for the first step;
    // the loaded value itself is not kept.
    if (!MacState::loadOrCreate(root, &error))
        return fail(err, {1, error});
    if (const std::optional<Failure> failure = runSteps(root, steps, pauseSeconds, out))
        return fail(err, *failure);
    return 0;
}

}
