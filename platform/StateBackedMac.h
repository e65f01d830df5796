#pragma once
// Every service of the Mac, answered from a MacState. The simulated Mac keeps that state
// in its folder; the fake keeps it in memory.
#include "platform/MacState.h"
#include "platform/Services.h"

#include <functional>

namespace platform {

class StateBackedMac : public Clock,
                       public Registry,
                       public PowerSources,
                       public PowerPreferences,
                       public PowerServer,
                       public Assertions,
                       public System {
public:
    // This Mac as a set of services, for ServicesScope.
    Services services();

    std::optional<QVariantMap> copyProperties(const QString& serviceClass) const override;
    std::optional<QVariantList> copyPowerSources() const override;
    QString providingPowerSourceType() const override;
    std::optional<QVariantMap> copyPMPreferences() const override;
    std::optional<QVariantMap> copyCurrentSettings() const override;
    QVariantList copyScheduledPowerEvents() const override;
    QVariantMap copyRepeatingPowerEvents() const override;
    Result setBackgroundTaskWakeInterval(quint32 interval) override;
    std::optional<QMap<qint64, QVariantList>> copyAssertionsByProcess() const override;
    qint64 createAssertion(const QVariantMap& description) override;
    bool releaseAssertion(qint64 assertionID) override;
    SystemInfo systemInfo() const override;

protected:
    // The state to answer from.
    virtual MacState currentState() const = 0;
    // Applies a change to the state; false when it could not be stored.
    virtual bool changeState(const std::function<void(MacState&)>& change) = 0;
};

// The system information a state describes.
SystemInfo systemInfoOf(const MacState& state);

}
