/*
 * Picks the background-task interval server: the override set through
 * setBackgroundTaskIntervalOverride if there is one, otherwise a single process-wide instance that
 * forwards to the power server.
 */
#include "platform/BackgroundTaskInterval.h"

#include "platform/Services.h"

namespace platform {

namespace {

// The interval of the installed power server. The simulated Mac's system offers the
// private entry points.
class ServerBackgroundTaskInterval : public BackgroundTaskInterval {
public:
    bool available() override { return true; }
    int32_t setWakeInterval(uint32_t newInterval, uint32_t& oldInterval) override
    {
        const PowerServer::Result result = powerServer().setBackgroundTaskWakeInterval(newInterval);
        // A failed connection becomes kServerUnreachable and a nonzero status is passed through.
        // Both leave oldInterval as it was.
        if (!result.reached)
            return kServerUnreachable;
        if (result.status != 0)
            return result.status;
        oldInterval = result.previousInterval;
        return 0;
    }
};

BackgroundTaskInterval*& installedInterval()
{
    static BackgroundTaskInterval* instance = nullptr;
    return instance;
}

}

BackgroundTaskInterval& backgroundTaskInterval()
{
    if (installedInterval())
        return *installedInterval();
    static ServerBackgroundTaskInterval server;
    return server;
}

void setBackgroundTaskIntervalOverride(BackgroundTaskInterval* server)
{
    installedInterval() = server;
}

}
