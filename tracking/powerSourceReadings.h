#pragma once
// The battery and power-source readings that the history takes at the start and end of
// a sleep and after wake: charge, power source, optimized charging and battery health
// from the power sources, and the charge and capacity in mAh from the smart battery.
// Each reading changes an argument only when it obtained a value for it, and none fails
// on a Mac without a battery.
#include "platform/PowerSources.h"
#include "platform/Registry.h"

#include <QString>
#include <QVariantMap>

class powerSourceReadings {
public:
    // The readings of the Mac the program runs on.
    powerSourceReadings();
    powerSourceReadings(const platform::PowerSources& powerSources, const platform::Registry& registry);

    // The power source's state ("AC Power" when the system lists no source), the charge
    // in percent, optimized charging and the battery's health in whole percent.
    void currentPowerSourceAndBatteryStats(QString& powerSource, double& charge, qint64& optimizedCharging,
                                           qint64& health) const;
    // "charge" and "capacity" in mAh and, when the battery reports it,
    // "BatteryInvalidWakeSeconds", the registry's values unchanged. False, with the
    // argument unchanged, when the Mac has no smart battery.
    bool currentBatterymAh(QVariantMap& information) const;
    // The charge in percent; unchanged when it cannot be read.
    void currentBatteryChargeAsPercent(double& percent) const;

private:
    const platform::PowerSources& powerSources_;
    const platform::Registry& registry_;
};
