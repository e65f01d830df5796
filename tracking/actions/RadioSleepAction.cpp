/*
 * Drives one radio through the Radio callbacks and records what happens in the bits given by Bits,
 * so one class serves any radio. atSleep always records whether the radio is on but switches it
 * off only when it is chosen and on. switchedOff_ holds whether that switch succeeded, so atWake
 * acts only after a successful switch-off.
 */
#include "tracking/actions/RadioSleepAction.h"

#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"

namespace tracking {

RadioSleepAction::RadioSleepAction(Radio radio, Bits bits) : radio_(std::move(radio)), bits_(bits) {}

void RadioSleepAction::atSleep(uint64_t& status)
{
    // A radio that does not exist (std::nullopt) counts as off, so it is neither recorded nor
    // touched.
    const bool on = radio_.isOn().value_or(false);
    if (on)
        status = KIV::setBit(status, bits_.on, true);
    if (!KIV::hasBitSet(status, bits_.chosen) || !on)
        return;
    // The switched-off bit is set before the attempt, so a failed switch leaves it without a
    // switched-on bit.
    status = KIV::setBit(status, bits_.switchedOff, true);
    switchedOff_ = radio_.setPower(false);
    if (!switchedOff_)
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.start failed to switch ") + radio_.name + QStringLiteral(" off"));
}

bool RadioSleepAction::atWake(uint64_t& status)
{
    if (!switchedOff_)
        return true;
    switchedOff_ = false;
    // Something else switched it on during the sleep: the status then reads as a failure
    // to disable, and there is nothing to undo.
    if (radio_.isOn().value_or(false))
        return true;
    if (!radio_.setPower(true)) {
        KIV::log(QStringLiteral("dozoveDararOdazuvazod.stop failed to switch ") + radio_.name
                 + QStringLiteral(" on again"));
        return false;
    }
    status = KIV::setBit(status, bits_.switchedOn, true);
    return true;
}

}
