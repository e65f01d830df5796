/*
 * Serves wifiPower() from the override that setWifiPowerOverride installed, if one is set.
 * Otherwise it uses one function-local radio that reads and writes the simulated Mac's wifi
 * section.
 */
#include "platform/WifiPower.h"

#include "platform/SimulatedDeviceState.h"

namespace platform {

namespace {

// The radio of the simulated Mac: its "wifi" section ("interface", "powered").
class SimulatedWifiPower : public WifiPower {
public:
    std::optional<bool> isPoweredOn() override
    {
        if (simdevice::value({"wifi", "interface"}).toString().isEmpty())
            return std::nullopt;
        return simdevice::value({"wifi", "powered"}).toBool();
    }
    bool setPower(bool on) override
    {
        // An optional in a boolean test is true when it holds a value, whatever the value is. So a
        // radio that is off can still be switched on, and only a Mac with no interface fails
        // without writing.
        return isPoweredOn() && simdevice::setValue({"wifi", "powered"}, on);
    }
};

WifiPower*& installedWifiPower()
{
    static WifiPower* instance = nullptr;
    return instance;
}

}

WifiPower& wifiPower()
{
    if (installedWifiPower())
        return *installedWifiPower();
    static SimulatedWifiPower simulated;
    return simulated;
}

void setWifiPowerOverride(WifiPower* power)
{
    installedWifiPower() = power;
}

}
