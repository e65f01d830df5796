// The Shortened Log of a capture of 100,000 lines (about 16 MiB), formatted and put into
// the log area's document with its paragraph styles; the reference puts the raw text
// into a document as plain text alone.
#include "reports/reportLog.h"
#include "reports/ui/reportLogDocument.h"

#include <QApplication>
#include <QTextDocument>

#include <benchmark/benchmark.h>

namespace {

QByteArray benchLog(int lines)
{
    QByteArray log;
    // About 170 bytes are reserved for each line, so the appends below rarely reallocate; the
    // continuation lines fit in the slack.
    log.reserve(qsizetype(lines) * 170);
    const char* tags[] = {"[com.apple.powerd:sleepWake]", "[com.apple.powerd:assertions]",
                          "[com.apple.powerd:battery]"};
    for (int i = 0; i < lines; ++i) {
        // The day moves on every 20,000 lines, so 100,000 lines fall on May 1 to 5, while the time
        // of day is the line's index modulo 86,400 seconds and the three tags take turns line by
        // line.
        const int day = 1 + (i / 20000);
        const int second = i % 86400;
        log += QString::asprintf("2024-05-%02d %02d:%02d:%02d.%03d Df powerd[123:4567] %s Process coreaudiod.155 "
                                    "Created PreventUserIdleSystemSleep \"com.apple.audio.context\" age:00:00:00\n",
                                    day, second / 3600, (second / 60) % 60, second % 60, i % 1000, tags[i % 3]).toUtf8();
        // Every fiftieth entry gets a line with no timestamp, which gives 2,000 extra lines for
        // 100,000 entries.
        if (i % 50 == 0)
            log += "    a continuation line of the entry above\n";
    }
    return log;
}

void BM_ShortenedLogIntoDocument(benchmark::State& state)
{
    // The log is built before the loop, so only the formatting and the filling of the document are
    // timed.
    const QByteArray log = benchLog(int(state.range(0)));
    const QString header = QStringLiteral("Started\tMay 1, 2024 at 1:02:03 AM\nDuration\t6h 10m");
    QTextDocument document;
    document.setDefaultFont(reportLogDocument::logFont());
    // With undo off, refilling the same document does not pile up an undo history across
    // iterations.
    document.setUndoRedoEnabled(false);
    for (auto _ : state) {
        reportLog::content page;
        page.header = header;
        page.log = reportLog::logText(log, logDisplay::shortenedLog);
        reportLogDocument::fill(document, page);
        benchmark::DoNotOptimize(document.blockCount());
    }
}

void BM_ShortenedLogFormatOnly(benchmark::State& state)
{
    // The same formatting without the document, so the cost of the fill is the difference from the
    // benchmark above.
    const QByteArray log = benchLog(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(reportLog::logText(log, logDisplay::shortenedLog).size());
}

void BM_RawTextIntoDocument(benchmark::State& state)
{
    // The conversion to QString is made once, so the reference times setPlainText alone.
    const QString log = QString::fromUtf8(benchLog(int(state.range(0))));
    QTextDocument document;
    document.setDefaultFont(reportLogDocument::logFont());
    document.setUndoRedoEnabled(false);
    for (auto _ : state) {
        document.setPlainText(log);
        benchmark::DoNotOptimize(document.blockCount());
    }
}

}

BENCHMARK(BM_ShortenedLogIntoDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShortenedLogFormatOnly)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RawTextIntoDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    // An empty QT_QPA_PLATFORM is replaced as well as an unset one.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
