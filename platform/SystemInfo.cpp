/*
 * Answers systemInfo() from an override kept in a function-local static when one is set, and
 * otherwise from the System service that system() returns.
 */
#include "platform/SystemInfo.h"

#include "platform/Services.h"

namespace platform {

namespace {
std::optional<SystemInfo>& override()
{
    static std::optional<SystemInfo> info;
    return info;
}
}

SystemInfo systemInfo()
{
    if (override())
        return *override();
    return system().systemInfo();
}

void setSystemInfoOverride(std::optional<SystemInfo> info)
{
    override() = std::move(info);
}

}
