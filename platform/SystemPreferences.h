#pragma once
// The system's own preference domains that the program reads but never writes (the
// Siri and Do Not Disturb suites), and whether location services are on. Served by the
// simulated Mac's "preferences" section; tests install their own.
#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform {

class SystemPreferences {
public:
    virtual ~SystemPreferences() = default;
    // The values of a suite ("com.apple.Siri", "com.apple.ncprefs"); nullopt when it
    // cannot be opened.
    virtual std::optional<QVariantMap> suite(const QString& name) const = 0;
    virtual bool locationServicesEnabled() const = 0;
};

// The running Mac's, or the one installed by setSystemPreferencesOverride.
const SystemPreferences& systemPreferences();
// Installs `preferences` in place of the simulated Mac's; nullptr puts it back. The caller
// keeps ownership and removes the override before `preferences` dies.
void setSystemPreferencesOverride(const SystemPreferences* preferences);

// Preferences held in memory, for tests.
class MemorySystemPreferences : public SystemPreferences {
public:
    std::optional<QVariantMap> suite(const QString& name) const override
    {
        const auto found = suites.find(name);
        if (found == suites.end())
            return std::nullopt;
        return found->toMap();
    }
    bool locationServicesEnabled() const override { return locationServices; }

    QVariantMap suites;  // suite name to its values
    bool locationServices = false;
};

}
