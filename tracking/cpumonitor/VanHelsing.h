#pragma once
// One CPU measurement between two moments: a snapshot of every process's CPU time with
// ps when it is made, another at endTracking, and from their differences a tree of
// per-process records, an overall usage and a one-line description. Held in memory only.
#include "fw/Date.h"
#include "tracking/cpumonitor/VHProcessUsage.h"

#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

class VanHelsing {
public:
    using Snapshot = std::map<qint64, std::shared_ptr<VHProcessUsage>>;

    // Takes the first snapshot, then the start date and ticks.
    VanHelsing();

    std::vector<std::shared_ptr<VHProcessUsage>> processes;  // ascending total seconds
    fw::Date startDateTime;
    double startTicks = 0;
    fw::Date endDateTime;
    double endTicks = 0;
    double durationAsSeconds = 0;
    double CPUTimeAsTicks = 0;
    QString description;
    double CPUUsage = 0;
    bool sleepScreen = false;
    bool sleepMac = false;

    // Second snapshot (the first call only), the per-process tree, the durations and the
    // description.
    void endTracking();

    // Runs "/bin/ps -Ac -o 'pid ppid time command'" and parses its output.
    static Snapshot grabProcessInfo();
    // The snapshot in ps's output text (a heading line, then one line per process). A line
    // whose PID or parent PID is no number from 0 to 2^31 - 1 is skipped.
    static Snapshot parseProcessInfo(const QString& output);
    // Fills processes and CPUUsage from the differences between two snapshots; reads
    // CPUTimeAsTicks. A process that names itself as its parent stays on top, and so does
    // an application (VHProcessUsage::applicationIdentifier) whose parent is another.
    void createProcessList(const Snapshot& earlier, const Snapshot& later);
    // "42s", "12:34", "1:02:05".
    static QString formatTime(double seconds);

private:
    std::optional<Snapshot> capturedProcesses;
};
