// The history calendar's loading of its fourteen days (the period, its rows, the chart
// items, the statistics and the daily sums) from a heavy month: 60 dark wakes a night,
// each with its lines in the night's captured log. The reference, measured in the same
// run, is a bare count of the same rows through the same joins and condition
// ("xReference" is the load's multiple of it).
#include "HistoryGenerator.h"

#include "history/calendar/calendarViewLTR.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <vector>

namespace {

nocturoDatabase& heavyMonth()
{
    static QTemporaryDir folder;
    static nocturoDatabase database;
    if (!database.IsConnected()) {
        const QString path = folder.filePath(QStringLiteral("heavy-month.sqlite"));
        bench::writeHistory(path, {.days = 30, .darkWakesPerNight = 60, .assertionLinesPerDarkWake = 24},
                            bench::thisMac());
        bench::historyTracker(path).connectOrFail();
        database.setDatabaseFile(path);
        database.Connect();
        database.dataVersion = nocturoDatabase::kCurrentVersion;
    }
    return database;
}

// The condition of the period the calendar loads, with its bound values.
const aggregatedDataObject& periodOfHeavyMonth()
{
    static const aggregatedDataObject period = [] {
        calendarViewLTR calendar(nullptr);
        calendar.database = &heavyMonth();
        calendar.showLast14Days();
        return *calendar.overviewData;
    }();
    return period;
}

qint64 countPeriodRows()
{
    const aggregatedDataObject& period = periodOfHeavyMonth();
    fw::RowSet rows = heavyMonth().SelectSQL(
        QStringLiteral("SELECT count(*) FROM events LEFT JOIN sessions ON events.sessionUUID = sessions.UUID LEFT JOIN "
                       "sleepSessions on events.sessionUUID = sleepSessions.UUID WHERE ")
            + period.SQLSelectTimeRange,
        period.SQLSelectTimeRangeValues);
    return rows.ColumnAt(0).IntegerValue();
}

double countSeconds()
{
    const auto start = bench::clockType::now();
    benchmark::DoNotOptimize(countPeriodRows());
    return bench::secondsSince(start);
}

// The median of a few counts after a few to warm up, once per process.
double calendarReferenceSeconds()
{
    static const double reference = [] {
        for (int i = 0; i < 5; ++i)
            countSeconds();
        std::vector<double> runs;
        for (int i = 0; i < 21; ++i)
            runs.push_back(countSeconds());
        std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
        return runs[runs.size() / 2];
    }();
    return reference;
}

void reportAgainstCount(benchmark::State& state, double totalSeconds)
{
    state.counters["xReference"] =
        benchmark::Counter(totalSeconds / calendarReferenceSeconds(), benchmark::Counter::kAvgIterations);
    state.counters["reference_ms"] = calendarReferenceSeconds() * 1e3;
}

void BM_countPeriodRows(benchmark::State& state)
{
    periodOfHeavyMonth();
    double total = 0;
    for (auto _ : state) {
        const double seconds = countSeconds();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reportAgainstCount(state, total);
    state.counters["rows"] = double(countPeriodRows());
}

void BM_calendarLoadFourteenDays(benchmark::State& state)
{
    periodOfHeavyMonth();
    calendarViewLTR calendar(nullptr);
    calendar.database = &heavyMonth();
    calendar.isMacBook = true;
    double total = 0;
    for (auto _ : state) {
        const auto start = bench::clockType::now();
        calendar.showLast14Days();
        calendar.calculateDailyAverages();
        const double seconds = bench::secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reportAgainstCount(state, total);
    state.counters["darkWakes"] = double(calendar.darkWakes.size() + calendar.itemsOfInterest.size());
}

}

BENCHMARK(BM_countPeriodRows)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calendarLoadFourteenDays)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The calendar is a widget; no display is needed to load it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
