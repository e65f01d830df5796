// The power log parser on a long night: a generated log of about 200,000 lines in the
// log tool's compact style, with dark wakes, sleep entries, battery and power-source
// changes and the assertion lines that make up most of a real capture.
#include "tracking/powerLogParser.h"

#include <QDateTime>
#include <QStringList>
#include <benchmark/benchmark.h>

namespace {

class countingHost : public powerLogParser::host {
public:
    void writeEvent(const fw::Date&, qint64, const QString&, const QString&, qint64) override { ++rows; }
    void storeDarkWake(const darkWakeStretch&) override { ++stretches; }
    void notifiyUserOfSleepingIssue(const QString&, qint64, const QString&) override {}
    void raiseBadSleeps() override {}

    qint64 rows = 0;
    qint64 stretches = 0;
};

QString generatedLog(int lineCount, QDateTime& start, QDateTime& end)
{
    start = QDateTime(QDate(2024, 5, 1), QTime(23, 0, 0));
    QDateTime time = start;
    QStringList lines;
    lines.reserve(lineCount + 1);
    lines << QStringLiteral("Filtering the log data using \"subsystem == \"powerd\"\"");
    const auto add = [&](const char* category, const QString& message) {
        lines << time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")) + QStringLiteral(" Df powerd[97:2f1e] [com.apple.powerd:")
                     + QLatin1String(category) + QStringLiteral("] ") + message;
        time = time.addMSecs(700);
    };
    int charge = 100;
    int cycle = 0;
    while (lines.size() < lineCount) {
        add("sleepWake", QStringLiteral("DarkWake from Deep Idle [CDN] : due to %1")
                             .arg(cycle % 3 ? QStringLiteral("NUB.SPMISw3IRQ rtc/Maintenance") : QStringLiteral("EC.LidOpen")));
        for (int i = 0; i < 12; ++i)
            add("assertions", QStringLiteral("Process dasd.110 Created BackgroundTask \"com.apple.task.%1\" age:00:00:00 "
                                             "id:51539637%2 [System: BackgroundTask]")
                                  .arg(i)
                                  .arg(i));
        if (cycle % 4 == 0)
            add("battery", QStringLiteral("Battery capacity change posted. Capacity:%1 IsCharging:No").arg(--charge < 5 ? charge = 100 : charge));
        if (cycle % 25 == 0)
            add("battery", QStringLiteral("Power Source change. Source:%1").arg(cycle % 50 ? "AC" : "Batt"));
        if (cycle % 5 == 0)
            add("wakeRequests", QStringLiteral("Wake timer expired for com.apple.alarm.%1").arg(cycle));
        add("sleepWake", QStringLiteral("Entering Sleep state due to 'Maintenance Sleep'"));
        ++cycle;
    }
    end = time;
    return lines.join(u'\n');
}

void BM_processSleepLog(benchmark::State& state)
{
    QDateTime start;
    QDateTime end;
    const QString log = generatedLog(static_cast<int>(state.range(0)), start, end);
    const qint64 lineCount = log.count(u'\n') + 1;

    countingHost host;
    for (auto _ : state) {
        powerLogParser::session sleep;
        sleep.UUID = QStringLiteral("00000000-0000-0000-0000-000000000000");
        sleep.batteryChargeStart = 100;
        sleep.powerSourceStart = QStringLiteral("AC Power");
        sleep.startDateTime = fw::Date::fromQDateTime(start);
        sleep.endDate = fw::Date::fromQDateTime(end);
        sleep.sessionDuration = sleep.endDate.TotalSeconds() - sleep.startDateTime.TotalSeconds();
        qint64 count = 0;
        double total = 0;
        powerLogParser::processSleepLog(log, sleep, host, count, total);
        benchmark::DoNotOptimize(count);
        benchmark::DoNotOptimize(total);
    }
    state.counters["lines/s"] = benchmark::Counter(static_cast<double>(lineCount), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["log MB"] = static_cast<double>(log.toUtf8().size()) / 1e6;
}

}

BENCHMARK(BM_processSleepLog)->Arg(200000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
