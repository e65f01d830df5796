// One sleep's completion and analysis, from the end of the completion delay until its
// results are stored: a night of 200 dark wakes, its history in a file on disk, against
// the same with the history in memory (the work without the disk's syncs). The session
// is started and woken on a simulated Mac with a manual clock; only the span after the
// delay is timed.
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "platform/FakeMac.h"
#include "platform/RunningApplications.h"
#include "platform/SystemPreferences.h"
#include "platform/WorkspaceNotifications.h"
#include "tracking/sessionTracker.h"
#include "tracking/sleepTracker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <chrono>

namespace {

constexpr int kDarkWakes = 200;

// The night as `log show` prints it: 200 dark wakes, each with its wake timer, a battery
// line and the background task's assertions.
QByteArray busyNight(const QDateTime& start)
{
    QByteArray text = "Filtering the log data using \"subsystem == \\\"powerd\\\"\"\n"
                      "Timestamp               Ty Process[PID:TID]\n";
    const auto line = [&](const QDateTime& at, const char* category, const QString& message) {
        text += (at.toString("yyyy-MM-dd HH:mm:ss.zzz") + " Df powerd[321:2f1e] [com.apple.powerd:" + category + "] "
                 + message + "\n")
                    .toUtf8();
    };
    line(start.addSecs(1), "sleepWake", "Entering Sleep state due to 'Clamshell Sleep'");
    for (int wake = 0; wake < kDarkWakes; ++wake) {
        const QDateTime at = start.addSecs(100 + 120 * wake);
        line(at.addMSecs(-40), "wakeRequests", "Wake timer expired for com.apple.powerd.maintenance");
        line(at, "sleepWake", "DarkWake from Deep Idle [CDN] : due to rtc/Maintenance");
        line(at.addMSecs(120), "battery", QString("Battery capacity change posted. Capacity:%1 IsCharging:No").arg(99 - wake / 10));
        line(at.addMSecs(250), "assertions", "Process dasd.411 Created BackgroundTask \"com.apple.dasd.maintenance\"");
        line(at.addSecs(19), "assertions", "Process dasd.411 Released BackgroundTask \"com.apple.dasd.maintenance\"");
        line(at.addSecs(20), "sleepWake", "Entering Sleep state due to 'Maintenance Sleep'");
    }
    line(start.addSecs(8 * 3600), "sleepWake", "Wake from Deep Idle [CDNVA] : due to EC.LidOpen");
    return text;
}

// A simulated Mac whose `log` prints the busy night and whose `pmset` says little.
class benchMac {
public:
    benchMac()
    {
        for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            qputenv(name, folder.path().toUtf8());
        fw::UserDefaults::standardUserDefaults().setBool(true, "sessionTracker.collectLogOnWake");
        const QDateTime start = QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::LocalTime);
        QFile night(folder.filePath("night.log"));
        night.open(QIODevice::WriteOnly);
        night.write(busyNight(start));
        night.close();
        QFile tool(folder.filePath("log"));
        tool.open(QIODevice::WriteOnly);
        tool.write("#!/bin/sh\ncat \"" + night.fileName().toUtf8() + "\"\n");
        tool.close();
        tool.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString logTool = tool.fileName();
        fw::Shell::setCommandResolver([logTool](const QString& program) {
            if (program == "/usr/bin/log")
                return logTool;
            if (program == "/usr/bin/pmset")
                return QStringLiteral("/bin/echo");
            return program;
        });
        platform::setSystemPreferencesOverride(&preferences);
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
    }
    ~benchMac()
    {
        fw::Shell::setCommandResolver({});
        platform::setSystemPreferencesOverride(nullptr);
        platform::setRunningApplicationsOverride(std::nullopt);
    }

    QTemporaryDir folder;
    platform::FakeMac mac{QDateTime(QDate(2026, 12, 13), QTime(23, 0), Qt::LocalTime).toUTC()};
    fw::ManualClock clock;
    platform::MemorySystemPreferences preferences;
};

// Sleeps a night and times what follows the completion delay.
void completeAndAnalyse(benchmark::State& state, bool onDisk)
{
    benchMac mac;
    int night = 0;
    for (auto _ : state) {
        auto tracker = sleepTracker::create();
        tracker->file = onDisk ? mac.folder.filePath(QString("sleepHistory-%1.sqlite").arg(++night)) : ":memory:";
        tracker->connect();
        auto& notifications = platform::WorkspaceNotifications::shared();
        notifications.post(platform::kWillSleepNotification);
        mac.mac.advance(8 * 3600 * 1000);
        notifications.post(platform::kDidWakeNotification);
        mac.clock.advance(10);
        mac.clock.advance(sessionTracker::kCompletionDelayMilliseconds - 1);

        QElapsedTimer timer;
        timer.start();
        mac.clock.advance(1);
        while (!tracker->recordsToProcess().empty())
            mac.clock.turn();
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        tracker.reset();
        mac.clock.advance(60000);
    }
    state.counters["dark wakes"] = kDarkWakes;
}

void BM_completionAndAnalysisOnDisk(benchmark::State& state)
{
    completeAndAnalyse(state, true);
}

void BM_completionAndAnalysisInMemory(benchmark::State& state)
{
    completeAndAnalyse(state, false);
}

}

BENCHMARK(BM_completionAndAnalysisInMemory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_completionAndAnalysisOnDisk)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
