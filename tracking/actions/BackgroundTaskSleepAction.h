#pragma once
// Delays background tasks for a sleep by raising the power server's background-task wake
// interval to its largest value, and puts the interval in force before back at wake.
#include <cstdint>

namespace tracking {

class BackgroundTaskSleepAction {
public:
    static constexpr uint32_t kDelayedInterval = 0x7FFFFFFF;

    // Acts when `status` holds the choice; a system without the interval's entry points
    // counts as a failure to set it.
    void atSleep(uint64_t& status);
    // False when putting the previous interval back failed.
    bool atWake(uint64_t& status);

private:
    bool delayed_ = false;
    uint32_t previous_ = 0;
};

}
