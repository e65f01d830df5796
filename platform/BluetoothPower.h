#pragma once
// The Bluetooth controller of the Mac: its power and discoverability through the private
// controller functions, and the central manager that reports the controller's state.
// Served by the simulated Mac; tests install an in-memory controller.
#include <optional>

namespace platform {

class BluetoothPower {
public:
    enum class ManagerState { Unknown, Resetting, Unsupported, Unauthorized, PoweredOff, PoweredOn };

    virtual ~BluetoothPower() = default;
    // Whether this system still offers the private functions that switch the controller's
    // power; without them the controller is read-only.
    virtual bool controllerPowerAvailable() = 0;
    // Whether the controller is on; std::nullopt when the Mac has no Bluetooth controller.
    virtual std::optional<bool> controllerPower() = 0;
    // True when the controller now has the power asked for.
    virtual bool setControllerPower(bool on) = 0;
    virtual bool isDiscoverable() = 0;

    // Opens the central manager of this process. With `showPowerAlert` false the system
    // never asks the user to switch Bluetooth on on the program's behalf.
    virtual void openCentralManager(bool showPowerAlert) = 0;
    virtual ManagerState managerState() = 0;
};

// The controller of the running Mac, or the one installed by setBluetoothPowerOverride.
BluetoothPower& bluetoothPower();
// Installs `power` in place of the simulated Mac's controller; nullptr puts it back. The
// caller keeps ownership and removes the override before `power` dies.
void setBluetoothPowerOverride(BluetoothPower* power);

// A controller held in memory, for tests.
class MemoryBluetoothPower : public BluetoothPower {
public:
    bool controllerPowerAvailable() override { return available; }
    std::optional<bool> controllerPower() override { return on; }
    bool setControllerPower(bool value) override
    {
        ++setCalls;
        if (!available || !on || failSet)
            return false;
        on = value;
        return true;
    }
    bool isDiscoverable() override { return on.value_or(false) && discoverable; }
    void openCentralManager(bool showPowerAlert) override
    {
        managerOpened = true;
        powerAlert = showPowerAlert;
    }
    ManagerState managerState() override
    {
        if (!managerOpened)
            return ManagerState::Unknown;
        if (!on)
            return ManagerState::Unsupported;
        return *on ? ManagerState::PoweredOn : ManagerState::PoweredOff;
    }

    bool available = true;
    std::optional<bool> on = true;
    bool discoverable = false;
    bool failSet = false;
    int setCalls = 0;
    bool managerOpened = false;
    bool powerAlert = true;
};

}
