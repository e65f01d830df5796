#pragma once
// The power server's background-task wake interval: how long the Mac lets background tasks
// wait before it wakes for them. Served by the simulated Mac; tests install an in-memory
// server.
#include <cstdint>

namespace platform {

class BackgroundTaskInterval {
public:
    // No connection to the power server could be made.
    static constexpr int32_t kServerUnreachable = static_cast<int32_t>(0xDFFFC2D8);

    virtual ~BackgroundTaskInterval() = default;
    // Whether this system still offers the private entry points that set the interval.
    virtual bool available() = 0;
    // Sets the interval. Answers an IOKit status code: 0 with `oldInterval` set to the
    // interval in force before; otherwise the error, with `oldInterval` untouched.
    virtual int32_t setWakeInterval(uint32_t newInterval, uint32_t& oldInterval) = 0;
};

// The power server of the running Mac, or the one installed by the override.
BackgroundTaskInterval& backgroundTaskInterval();
// Installs `server` in place of the simulated Mac's; nullptr puts it back. The caller keeps
// ownership and removes the override before `server` dies.
void setBackgroundTaskIntervalOverride(BackgroundTaskInterval* server);

// A power server held in memory, for tests.
class MemoryBackgroundTaskInterval : public BackgroundTaskInterval {
public:
    bool available() override { return offered; }
    int32_t setWakeInterval(uint32_t newInterval, uint32_t& oldInterval) override
    {
        ++setCalls;
        if (!reachable)
            return kServerUnreachable;
        if (const int32_t code = failures > 0 ? failWith : 0; code != 0) {
            --failures;
            return code;
        }
        oldInterval = interval;
        interval = newInterval;
        return 0;
    }

    bool offered = true;
    bool reachable = true;
    uint32_t interval = 3600;
    int failures = 0; // how many of the next calls fail with `failWith`
    int32_t failWith = static_cast<int32_t>(0xE00002C2);
    int setCalls = 0;
};

}
