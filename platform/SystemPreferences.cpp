/*
 * Serves system preferences from the simulated Mac's state, read afresh on each call. This holds
 * unless a caller has installed its own object through setSystemPreferencesOverride.
 */
#include "platform/SystemPreferences.h"

#include "platform/SimStateFile.h"

#include <QJsonObject>

namespace platform {

namespace {

// The simulated Mac's "preferences" section: "locationServicesEnabled" and one object
// per suite.
class SimulatedSystemPreferences : public SystemPreferences {
public:
    std::optional<QVariantMap> suite(const QString& name) const override
    {
        const std::optional<MacState> state = readSimulatedState();
        // If no state can be read, or the suite is not an object, the result is nullopt.
        const QJsonValue values = state ? state->value({QStringLiteral("preferences"), name}) : QJsonValue();
        if (!values.isObject())
            return std::nullopt;
        return values.toObject().toVariantMap();
    }
    bool locationServicesEnabled() const override
    {
        const std::optional<MacState> state = readSimulatedState();
        // False when the state cannot be read or the flag is missing.
        return state && state->value({QStringLiteral("preferences"), QStringLiteral("locationServicesEnabled")}).toBool();
    }
};

// Returns a reference to the static pointer so that setSystemPreferencesOverride can replace it.
const SystemPreferences*& installedPreferences()
{
    static const SystemPreferences* instance = nullptr;
    return instance;
}

}

const SystemPreferences& systemPreferences()
{
    if (installedPreferences())
        return *installedPreferences();
    static SimulatedSystemPreferences simulated;
    return simulated;
}

void setSystemPreferencesOverride(const SystemPreferences* preferences)
{
    installedPreferences() = preferences;
}

}
