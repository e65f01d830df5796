/*
 * Probes the two groups of private functions and ORs together the bits of those present: 3 when
 * both are, 2 when only the background-task delay is. Each absent group also adds its name to
 * `missing` when a list is given.
 */
#include "tracking/actions/PrivateFunctionsCheck.h"

#include "platform/BackgroundTaskInterval.h"
#include "tracking/actions/bluetoothManager.h"

namespace tracking {

uint8_t checkPrivateSystemFunctions(QStringList* missing)
{
    uint8_t found = 0;
    if (bluetoothManager::controllerPowerAvailable())
        found |= kBluetoothPowerAvailable;
    else if (missing)
        *missing << QStringLiteral("Bluetooth controller power (IOBluetooth)");
    if (platform::backgroundTaskInterval().available())
        found |= kBackgroundTaskDelayAvailable;
    else if (missing)
        *missing << QStringLiteral("Background-task delay (IOKit)");
    return found;
}

}
