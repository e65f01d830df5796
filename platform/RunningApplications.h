#pragma once
// The applications running on the Mac, as the workspace lists them. Served by the
// simulated Mac's state ("runningApplications": "pid", "localizedName",
// "bundleIdentifier", and optionally "bundlePath", "activationPolicy" and "LSUIElement");
// tests install their own list.
#include <QString>
#include <QVariant>

#include <optional>
#include <vector>

namespace platform {

struct RunningApplicationInfo {
    qint64 pid = 0;
    QString localizedName;
    QString bundleIdentifier;
    QString bundlePath;        // where its bundle lies; empty when unknown
    int activationPolicy = 0;  // 0 regular, 1 accessory, 2 prohibited
    QVariant uiElement;        // its bundle's "LSUIElement" as stored (number or text), or invalid
};

std::vector<RunningApplicationInfo> runningApplications();
// The running application with that process ID, or nullopt.
std::optional<RunningApplicationInfo> runningApplication(qint64 pid);

// Replaces what the functions above answer until called again with std::nullopt.
void setRunningApplicationsOverride(std::optional<std::vector<RunningApplicationInfo>> applications);

}
