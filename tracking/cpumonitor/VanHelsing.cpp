#include "tracking/cpumonitor/VanHelsing.h"

#include "fw/Format.h"
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/Text.h"
#include "kit/KIVRelativeDates.h"
#include "kit/KIVSystem.h"

#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// A process ID as ps prints it: a plain decimal number, whatever the user's locale,
// truncated to a whole number. Anything that is no number from 0 to 2^31 - 1 (what a
// process ID can be) is no process ID.
std::optional<qint64> processID(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !(value >= 0 && value < 2147483648.0))
        return std::nullopt;
    return static_cast<qint64>(value);
}

// A number as the user's locale writes it, else as plain digits.
double localeNumber(const QString& text)
{
    bool ok = false;
    const double value = QLocale().toDouble(text.trimmed(), &ok);
    return ok ? value : text.trimmed().toDouble();
}

}

VanHelsing::VanHelsing()
{
    capturedProcesses = grabProcessInfo();
    startDateTime = fw::Date();
    startTicks = static_cast<double>(fw::Ticks());
}

VanHelsing::Snapshot VanHelsing::grabProcessInfo()
{
    fw::Shell shell;
    shell.Execute(QStringLiteral("/bin/ps"), {QStringLiteral("-Ac"), QStringLiteral("-o"), QStringLiteral("pid ppid time command")});
    return parseProcessInfo(shell.Result());
}

VanHelsing::Snapshot VanHelsing::parseProcessInfo(const QString& output)
{
    QString text = output;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    static const QRegularExpression blanks(QStringLiteral("  +"));
    text.replace(blanks, QStringLiteral(" "));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty())
        lines.removeFirst();
    Snapshot snapshot;
    for (QString line : lines) {
        if (line.startsWith(QLatin1Char(' ')))
            line.remove(0, 1);
        // A line without its four fields (the empty one after the final line feed) is no
        // process line.
        const auto first = line.indexOf(QLatin1Char(' '));
        const auto second = first < 0 ? -1 : line.indexOf(QLatin1Char(' '), first + 1);
        const auto third = second < 0 ? -1 : line.indexOf(QLatin1Char(' '), second + 1);
        if (third < 0)
            continue;
        const std::optional<qint64> pid = processID(line.left(first));
        const std::optional<qint64> ppid = processID(line.mid(first + 1, second - first - 1));
        if (!pid || !ppid)
            continue;
        const QString timeText = line.mid(second + 1, third - second - 1);
        const QString name = line.mid(third + 1);
        const auto colon = timeText.indexOf(QLatin1Char(':'));
        const double minutes = colon < 0 ? 0 : localeNumber(timeText.left(colon));
        const double seconds = localeNumber(colon < 0 ? timeText : timeText.mid(colon + 1));
        snapshot[*pid] = std::make_shared<VHProcessUsage>(*pid, *ppid, minutes * 60 + seconds, name);
    }
    return snapshot;
}

void VanHelsing::createProcessList(const Snapshot& earlier, const Snapshot& later)
{
    const double activeSeconds = CPUTimeAsTicks / 60;
    Snapshot merged;
    for (const auto& [pid, record] : later) {
        const auto before = earlier.find(pid);
        if (before != earlier.end()) {
            merged[pid] = std::make_shared<VHProcessUsage>(pid, record->ppid, record->time - before->second->time, record->name);
        } else {
            merged[pid] = record;
            KIV::log(QStringLiteral("VanHelsing.createProcessList new process: ") + QString::number(pid) + QLatin1Char(' ')
                     + fw::Str(record->time) + QStringLiteral(" \"") + record->name + QLatin1Char('"'));
        }
    }

    std::map<qint64, QString> applications;
    const auto applicationOf = [&](qint64 pid) -> const QString& {
        auto known = applications.find(pid);
        if (known == applications.end())
            known = applications.emplace(pid, VHProcessUsage::applicationIdentifier(pid)).first;
        return known->second;
    };
    std::vector<qint64> keys;
    for (const auto& entry : merged)
        keys.push_back(entry.first);
    for (const qint64 key : keys) {
        const auto record = merged.at(key);
        // A process that names itself as its parent stays on top: under itself it would
        // hold itself and never be freed.
        if (record->ppid <= 1 || record->ppid == key)
            continue;
        const auto parent = merged.find(record->ppid);
        if (parent == merged.end())
            continue;
        // Here an application's parent is whatever started it (the session's service
        // manager, the shell, a terminal), not its owner as launchd is on a Mac: an
        // application heads its own group unless its parent is the same application.
        if (const QString& application = applicationOf(key); !application.isEmpty() && application != applicationOf(record->ppid))
            continue;
        parent->second->children.push_back(record);
        merged.erase(key);
    }

    std::vector<std::pair<double, std::shared_ptr<VHProcessUsage>>> totals;
    for (const auto& [pid, record] : merged) {
        record->time = record->totalTimeStrippingIdleProcesses();
        if (record->time > 0) {
            totals.emplace_back(record->time, record);
            CPUUsage += record->time / activeSeconds;
        }
    }
    std::stable_sort(totals.begin(), totals.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& entry : totals)
        processes.push_back(entry.second);
    for (const auto& record : processes)
        record->getDetails();
}

void VanHelsing::endTracking()
{
    endDateTime = fw::Date();
    endTicks = static_cast<double>(fw::Ticks());
    durationAsSeconds = endDateTime.TotalSeconds() - startDateTime.TotalSeconds();
    CPUTimeAsTicks = endTicks - startTicks;
    if (capturedProcesses) {
        const Snapshot later = grabProcessInfo();
        createProcessList(*capturedProcesses, later);
        capturedProcesses.reset();
    }
    description = KIV::abbreviatedDateShortened(startDateTime) + QStringLiteral(" @ ") + startDateTime.ShortTime()
                  + QStringLiteral(" - ") + formatTime(durationAsSeconds) + QStringLiteral(" [active ")
                  + formatTime(CPUTimeAsTicks / 60) + QStringLiteral("]") + QStringLiteral(" - Usage ")
                  + fw::Format(CPUUsage, QStringLiteral("0.00%"));
}

QString VanHelsing::formatTime(double seconds)
{
    const double wholeMinutes = std::floor(seconds / 60);
    const double hours = std::floor(wholeMinutes / 60);
    const double minutesOfHour = wholeMinutes - 60 * hours;
    const double secondsOfMinute = seconds - 60 * wholeMinutes;
    if (hours >= 1)
        return fw::Format(hours, QStringLiteral("###,0")) + QLatin1Char(':') + fw::Format(minutesOfHour, QStringLiteral("00"))
               + QLatin1Char(':') + fw::Format(secondsOfMinute, QStringLiteral("00"));
    // From one minute on the minutes-and-seconds form, so 1 to 9 minutes read "03:07"
    // like the longer ones.
    if (wholeMinutes >= 1)
        return fw::Format(wholeMinutes, QStringLiteral("00")) + QLatin1Char(':') + fw::Format(secondsOfMinute, QStringLiteral("00"));
    return fw::Format(seconds, QStringLiteral("#0")) + QLatin1Char('s');
}
