#include "platform/RunningApplications.h"

#include "platform/SimulatedMac.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform {

namespace {

std::optional<std::vector<RunningApplication>>& installed()
{
    static std::optional<std::vector<RunningApplication>> applications;
    return applications;
}

}

std::vector<RunningApplication> runningApplications()
{
    if (installed())
        return *installed();
    std::vector<RunningApplication> applications;
    const QJsonArray listed = SimulatedMac::shared().state().value({QStringLiteral("runningApplications")}).toArray();
    for (const QJsonValue& entry : listed) {
        const QJsonObject application = entry.toObject();
        applications.push_back({application.value(QStringLiteral("pid")).toInteger(),
                                application.value(QStringLiteral("localizedName")).toString(),
                                application.value(QStringLiteral("bundleIdentifier")).toString()});
    }
    return applications;
}

void setRunningApplicationsOverride(std::optional<std::vector<RunningApplication>> applications)
{
    installed() = std::move(applications);
}

}
