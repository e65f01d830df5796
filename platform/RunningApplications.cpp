/*
 * Lists the Mac's running applications from the simulated Mac's state file, unless a test has
 * installed its own list, which then answers instead. runningApplications builds a fresh vector on
 * each call, and runningApplication searches that vector, so both follow whatever
 * setRunningApplicationsOverride last installed.
 */
#include "platform/RunningApplications.h"

#include "platform/SimStateFile.h"

#include <QJsonArray>
#include <QJsonObject>

namespace platform {

namespace {

std::optional<std::vector<RunningApplicationInfo>>& installedApplications()
{
    static std::optional<std::vector<RunningApplicationInfo>> applications;
    return applications;
}

} // namespace

std::vector<RunningApplicationInfo> runningApplications()
{
    // An installed list, even an empty one, is returned as is, without reading the state.
    if (installedApplications())
        return *installedApplications();
    std::vector<RunningApplicationInfo> applications;
    const std::optional<MacState> state = readSimulatedState();
    if (!state)
        return applications;
    for (const QJsonValue& entry : state->value({QStringLiteral("runningApplications")}).toArray()) {
        const QJsonObject object = entry.toObject();
        RunningApplicationInfo app;
        // Absent keys fall back to 0 or empty text, so an entry without "pid" gets process ID 0.
        app.pid = object.value(QStringLiteral("pid")).toInteger();
        app.localizedName = object.value(QStringLiteral("localizedName")).toString();
        app.bundleIdentifier = object.value(QStringLiteral("bundleIdentifier")).toString();
        app.bundlePath = object.value(QStringLiteral("bundlePath")).toString();
        app.activationPolicy = object.value(QStringLiteral("activationPolicy")).toInt(0);
        if (object.contains(QStringLiteral("LSUIElement")))
            app.uiElement = object.value(QStringLiteral("LSUIElement")).toVariant();
        applications.push_back(app);
    }
    return applications;
}

std::optional<RunningApplicationInfo> runningApplication(qint64 pid)
{
    // A linear scan over a freshly built list; with duplicate process IDs, the first entry wins.
    for (const RunningApplicationInfo& app : runningApplications()) {
        if (app.pid == pid)
            return app;
    }
    return std::nullopt;
}

void setRunningApplicationsOverride(std::optional<std::vector<RunningApplicationInfo>> applications)
{
    installedApplications() = std::move(applications);
}

}
