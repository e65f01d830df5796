#pragma once
// The Mac's network interfaces as SystemConfiguration lists them: each with its BSD name
// ("en0") and its localized display name ("Wi-Fi"). Served by the simulated Mac's state
// ("networkInterfaces": an array of {"bsdName", "displayName"}; without it the interfaces
// of a portable Mac); tests install their own list.
#include <QString>

#include <optional>
#include <vector>

namespace platform {

struct NetworkInterface {
    QString bsdName;
    QString displayName;
};

// The interfaces in the order the system lists them.
std::vector<NetworkInterface> networkInterfaces();

// Replaces what networkInterfaces() answers until called again with std::nullopt.
void setNetworkInterfacesOverride(std::optional<std::vector<NetworkInterface>> interfaces);

}
