#pragma once
// History files for the benchmarks, in the form the tracker stores them: every night a
// sleep with its captured power log, its dark wakes pointing into that log, battery and
// power-source events through the day, a nap now and then, and a note or a settings
// change from time to time. The newest night ends this morning.
#include "tracking/configurationRecord.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QString>
#include <chrono>

namespace bench {

using clockType = std::chrono::steady_clock;

// Seconds since `start`, for the benchmarks that time one step of several by hand.
double secondsSince(clockType::time_point start);

// The Mac the generated histories were recorded on.
configurationRecord thisMac();

// The tracker's history without the tracking, on thisMac(); the clean-up of old rows at
// connect may be left to the caller.
class historyTracker : public sleepTrackerDatabase {
public:
    explicit historyTracker(const QString& path, bool cleanOnConnect = true);
    // Connects, leaving the file indexed and at the current version; raises when it cannot.
    void connectOrFail();
    void clean() override;
    void cleanNow() { sleepTrackerDatabase::clean(); }

protected:
    configurationRecord currentConfiguration() const override { return thisMac(); }

private:
    bool cleanOnConnect_;
};

struct historyShape {
    int days = 30;
    int darkWakesPerNight = 8;
    // Assertion lines in the log of each dark wake: they make up most of a real capture.
    int assertionLinesPerDarkWake = 10;
    // A short afternoon sleep every this many days; 0 for none.
    int napEvery = 3;
    int batteryEventsPerDay = 6;
};

// Writes a new history file of that shape at `path`, at the current schema version and
// with a configuration row of `configuration`, as the tracker would have left it.
void writeHistory(const QString& path, const historyShape& shape, const configurationRecord& configuration);

}
