// The history calendar's loading of its fourteen days (the period, its rows, the chart
// items, the statistics and the daily sums) from a heavy month: 60 dark wakes a night,
// each with its lines in the night's captured log. The reference, measured in the same
// run, is a bare count of the same rows through the same joins and condition
// ("xReference" is the load's multiple of it).
//
// Beside it, the layout and paint of the loaded fourteen days into a 1400 x 900 image,
// against a bare fill of the same item rectangles into the same image.
#include "HistoryGenerator.h"

#include "history/calendar/calendarViewLTR.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/sleepTrackerDatabase.h"

#include "fw/UserDefaults.h"
#include "tracking/items/shChartGroup.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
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

// The calendar with its layout and painting in reach.
class benchCalendar : public calendarViewLTR {
public:
    benchCalendar() : calendarViewLTR(nullptr) {}
    using calendarViewLTR::layoutForGridSize;
};

constexpr double kPaintWidth = 1400;
constexpr double kPaintHeight = 900;

QImage& paintTarget()
{
    static QImage image(int(kPaintWidth), int(kPaintHeight), QImage::Format_ARGB32_Premultiplied);
    return image;
}

// The loaded period laid out once, with its icons made, so each run repeats only the
// layout and the paint of a warm calendar.
benchCalendar& denseCalendar()
{
    static benchCalendar* calendar = [] {
        calendarViewLTR::setShow14Days(true);
        auto* made = new benchCalendar;
        made->database = &heavyMonth();
        made->isMacBook = true;
        made->showLast14Days();
        made->layoutForGridSize(kPaintWidth, kPaintHeight);
        QPainter painter(&paintTarget());
        made->paintGrid(painter, QRectF(0, 0, kPaintWidth, kPaintHeight));
        return made;
    }();
    return *calendar;
}

double fillSeconds()
{
    const benchCalendar& calendar = denseCalendar();
    const auto start = bench::clockType::now();
    QImage& image = paintTarget();
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QBrush brush(QColor(0, 122, 255));
    for (const auto* list : {&calendar.screenOff, &calendar.itemsOfInterest, &calendar.darkWakes})
        for (const auto& group : *list)
            for (const shChartGroupRect& piece : group->rects)
                painter.fillRect(QRectF(piece.X, piece.Y, piece.width, piece.height), brush);
    painter.end();
    return bench::secondsSince(start);
}

double fillReferenceSeconds()
{
    static const double reference = [] {
        for (int i = 0; i < 5; ++i)
            fillSeconds();
        std::vector<double> runs;
        for (int i = 0; i < 21; ++i)
            runs.push_back(fillSeconds());
        std::nth_element(runs.begin(), runs.begin() + runs.size() / 2, runs.end());
        return runs[runs.size() / 2];
    }();
    return reference;
}

void reportAgainstFill(benchmark::State& state, double totalSeconds)
{
    state.counters["xReference"] =
        benchmark::Counter(totalSeconds / fillReferenceSeconds(), benchmark::Counter::kAvgIterations);
    state.counters["reference_ms"] = fillReferenceSeconds() * 1e3;
}

void BM_fillItemRects(benchmark::State& state)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = fillSeconds();
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reportAgainstFill(state, total);
}

void BM_calendarLayoutAndPaint(benchmark::State& state)
{
    benchCalendar& calendar = denseCalendar();
    double total = 0;
    for (auto _ : state) {
        const auto start = bench::clockType::now();
        calendar.layoutForGridSize(kPaintWidth, kPaintHeight);
        QImage& image = paintTarget();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        calendar.paintGrid(painter, QRectF(0, 0, kPaintWidth, kPaintHeight));
        painter.end();
        const double seconds = bench::secondsSince(start);
        state.SetIterationTime(seconds);
        total += seconds;
    }
    reportAgainstFill(state, total);
    qint64 pieces = 0;
    for (const auto* list : {&calendar.screenOff, &calendar.itemsOfInterest, &calendar.darkWakes})
        for (const auto& group : *list)
            pieces += qint64(group->rects.size());
    state.counters["pieces"] = double(pieces);
    state.counters["notes"] = double(calendar.notes.size());
}

BENCHMARK(BM_countPeriodRows)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calendarLoadFourteenDays)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_fillItemRects)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_calendarLayoutAndPaint)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    // The calendar is a widget; no display is needed to load it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The view preferences it sets stay in a home of its own.
    QTemporaryDir home;
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        qputenv(name, home.path().toUtf8());
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
