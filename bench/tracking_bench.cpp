// The power log parser on a long night, against a plain byte scan of the same log.
//
// The log is what the simulated Mac's power daemon writes, in the log tool's compact
// style: dark wakes with their sleep entries and wake timers, battery and power-source
// changes, and the assertion lines that make up most of a real capture. The second
// argument sets how many lines a dark wake takes: 16 is a restless night with a dark wake
// every few seconds, 1000 a night of 200 dark wakes in 200,000 lines.
//
// The reference counts the "DarkWake from" lines of the UTF-8 bytes as `grep -F -c`
// does: memchr to the text's first byte, compare, count the line and go on after it.
// BM_parserToByteScan runs both in each iteration, so the ratio (parser throughput over
// scan throughput) is taken under the same load.
#include "platform/PowerLog.h"
#include "tracking/powerLogParser.h"

#include <QDateTime>
#include <QStringList>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <string_view>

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

struct assertionSource {
    const char* process;
    qint64 pid;
    const char* type;
    const char* name;
};

// Processes that hold assertions during a Mac's night.
constexpr assertionSource kAssertions[] = {
    {"dasd", 411, "BackgroundTask", "com.apple.dasd.maintenance"},
    {"backupd", 503, "PreventUserIdleSystemSleep", "Time Machine backup"},
    {"mDNSResponder", 198, "MaintenanceWake", "mDNSResponder:maintenance wake"},
    {"powerd", 97, "InternalPreventSleep", "com.apple.powermanagement.darkwake"},
    {"apsd", 120, "NetworkClientActive", "com.apple.apsd-waitingformessages"},
    {"sharingd", 320, "PreventUserIdleSystemSleep", "Handoff"},
};

struct night {
    QString log;
    QDateTime start;
    QDateTime end;
};

night generatedNight(int lineCount, int linesPerWake)
{
    using namespace platform;
    night n;
    n.start = QDateTime(QDate(2024, 5, 1), QTime(23, 0, 0));
    QDateTime time = n.start;
    // Eight hours whatever the number of lines.
    const qint64 step = 8 * 3600 * 1000LL / lineCount;
    QStringList lines;
    lines.reserve(lineCount + 8);
    lines << QStringLiteral("Filtering the log data using \"subsystem == \"powerd\"\"")
          << QString::fromLatin1(powerlog::kColumnHeading);
    const auto add = [&](const char* category, const QString& message) {
        lines << powerlog::formatLine({time, QString::fromLatin1(category), message, 97});
        time = time.addMSecs(step);
    };
    int charge = 100;
    qint64 assertionId = 51539637000;
    for (int cycle = 0; lines.size() < lineCount; ++cycle) {
        const bool maintenance = cycle % 3 != 0;
        if (maintenance)
            add("wakeRequests", powerlog::wakeTimerExpired(QStringLiteral("com.apple.powerd.maintenance")));
        add("sleepWake", powerlog::darkWake(maintenance ? QStringLiteral("NUB.SPMISw3IRQ rtc/Maintenance")
                                                        : QStringLiteral("EC.LidOpen")));
        if (cycle % 4 == 0)
            add("battery", powerlog::batteryChanged(--charge < 5 ? charge = 100 : charge, false));
        if (cycle % 25 == 0)
            add("battery", powerlog::powerSourceChanged(cycle % 50 != 0));
        for (int i = 0; i + 8 < linesPerWake && lines.size() < lineCount; i += 2) {
            const assertionSource& a = kAssertions[(cycle + i / 2) % std::size(kAssertions)];
            ++assertionId;
            for (const char* action : {"Created", "Released"})
                add("assertions", powerlog::assertion(QString::fromLatin1(a.process), a.pid, QString::fromLatin1(action),
                                                      QString::fromLatin1(a.type), QString::fromLatin1(a.name),
                                                      i % 7, assertionId));
        }
        add("sleepWake", powerlog::sleepEntered(QStringLiteral("Maintenance Sleep")));
    }
    n.end = time;
    n.log = lines.join(u'\n');
    return n;
}

qint64 parse(const night& n, countingHost& host)
{
    powerLogParser::session sleep;
    sleep.UUID = QStringLiteral("00000000-0000-0000-0000-000000000000");
    sleep.batteryChargeStart = 100;
    sleep.powerSourceStart = QStringLiteral("AC Power");
    sleep.startDateTime = fw::Date::fromQDateTime(n.start);
    sleep.endDate = fw::Date::fromQDateTime(n.end);
    sleep.sessionDuration = sleep.endDate.TotalSeconds() - sleep.startDateTime.TotalSeconds();
    qint64 count = 0;
    double total = 0;
    powerLogParser::processSleepLog(n.log, sleep, host, count, total);
    benchmark::DoNotOptimize(total);
    return count;
}

qint64 countLinesHolding(std::string_view text, std::string_view needle)
{
    qint64 count = 0;
    const char* at = text.data();
    const char* const end = text.data() + text.size();
    while (const void* hit = std::memchr(at, needle.front(), std::size_t(end - at))) {
        const char* candidate = static_cast<const char*>(hit);
        if (std::size_t(end - candidate) < needle.size())
            break;
        if (std::memcmp(candidate, needle.data(), needle.size()) != 0) {
            at = candidate + 1;
            continue;
        }
        ++count;
        const void* lineEnd = std::memchr(candidate, '\n', std::size_t(end - candidate));
        if (!lineEnd)
            break;
        at = static_cast<const char*>(lineEnd) + 1;
    }
    return count;
}

constexpr std::string_view kDarkWake = "DarkWake from ";

void setCounters(benchmark::State& state, const night& n, qint64 bytes)
{
    const double lines = double(n.log.count(u'\n') + 1);
    state.counters["lines/s"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_processSleepLog(benchmark::State& state)
{
    const night n = generatedNight(int(state.range(0)), int(state.range(1)));
    countingHost host;
    for (auto _ : state)
        benchmark::DoNotOptimize(parse(n, host));
    setCounters(state, n, n.log.toUtf8().size());
}

void BM_darkWakeByteScan(benchmark::State& state)
{
    const night n = generatedNight(int(state.range(0)), int(state.range(1)));
    const QByteArray bytes = n.log.toUtf8();
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    for (auto _ : state)
        benchmark::DoNotOptimize(countLinesHolding(text, kDarkWake));
    setCounters(state, n, bytes.size());
}

void BM_parserToByteScan(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    const night n = generatedNight(int(state.range(0)), int(state.range(1)));
    const QByteArray bytes = n.log.toUtf8();
    const std::string_view text(bytes.constData(), std::size_t(bytes.size()));
    countingHost host;
    clock::duration parsing{};
    clock::duration scanning{};
    for (auto _ : state) {
        const auto start = clock::now();
        const qint64 parsed = parse(n, host);
        const auto middle = clock::now();
        const qint64 scanned = countLinesHolding(text, kDarkWake);
        scanning += clock::now() - middle;
        parsing += middle - start;
        // Both find every dark wake; the night begins with one, so there is no other stretch.
        if (parsed != scanned)
            state.SkipWithError("the parser and the scan disagree");
    }
    const double lines = double(n.log.count(u'\n') + 1) * double(state.iterations());
    const double parseSeconds = std::chrono::duration<double>(parsing).count();
    const double scanSeconds = std::chrono::duration<double>(scanning).count();
    state.counters["parser lines/s"] = lines / parseSeconds;
    state.counters["scan lines/s"] = lines / scanSeconds;
    state.counters["ratio"] = scanSeconds / parseSeconds;
}

}

BENCHMARK(BM_processSleepLog)->Args({200000, 16})->Args({200000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_darkWakeByteScan)->Args({200000, 16})->Args({200000, 1000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_parserToByteScan)->Args({200000, 16})->Args({200000, 1000})->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
