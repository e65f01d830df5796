#pragma once
// The Wi-Fi radio's power, as the Wi-Fi client framework and `networksetup` reach it on a
// Mac. Served by the simulated Mac; tests install an in-memory radio.
#include <optional>

namespace platform {

class WifiPower {
public:
    virtual ~WifiPower() = default;
    // Whether the radio is on; std::nullopt when the Mac has no Wi-Fi interface.
    virtual std::optional<bool> isPoweredOn() = 0;
    // True when the radio now has the power asked for.
    virtual bool setPower(bool on) = 0;
};

// The radio of the running Mac, or the one installed by setWifiPowerOverride.
WifiPower& wifiPower();
// Installs `power` in place of the simulated Mac's radio; nullptr puts it back. The caller
// keeps ownership and removes the override before `power` dies.
void setWifiPowerOverride(WifiPower* power);

// A radio held in memory, for tests.
class MemoryWifiPower : public WifiPower {
public:
    std::optional<bool> isPoweredOn() override { return on; }
    bool setPower(bool value) override
    {
        ++setCalls;
        if (!on || failSet)
            return false;
        on = value;
        return true;
    }

    std::optional<bool> on = true;
    bool failSet = false;
    int setCalls = 0;
};

}
