#pragma once
// What the running Mac is: its system version, processor and identity. Served by the
// simulated Mac; tests replace it to reach every version branch.
#include <QString>
#include <optional>

namespace platform {

struct SystemInfo {
    QString productVersion;   // "14.5"
    QString buildVersion;     // "23F79"
    QString architecture;     // "arm64" or "x86_64"
    QString model;            // "Mac14,2"
    QString serialNumber;
    QString computerName;
    bool hasBattery = true;
    bool rosettaTranslated = false;
};

// The current Mac's system information.
SystemInfo systemInfo();

// Replaces what systemInfo() answers until called again with std::nullopt.
void setSystemInfoOverride(std::optional<SystemInfo> info);

}
