#pragma once
// Switches a radio (Wi-Fi or Bluetooth) off for a sleep and on again at wake, recording what
// it found and did in the sleep's status bits.
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>

namespace tracking {

class RadioSleepAction {
public:
    struct Radio {
        QString name;                                 // for the log
        std::function<std::optional<bool>()> isOn;    // std::nullopt: no such radio
        std::function<bool(bool on)> setPower;        // true when the radio took the power
    };
    struct Bits {
        uint64_t on;
        uint64_t chosen;
        uint64_t switchedOff;
        uint64_t switchedOn;
    };

    RadioSleepAction(Radio radio, Bits bits);

    // Notes whether the radio is on and, when `status` holds the chosen bit, switches it
    // off. A failed switch still sets the switched-off bit without the switched-on bit to
    // follow, which the status reads as a failure to disable.
    void atSleep(uint64_t& status);
    // Switches the radio on again when this action switched it off and it is still off.
    // False when that failed.
    bool atWake(uint64_t& status);

private:
    Radio radio_;
    Bits bits_;
    bool switchedOff_ = false;
};

}
