// The power log as captured during a sleep: any text, parsed into stretches and rows.
#include "FuzzSupport.h"
#include "tracking/powerLogParser.h"

namespace {

// Receives everything the parser produces and keeps none of it; only storeDarkWake does any work,
// reading the stretch's duration so that this code runs on fuzzed stretches.
class DiscardingHost : public powerLogParser::host {
public:
    void writeEvent(const fw::Date&, qint64, const QString&, const QString&, qint64) override {}
    void storeDarkWake(const darkWakeStretch& stretch) override { (void)stretch.duration(); }
    void notifiyUserOfSleepingIssue(const QString&, qint64, const QString&) override {}
    void raiseBadSleeps() override {}
};

}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzsupport::initialise(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A fixed session on AC power at 80% charge gives the parser a frame to place log lines in, so
    // only the log text varies.
    powerLogParser::session sleep;
    sleep.UUID = QStringLiteral("FUZZ");
    sleep.batteryChargeStart = 80;
    sleep.powerSourceStart = QStringLiteral("AC Power");
    sleep.startDateTime = fw::Date(2024, 5, 1, 1, 0, 0);
    sleep.endDate = fw::Date(2024, 5, 1, 8, 0, 0);
    // 01:00 to 08:00 on the same day, so 7 × 3600 = 25200 seconds.
    sleep.sessionDuration = sleep.endDate.TotalSeconds() - sleep.startDateTime.TotalSeconds();
    DiscardingHost host;
    // Outputs of the parser; their values are not checked.
    qint64 count = 0;
    double total = 0;
    powerLogParser::processSleepLog(QString::fromUtf8(fuzzsupport::bytes(data, size)), sleep, host, count, total);
    return 0;
}
