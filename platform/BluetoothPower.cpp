/*
 * Serves the Bluetooth controller from the simulated device state unless a test installs its own
 * through setBluetoothPowerOverride. Each query reads the "bluetooth" values afresh, and only the
 * central manager's opened flag is kept in the object.
 */
#include "platform/BluetoothPower.h"

#include "platform/SimulatedDeviceState.h"

#include <QDebug>

namespace platform {

namespace {

// The controller of the simulated Mac: its "bluetooth" section ("available", "powered",
// "discoverable"). A Mac whose controller is not available cannot switch it either.
class SimulatedBluetoothPower : public BluetoothPower {
public:
    bool controllerPowerAvailable() override { return available(); }
    std::optional<bool> controllerPower() override
    {
        if (!available())
            return std::nullopt;
        return simdevice::value({"bluetooth", "powered"}).toBool();
    }
    bool setControllerPower(bool on) override
    {
        // An unavailable controller returns false without writing. Otherwise the result is whether
        // the simulated state accepted the value.
        return available() && simdevice::setValue({"bluetooth", "powered"}, on);
    }
    bool isDiscoverable() override
    {
        // A controller that is off or missing is never discoverable.
        return controllerPower().value_or(false) && simdevice::value({"bluetooth", "discoverable"}).toBool();
    }
    void openCentralManager(bool showPowerAlert) override
    {
        opened_ = true;
        if (showPowerAlert && managerState() == ManagerState::PoweredOff)
            qInfo().noquote() << "simulated Mac: the system asks the user to switch Bluetooth on";
    }
    ManagerState managerState() override
    {
        // The state is Unknown until openCentralManager runs. After that it is Unsupported without
        // a controller, and otherwise on or off according to the power value.
        if (!opened_)
            return ManagerState::Unknown;
        if (!available())
            return ManagerState::Unsupported;
        return controllerPower().value_or(false) ? ManagerState::PoweredOn : ManagerState::PoweredOff;
    }

private:
    static bool available() { return simdevice::value({"bluetooth", "available"}).toBool(); }

    bool opened_ = false;
};

BluetoothPower*& installedBluetoothPower()
{
    static BluetoothPower* instance = nullptr;
    return instance;
}

}

BluetoothPower& bluetoothPower()
{
    if (installedBluetoothPower())
        return *installedBluetoothPower();
    static SimulatedBluetoothPower simulated;
    return simulated;
}

void setBluetoothPowerOverride(BluetoothPower* power)
{
    installedBluetoothPower() = power;
}

}
