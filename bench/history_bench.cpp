// The history database at the sizes it reaches: connecting it at start-up, cleaning a
// history of five years, and reading the calendar's fourteen days and a dark wake's
// details from a heavy month. Every figure is also given as a multiple of the reference,
// connecting an empty history, measured in the same run ("xReference").
//
// The history files are generated once per process in a temporary folder; a benchmark
// that changes its file works on a fresh copy at every iteration. On a busy machine
// sub-millisecond figures move by a fifth and more between runs; for the connections
// run them with --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true
// and read the medians.
#include "HistoryGenerator.h"

#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

using bench::clockType;
using bench::historyTracker;
using bench::secondsSince;
using bench::thisMac;

enum class historyKind { empty, thirtyDays, heavyThirtyDays, fiveYears };

// The generated files of this process, made when first asked for.
class historyFiles {
public:
    static historyFiles& shared()
    {
        static historyFiles files;
        return files;
    }

    historyFiles()
    {
        // For a look at the files with sqlite3 afterwards.
        if (qEnvironmentVariableIsSet("HISTORY_BENCH_KEEP_FILES")) {
            folder_.setAutoRemove(false);
            qInfo("history_bench: the history files stay in %s", qPrintable(folder_.path()));
        }
    }

    QString file(historyKind kind)
    {
        auto found = files_.find(kind);
        if (found != files_.end())
            return found->second;
        const QString path = folder_.filePath(QStringLiteral("template-%1.sqlite").arg(int(kind)));
        switch (kind) {
        case historyKind::empty:
            historyTracker(path).connectOrFail();
            break;
        case historyKind::thirtyDays:
            bench::writeHistory(path, {}, thisMac());
            // As the program leaves it after its first start on the file.
            historyTracker(path).connectOrFail();
            break;
        case historyKind::heavyThirtyDays:
            bench::writeHistory(path, {.days = 30, .darkWakesPerNight = 60, .assertionLinesPerDarkWake = 24},
                                thisMac());
            historyTracker(path).connectOrFail();
            break;
        case historyKind::fiveYears:
            // As an earlier version left it: never cleaned, no indexes.
            bench::writeHistory(path, {.days = 5 * 365 + 1}, thisMac());
            break;
        }
        return files_[kind] = path;
    }

    // A fresh copy of the file, for a benchmark that changes it.
    QString copy(historyKind kind)
    {
        const QString source = file(kind);
        const QString path = folder_.filePath(QStringLiteral("copy-%1.sqlite").arg(++copies_));
        if (!QFile::copy(source, path))
            throw std::runtime_error("cannot copy the history file");
        return path;
    }

private:
    QTemporaryDir folder_;
    std::map<historyKind, QString> files_;
    int copies_ = 0;
};

// Connects the history; a copy of it when `fresh`, else the generated file itself.
double connectOnce(historyKind kind, bool fresh)
{
    const QString path = fresh ? historyFiles::shared().copy(kind) : historyFiles::shared().file(kind);
    const auto start = clockType::now();
    {
        historyTracker tracker(path);
        tracker.connectOrFail();
    }
    const double seconds = secondsSince(start);
    if (fresh)
        QFile::remove(path);
    return seconds;
}

// Connecting an empty history: the median of a few runs after a few to warm up, once
// per process.
double referenceSeconds()
{
    static const double reference = [] {
        for (int i = 0; i < 10; ++i)
            connectOnce(historyKind::empty, false);
        std::vector<double> runs;
        for (int i = 0; i < 31; ++i)
            runs.push_back(connectOnce(historyKind::empty, false));
        std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
        return runs[runs.size() / 2];
    }();
    return reference;
}

void report(benchmark::State& state, double totalSeconds)
{
    state.counters["xReference"] = benchmark::Counter(totalSeconds / referenceSeconds(), benchmark::Counter::kAvgIterations);
    state.counters["reference_ms"] = referenceSeconds() * 1e3;
}

// A history with nothing to clean is left as it was by connect: the same file serves
// every iteration, and no copy of it disturbs the caches between them.
void BM_connectEmptyHistory(benchmark::State& state)
{
    historyFiles::shared().file(historyKind::empty);
    double total = 0;
    for (auto _ : state) {
        const double seconds = connectOnce(historyKind::empty, false);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

void BM_connectHistory(benchmark::State& state, historyKind kind)
{
    historyFiles::shared().file(kind);
    double total = 0;
    for (auto _ : state) {
        const double seconds = connectOnce(kind, false);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

// The clean-up alone, on a five-year history connected without it.
void BM_cleanFiveYears(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const QString path = historyFiles::shared().copy(historyKind::fiveYears);
        {
            historyTracker tracker(path, false);
            tracker.connectOrFail();
            const auto start = clockType::now();
            tracker.cleanNow();
            const double seconds = secondsSince(start);
            state.SetIterationTime(seconds);
            total += seconds;
        }
        QFile::remove(path);
    }
    report(state, total);
}

// The first start on a five-year history: the indexes are made, then it is cleaned.
void BM_firstConnectFiveYears(benchmark::State& state)
{
    historyFiles::shared().file(historyKind::fiveYears);
    double total = 0;
    for (auto _ : state) {
        const double seconds = connectOnce(historyKind::fiveYears, true);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    report(state, total);
}

// The chart items of the newest fourteen days, made as the calendar makes them from its
// period statement, with the details of every sleep loaded and, when asked, those of
// every dark wake too (each reads its lines out of its sleep's log).
struct chartItems {
    std::vector<std::shared_ptr<shChartScreenEvent>> sleeps;
    std::vector<std::shared_ptr<shChartDarkWake>> darkWakes;
    std::vector<std::shared_ptr<shChartNote>> notes;
    std::vector<std::pair<qint64, QString>> wakeReasons;
};

fw::Date dateOf(qint64 totalSeconds)
{
    fw::Date date;
    date.setTotalSeconds(static_cast<double>(totalSeconds));
    return date;
}

chartItems loadFourteenDays(nocturoDatabase& database, bool darkWakeDetails)
{
    const double newestStart =
        database.SelectSQL(QStringLiteral("SELECT max( events.startTotalSeconds) FROM events")).ColumnAt(0).DoubleValue();
    const double newestEnd =
        database.SelectSQL(QStringLiteral("SELECT max( endTotalSeconds) FROM sessions")).ColumnAt(0).DoubleValue();
    fw::Date first;
    first.setTotalSeconds(std::max(newestStart, newestEnd));
    first.setDay(first.Day() - 14);
    first.setHour(3);
    first.setMinute(0);
    first.setSecond(0);
    const auto firstSeconds = static_cast<qint64>(first.TotalSeconds());

    chartItems items;
    fw::RowSet rows = database.SelectSQL(
        QStringLiteral("SELECT events.rowid, events.startTotalSeconds, events.type, events.value, events.options, "
                       "sessions.UUID, sessions.endTotalSeconds, sessions.powerSourceMixed, sessions.powerSourceBefore, "
                       "sleepSessions.wakeReason, sleepSessions.darkWakeCount, sleepSessions.darkWakeTotalTime, "
                       "sleepSessions.wakeReasonDiscovered, sleepSessions.mAhAfter, sleepSessions.mAhBefore, "
                       "sleepSessions.mAhCapacity, sleepSessions.sleepReason FROM events LEFT JOIN sessions ON "
                       "events.sessionUUID = sessions.UUID LEFT JOIN sleepSessions on events.sessionUUID = "
                       "sleepSessions.UUID WHERE ( sessions.endTotalSeconds >= ? OR ( sessions.endTotalSeconds is null "
                       "AND events.startTotalSeconds >= ? ) ) ORDER BY startTotalSeconds ASC"),
        firstSeconds, firstSeconds);
    std::shared_ptr<shChartScreenEvent> sleep;
    double sleepSeconds = 0;
    for (auto& row : rows) {
        const qint64 type = row.Column(QStringLiteral("type")).IntegerValue();
        const qint64 rowid = row.Column(QStringLiteral("rowid")).IntegerValue();
        const fw::Date start = dateOf(row.Column(QStringLiteral("startTotalSeconds")).IntegerValue());
        const qint64 endSeconds = row.Column(QStringLiteral("endTotalSeconds")).IntegerValue();
        if (type == sleepTrackerDatabase::kTypeScreen) {
            if (row.Column(QStringLiteral("value")).IntegerValue() != 0 || endSeconds == 0)
                continue;
            sleepSeconds = double(endSeconds) - start.TotalSeconds();
            sleep = std::make_shared<shChartScreenEvent>(
                shChartScreenEvent::titleFor(sleepSeconds, row.Column(QStringLiteral("darkWakeCount")).IntegerValue()),
                start, dateOf(endSeconds), rowid, QString());
            items.sleeps.push_back(sleep);
        } else if (type == sleepTrackerDatabase::kTypeDarkWake) {
            const QString reason = row.Column(QStringLiteral("value")).StringValue();
            const double seconds = double(endSeconds) - start.TotalSeconds();
            items.darkWakes.push_back(std::make_shared<shChartDarkWake>(
                shChartDarkWake::titleFor(seconds, sleepSeconds, reason), start, dateOf(endSeconds), rowid, QString(),
                sleep));
        } else if (type >= sleepTrackerDatabase::kTypeMacOSChanged) {
            items.notes.push_back(std::make_shared<shChartNote>(row.Column(QStringLiteral("value")).StringValue(), start,
                                                                rowid, type, QImage()));
        }
    }
    rows.Close();

    fw::RowSet reasons = database.SelectSQL(
        QStringLiteral("SELECT COUNT(*) TotalCount, events.value FROM events WHERE events.type = '5' and "
                       "events.startTotalSeconds > ? GROUP BY events.value ORDER BY TotalCount DESC;"),
        firstSeconds);
    for (auto& row : reasons)
        items.wakeReasons.emplace_back(row.ColumnAt(0).IntegerValue(), row.ColumnAt(1).StringValue());

    for (const auto& item : items.sleeps)
        item->collectInformation(database);
    if (darkWakeDetails) {
        for (const auto& item : items.darkWakes)
            item->collectInformation(database);
    }
    return items;
}

nocturoDatabase& heavyHistory()
{
    static nocturoDatabase database;
    if (!database.IsConnected()) {
        database.setDatabaseFile(historyFiles::shared().file(historyKind::heavyThirtyDays));
        database.Connect();
        database.dataVersion = nocturoDatabase::kCurrentVersion;
    }
    return database;
}

void BM_chartItemsFourteenDays(benchmark::State& state, bool darkWakeDetails)
{
    nocturoDatabase& database = heavyHistory();
    double total = 0;
    std::size_t darkWakes = 0;
    for (auto _ : state) {
        const auto start = clockType::now();
        const chartItems items = loadFourteenDays(database, darkWakeDetails);
        const double seconds = secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
        darkWakes = items.darkWakes.size();
    }
    report(state, total);
    state.counters["darkWakes"] = double(darkWakes);
}

void BM_darkWakeDetails(benchmark::State& state)
{
    nocturoDatabase& database = heavyHistory();
    // A dark wake in the middle of the newest night.
    fw::RowSet newest = database.SelectSQL(
        QStringLiteral("SELECT rowid, startTotalSeconds FROM events WHERE type = 5 ORDER BY startTotalSeconds DESC "
                       "LIMIT 1 OFFSET 30"));
    const qint64 rowid = newest.ColumnAt(0).IntegerValue();
    const fw::Date start = dateOf(newest.ColumnAt(1).IntegerValue());
    fw::Date end = start;
    end.setTotalSeconds(start.TotalSeconds() + 60);
    newest.Close();

    double total = 0;
    std::size_t activity = 0;
    for (auto _ : state) {
        shChartDarkWake item(shChartDarkWake::kIdentifierInsomnia(), start, end, rowid, QString(), nullptr);
        const auto begin = clockType::now();
        item.collectInformation(database);
        const double seconds = secondsSince(begin);
        state.SetIterationTime(seconds);
        total += seconds;
        activity = item.activity.size();
    }
    report(state, total);
    state.counters["assertions"] = double(activity);
}

}

BENCHMARK(BM_connectEmptyHistory)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_connectHistory, thirtyDays, historyKind::thirtyDays)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_connectHistory, heavyThirtyDays, historyKind::heavyThirtyDays)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_cleanFiveYears)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_firstConnectFiveYears)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_chartItemsFourteenDays, sleepDetails, false)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_chartItemsFourteenDays, everyDetail, true)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_darkWakeDetails)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
