/*
 * Turns command-line options into a checked plan for one simulated night: how long it lasts,
 * whether the Mac sleeps, its dark wakes, reasons, battery drop and thermal emergency.
 * fromArguments parses the options, sorts the dark wakes and validates them with checkNight.
 * powerdLines renders the night as powerd log lines dated from a start time. applySleep and
 * applyWake write the sleep and wake effects into a MacState, and applyWake also moves its clock
 * on by the whole duration. Battery charge falls linearly over the night, and chargeAt computes
 * it.
 */
#include "platform/NightPlan.h"

#include "platform/Durations.h"
#include "platform/PowerLog.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

const QString kMaintenanceReason = QStringLiteral("rtc/Maintenance");

// One log line with its offset from the start in milliseconds, so that lines built per step can be
// merged by sorting.
struct Timed {
    qint64 milliseconds;
    QString category;
    QString message;
};

// For example, "2h,45s,rtc/Maintenance,x" gives AT from "2h", LENGTH from "45s" and the reason
// "rtc/Maintenance,x". LENGTH must be positive and the trimmed reason non-empty; AT is checked
// later by checkNight.
std::optional<DarkWakeStep> parseDarkWake(const QString& text, QString* error)
{
    // AT,LENGTH,REASON: the reason keeps any further commas.
    const qsizetype first = text.indexOf(QLatin1Char(','));
    const qsizetype second = first < 0 ? -1 : text.indexOf(QLatin1Char(','), first + 1);
    // Fewer than two commas cannot hold all three fields.
    if (second < 0) {
        *error = QStringLiteral("--dark-wake wants AT,LENGTH,REASON, not \"%1\"").arg(text);
        return std::nullopt;
    }
    const std::optional<qint64> at = parseDuration(text.left(first));
    const std::optional<qint64> length = parseDuration(text.mid(first + 1, second - first - 1));
    const QString reason = text.mid(second + 1).trimmed();
    if (!at || !length || *length <= 0 || reason.isEmpty()) {
        *error = QStringLiteral("--dark-wake wants AT,LENGTH,REASON with durations like 2h or 45s, not \"%1\"")
                     .arg(text);
        return std::nullopt;
    }
    return DarkWakeStep{*at, *length, reason};
}

// Returns an empty string when the plan is valid, otherwise the message. The dark wakes must
// already be sorted by start.
QString checkNight(const NightPlan& plan)
{
    if (plan.durationSeconds <= 0)
        return QStringLiteral("sleep needs --for DURATION");
    if (!plan.slept && !plan.darkWakes.empty())
        return QStringLiteral("--no-sleep cannot have dark wakes");
    if (!plan.slept && plan.thermal)
        return QStringLiteral("--no-sleep cannot have a thermal emergency");
    // Each wake must start strictly after the previous one ends. For example, wakes at 2h for 45s
    // and at 2h+30s fail, because 2h+30s is not after 2h+45s.
    qint64 awakeUntil = 1;   // the Mac enters sleep one second in
    for (const DarkWakeStep& wake : plan.darkWakes) {
        if (wake.atSeconds <= awakeUntil)
            return QStringLiteral("the dark wake at %1 overlaps the one before it or the start of the sleep")
                .arg(formatDuration(wake.atSeconds));
        awakeUntil = wake.atSeconds + wake.lengthSeconds;
    }
    // With no dark wakes this still requires a duration above one second.
    if (awakeUntil >= plan.durationSeconds)
        return QStringLiteral("the dark wakes must end before the Mac wakes at %1")
            .arg(formatDuration(plan.durationSeconds));
    return {};
}

}

std::optional<NightPlan> NightPlan::fromArguments(const QStringList& arguments, QString* error)
{
    NightPlan plan;
    // Moves the index onto the value, so the loop skips it. When the option is the last argument,
    // it reports the option by name.
    const auto valueOf = [&](qsizetype& index) -> std::optional<QString> {
        if (index + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 needs a value").arg(arguments.at(index));
            return std::nullopt;
        }
        return arguments.at(++index);
    };
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& option = arguments.at(i);
        if (option == QLatin1String("--user-wake") || option == QLatin1String("--no-user-wake")) {
            // Flags may repeat, and the last one given wins.
            plan.userWake = option == QLatin1String("--user-wake");
            continue;
        }
        if (option == QLatin1String("--thermal")) {
            plan.thermal = true;
            continue;
        }
        if (option == QLatin1String("--no-sleep")) {
            plan.slept = false;
            continue;
        }
        static const QStringList valued = {"--for", "--dark-wake", "--wake-reason", "--wake-type", "--sleep-reason",
                                           "--battery-drop", "--hold"};
        // Every option that takes a value is listed here. --battery-drop is the one left for the
        // final else branch.
        if (!valued.contains(option)) {
            *error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
        const std::optional<QString> value = valueOf(i);
        if (!value)
            return std::nullopt;
        if (option == QLatin1String("--for")) {
            const std::optional<qint64> duration = parseDuration(*value);
            if (!duration || *duration <= 0) {
                *error = QStringLiteral("--for wants a duration like 8h, 45m or 30s, not \"%1\"").arg(*value);
                return std::nullopt;
            }
            // A repeated --for replaces the earlier one, while --dark-wake entries accumulate.
            plan.durationSeconds = *duration;
        } else if (option == QLatin1String("--dark-wake")) {
            const std::optional<DarkWakeStep> wake = parseDarkWake(*value, error);
            if (!wake)
                return std::nullopt;
            plan.darkWakes.push_back(*wake);
        } else if (option == QLatin1String("--wake-reason")) {
            plan.wakeReason = *value;
        } else if (option == QLatin1String("--wake-type")) {
            plan.wakeType = *value;
        } else if (option == QLatin1String("--sleep-reason")) {
            plan.sleepReason = *value;
        } else if (option == QLatin1String("--hold")) {
            const std::optional<qint64> hold = parseDuration(*value);
            if (!hold) {
                *error = QStringLiteral("--hold wants a duration like 30s, not \"%1\"").arg(*value);
                return std::nullopt;
            }
            // Unlike --for, no positivity check is made here.
            plan.holdSeconds = *hold;
        } else {
            bool ok = false;
            plan.batteryDrop = value->toInt(&ok);
            if (!ok || plan.batteryDrop < 0 || plan.batteryDrop > 100) {
                *error = QStringLiteral("--battery-drop wants a percentage from 0 to 100, not \"%1\"").arg(*value);
                return std::nullopt;
            }
        }
    }
    // The sort is stable, so wakes with equal starts keep their order and then fail checkNight's
    // overlap test.
    std::stable_sort(plan.darkWakes.begin(), plan.darkWakes.end(),
                     [](const DarkWakeStep& a, const DarkWakeStep& b) { return a.atSeconds < b.atSeconds; });
    const QString problem = checkNight(plan);
    if (!problem.isEmpty()) {
        *error = problem;
        return std::nullopt;
    }
    return plan;
}

int NightPlan::chargeAt(qint64 seconds, int startCharge) const
{
    // The drain is linear: drop 20 over 28800 s, asked at 7200 s, uses 5, so a start of 80 gives
    // 75. The result is rounded and clamped to 0..100.
    const double used = durationSeconds > 0 ? double(batteryDrop) * double(seconds) / double(durationSeconds) : 0.0;
    return std::clamp(int(std::lround(startCharge - used)), 0, 100);
}

QStringList NightPlan::powerdLines(const QDateTime& start, std::optional<int> startCharge, qint64 pid) const
{
    std::vector<Timed> timed;
    // Starting from the start charge means a line is logged only when the rounded charge changes.
    // Without a start charge, no battery lines are logged.
    int reportedCharge = startCharge.value_or(0);
    const auto reportCharge = [&](qint64 milliseconds) {
        if (!startCharge)
            return;
        const int charge = chargeAt(milliseconds / 1000, *startCharge);
        if (charge == reportedCharge)
            return;
        reportedCharge = charge;
        timed.push_back({milliseconds, "battery", powerlog::batteryChanged(charge, false)});
    };

    if (slept) {
        // With no dark wakes, the thermal emergency is the sleep itself. Otherwise it is carried
        // by the last dark wake's return to sleep.
        const bool thermalAtStart = thermal && darkWakes.empty();
        const QString reason = thermalAtStart ? QStringLiteral("Thermal Emergency Sleep") : sleepReason;
        timed.push_back({1000, "sleepWake", powerlog::sleepEntered(reason)});
    }
    // The ids are a base plus the start's epoch seconds mod 100000, incremented before each wake
    // so that each wake's Created and Released pair shares a distinct id.
    qint64 assertionId = 51539607552 + start.toSecsSinceEpoch() % 100000;
    for (size_t i = 0; i < darkWakes.size(); ++i) {
        const DarkWakeStep& wake = darkWakes[i];
        const qint64 at = wake.atSeconds * 1000;
        const qint64 end = (wake.atSeconds + wake.lengthSeconds) * 1000;
        // The offsets within a wake are: timer at -40 ms, dark wake at 0, battery at +120,
        // assertion created at +250, released at end-200, and sleep at the end. Because lengths
        // are whole seconds and at least one, the release always follows the creation.
        if (wake.reason.contains(kMaintenanceReason))
            timed.push_back({at - 40, "wakeRequests", powerlog::wakeTimerExpired("com.apple.powerd.maintenance")});
        timed.push_back({at, "sleepWake", powerlog::darkWake(wake.reason)});
        reportCharge(at + 120);
        ++assertionId;
        timed.push_back({at + 250, "assertions",
                         powerlog::assertion("dasd", 411, "Created", "BackgroundTask", "com.apple.dasd.maintenance", 0,
                                             assertionId)});
        timed.push_back({end - 200, "assertions",
                         powerlog::assertion("dasd", 411, "Released", "BackgroundTask", "com.apple.dasd.maintenance",
                                             wake.lengthSeconds, assertionId)});
        const bool thermalHere = thermal && i + 1 == darkWakes.size();
        timed.push_back({end, "sleepWake",
                         powerlog::sleepEntered(thermalHere ? QStringLiteral("Dark Wake Thermal Emergency")
                                                            : QStringLiteral("Maintenance Sleep"))});
    }
    const qint64 wakeAt = durationSeconds * 1000;
    // With --no-sleep, only battery lines are produced.
    if (slept)
        timed.push_back({wakeAt, "sleepWake", powerlog::fullWake(wakeReason)});
    reportCharge(wakeAt);

    // The merge is stable, so lines with the same offset keep the order they were pushed in.
    std::stable_sort(timed.begin(), timed.end(),
                     [](const Timed& a, const Timed& b) { return a.milliseconds < b.milliseconds; });
    QStringList lines;
    for (const Timed& line : timed)
        lines << powerlog::formatLine({start.addMSecs(line.milliseconds), line.category, line.message, pid});
    return lines;
}

void NightPlan::applySleep(MacState& state) const
{
    // The clamshell state is set to true when the sleep reason mentions Clamshell in any letter
    // case.
    if (!slept)
        return;
    state.setValue({"registry", "IOPMrootDomain", "Last Sleep Reason"}, sleepReason);
    state.setValue({"registry", "IOPMrootDomain", "AppleClamshellState"},
                   sleepReason.contains(QLatin1String("Clamshell"), Qt::CaseInsensitive));
}

bool NightPlan::applyWake(MacState& state, std::optional<int> startCharge, QString* error) const
{
    QString ignored;
    // `error` may be null, in which case the local string absorbs the message. The clock moves
    // first, and if that fails nothing else is written.
    if (!state.advanceClock(durationSeconds * 1000, error ? error : &ignored))
        return false;
    // The charge is set even for --no-sleep nights.
    if (startCharge)
        state.setBatteryPercent(chargeAt(durationSeconds, *startCharge));
    if (!slept)
        return true;
    state.setValue({"registry", "IOPMrootDomain", "Wake Reason"}, wakeReason);
    state.setValue({"registry", "IOPMrootDomain", "Wake Type"}, wakeType);
    state.setValue({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"}, userWake);
    // Waking always records the lid as open, undoing what applySleep may have set.
    state.setValue({"registry", "IOPMrootDomain", "AppleClamshellState"}, false);
    return true;
}

}
