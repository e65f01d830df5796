#pragma once
// Low-level access to the Mac's power management: the settings in force, the property
// tables of the power-management root domain and of the smart battery, and the power
// server's background-task wake interval. Keeps no state; any thread may call it.
#include "bridge/nsCollections.h"

#include <cstdint>

namespace powerManagement {

// What IOPMSetBTWakeInterval answers when no connection to the power server was made.
inline constexpr std::int32_t kPowerServerUnreachable = static_cast<std::int32_t>(0xDFFFC2D8);

// The dynamic store's "State:/IOKit/PowerManagement/CurrentSettings": a new dictionary
// owned by the caller, or nil when none is published.
ns::Ref<ns::Dictionary> copyCurrentSettings();

// All properties of the registry's "IOPMrootDomain" ("Last Sleep Reason", "Wake Reason",
// "Wake Type", "IOPMUserTriggeredFullWake", "BootSessionUUID", ...), or nil.
ns::Ref<ns::Dictionary> IORegCopyPowerManagement();

// All properties of the registry's "AppleSmartBattery" ("CurrentCapacity",
// "AppleRawMaxCapacity", "DesignCapacity", ...), or nil on a Mac without a battery.
ns::Ref<ns::Dictionary> IORegCopyBatteryInformation();

// Sets the power server's background-task wake interval. Answers an IOKit status code:
// 0 with `oldInterval` holding the interval in force before; otherwise the error
// (kPowerServerUnreachable when the server could not be reached) with `oldInterval` as it
// was.
std::int32_t IOPMSetBTWakeInterval(std::uint32_t newInterval, std::uint32_t& oldInterval);

}
