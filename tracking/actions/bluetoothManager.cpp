/*
 * Thin forwarders to the platform's shared Bluetooth power object; construction opens its central
 * manager with the power alert off.
 */
#include "tracking/actions/bluetoothManager.h"

bluetoothManager::bluetoothManager()
{
    platform::bluetoothPower().openCentralManager(false);
}

platform::BluetoothPower::ManagerState bluetoothManager::state() const
{
    return platform::bluetoothPower().managerState();
}

bool bluetoothManager::controllerPowerAvailable()
{
    return platform::bluetoothPower().controllerPowerAvailable();
}
