#pragma once
// The I/O registry's property tables, by service class: "IOPMrootDomain",
// "AppleSmartBattery", "IOPlatformExpertDevice".
#include <QString>
#include <QVariantMap>
#include <optional>

namespace platform {

class Registry {
public:
    virtual ~Registry() = default;
    // All properties of the first service of the class; nullopt when the Mac has none
    // (no "AppleSmartBattery" on a desktop).
    virtual std::optional<QVariantMap> copyProperties(const QString& serviceClass) const = 0;
};

}
