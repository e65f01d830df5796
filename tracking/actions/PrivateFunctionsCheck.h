#pragma once
// The start-up check of the private system functions that some sleep actions need. The
// application keeps its answer for the settings editor.
#include <QStringList>
#include <cstdint>

namespace tracking {

inline constexpr uint8_t kBluetoothPowerAvailable = 1;
inline constexpr uint8_t kBackgroundTaskDelayAvailable = 2;

// The bits of the groups that this system offers; `missing`, when given, receives a name
// for each group it lacks ("Bluetooth controller power (IOBluetooth)", "Background-task
// delay (IOKit)").
uint8_t checkPrivateSystemFunctions(QStringList* missing = nullptr);

}
