#include "platform/SystemInfo.h"

namespace platform {

namespace {
std::optional<SystemInfo>& override()
{
    static std::optional<SystemInfo> info;
    return info;
}

SystemInfo defaultProfile()
{
    SystemInfo info;
    info.productVersion = QStringLiteral("14.5");
    info.buildVersion = QStringLiteral("23F79");
    info.architecture = QStringLiteral("arm64");
    info.model = QStringLiteral("Mac14,2");
    info.serialNumber = QStringLiteral("C02SIMULATED");
    info.computerName = QStringLiteral("Simulated MacBook Air");
    return info;
}
}

SystemInfo systemInfo()
{
    if (override())
        return *override();
    return defaultProfile();
}

void setSystemInfoOverride(std::optional<SystemInfo> info)
{
    override() = std::move(info);
}

}
