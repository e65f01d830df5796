#pragma once
// The power sources: one description per source, with the Mac's keys ("Current Capacity",
// "Power Source State", "Optimized Battery Charging Engaged", ...).
#include <QString>
#include <QVariantList>
#include <optional>

namespace platform {

class PowerSources {
public:
    virtual ~PowerSources() = default;
    // The descriptions in the system's order; nullopt when the system gives no power-source
    // information at all, an empty list when it lists no source.
    virtual std::optional<QVariantList> copyPowerSources() const = 0;
    // The source that powers the Mac: "AC Power" or "Battery Power".
    virtual QString providingPowerSourceType() const = 0;
};

}
