#pragma once
// The program's Bluetooth manager, made once at start-up and kept by the application: it
// opens the system's central manager with the power alert off, so that the system never
// asks the user to switch Bluetooth on on the program's behalf (the sleep actions switch
// it off on purpose).
#include "platform/BluetoothPower.h"

class bluetoothManager {
public:
    bluetoothManager();

    platform::BluetoothPower::ManagerState state() const;
    // Whether the controller's power can be switched on this system.
    static bool controllerPowerAvailable();
};
