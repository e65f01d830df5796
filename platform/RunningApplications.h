#pragma once
// The applications running on the Mac (NSWorkspace's runningApplications): process ID,
// name and bundle identifier. Served by the simulated Mac's "runningApplications"
// section; tests install their own list.
#include <QString>
#include <QtGlobal>
#include <optional>
#include <vector>

namespace platform {

struct RunningApplication {
    qint64 pid = 0;
    QString localizedName;
    QString bundleIdentifier;
};

// In the order the system lists them.
std::vector<RunningApplication> runningApplications();

// Replaces what runningApplications() answers until called again with std::nullopt.
void setRunningApplicationsOverride(std::optional<std::vector<RunningApplication>> applications);

}
