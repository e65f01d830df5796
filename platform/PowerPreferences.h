#pragma once
// The power-management preferences per source, the settings in force, and the scheduled
// and repeating power events.
#include <QVariantList>
#include <QVariantMap>
#include <optional>

namespace platform {

class PowerPreferences {
public:
    virtual ~PowerPreferences() = default;
    // Source name ("AC Power", "Battery Power") to its preferences ("System Sleep Timer",
    // "Wake On LAN", ...); nullopt when the system gives none.
    virtual std::optional<QVariantMap> copyPMPreferences() const = 0;
    // The settings in force: the dynamic store's "State:/IOKit/PowerManagement/CurrentSettings".
    virtual std::optional<QVariantMap> copyCurrentSettings() const = 0;
    virtual QVariantList copyScheduledPowerEvents() const = 0;
    virtual QVariantMap copyRepeatingPowerEvents() const = 0;
};

}
