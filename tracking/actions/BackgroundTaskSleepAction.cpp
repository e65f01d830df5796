/*
 * Raises the power server's background-task wake interval at sleep when the status holds the
 * choice, and keeps the interval that was in force. At wake it writes that interval back. delayed_
 * links the two calls: atWake acts only after a successful delay and clears the flag before
 * trying, so a failed restore is not retried. Status bits record a successful delay and a
 * successful restore.
 */
#include "tracking/actions/BackgroundTaskSleepAction.h"

#include "platform/BackgroundTaskInterval.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "tracking/actions/SleepActionBits.h"

namespace tracking {

void BackgroundTaskSleepAction::atSleep(uint64_t& status)
{
    if (!KIV::hasBitSet(status, sleepBits::kBackgroundTasksChosen))
        return;
    platform::BackgroundTaskInterval& server = platform::backgroundTaskInterval();
    if (!server.available()) {
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.start can not delay background tasks on this system"));
        return;
    }
    uint32_t previous = 0;
    // A nonzero code is a failure. previous_ and delayed_ are set only on success, so a failed
    // delay leaves nothing for atWake to undo.
    if (const int32_t code = server.setWakeInterval(kDelayedInterval, previous); code != 0) {
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.start failed to delay background tasks, error ")
                 + QString::number(code));
        return;
    }
    previous_ = previous;
    delayed_ = true;
    status = KIV::setBit(status, sleepBits::kBackgroundTasksDelayed, true);
}

bool BackgroundTaskSleepAction::atWake(uint64_t& status)
{
    if (!delayed_)
        return true;
    delayed_ = false;
    uint32_t ignored = 0;
    if (const int32_t code = platform::backgroundTaskInterval().setWakeInterval(previous_, ignored); code != 0) {
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.stop failed to restore the background-task interval, error ")
                 + QString::number(code));
        return false;
    }
    status = KIV::setBit(status, sleepBits::kBackgroundTasksReverted, true);
    return true;
}

}
