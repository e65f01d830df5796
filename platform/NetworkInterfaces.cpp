#include "platform/NetworkInterfaces.h"

namespace platform {

namespace {

std::optional<std::vector<NetworkInterface>>& installed()
{
    static std::optional<std::vector<NetworkInterface>> interfaces;
    return interfaces;
}

} // namespace

std::vector<NetworkInterface> networkInterfaces()
{
    if (installed())
        return *installed();
    return {};
}

void setNetworkInterfacesOverride(std::optional<std::vector<NetworkInterface>> interfaces)
{
    installed() = std::move(interfaces);
}

}
