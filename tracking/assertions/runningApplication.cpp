/*
 * Wraps a stored record of another process's running application as a native NSRunningApplication
 * object. Every answer comes from the stored info_ or from lookups keyed by its bundle identifier,
 * so the object does not follow later changes of the process.
 */
#include "tracking/assertions/runningApplication.h"

#include "bridge/nsVariant.h"
#include "platform/DesktopApplications.h"
#include "tracking/assertions/pmAssertionManagement.h"

runningApplication::runningApplication(platform::RunningApplicationInfo info)
    : ns::Object(ns::requireClass(u"NSRunningApplication")), info_(std::move(info))
{
}

ns::Ref<runningApplication> runningApplication::withProcessIdentifier(qint64 pid)
{
    const auto info = platform::runningApplication(pid);
    // No record for the PID gives nil rather than an object with empty fields.
    return info ? ns::make<runningApplication>(*info) : nullptr;
}

ns::Ref<ns::URL> runningApplication::bundleURL() const
{
    if (!info_.bundlePath.isEmpty())
        return ns::URL::fileURLWithPath(info_.bundlePath, true);
    // Without a bundle path, falls back to the installed application registered under the bundle
    // identifier, pointing at its desktop file.
    if (const auto entry = platform::applicationWithIdentifier(info_.bundleIdentifier))
        return ns::URL::fileURLWithPath(entry->desktopFile);
    return nullptr;
}

ns::Ref<ns::Object> runningApplication::objectForInfoDictionaryKey(const QString& key) const
{
    // Only two keys are answered. LSUIElement is converted from whatever uiElement holds; an empty
    // bundle identifier gives nil.
    if (key == u"LSUIElement")
        return ns::objectFromVariant(info_.uiElement);
    if (key == u"CFBundleIdentifier" && !info_.bundleIdentifier.isEmpty())
        return ns::String::withString(info_.bundleIdentifier);
    return nullptr;
}

ns::Ref<ns::Image> runningApplication::icon() const
{
    return pmAssertionManagement::iconForBundleIdentifier(info_.bundleIdentifier);
}

bool runningApplication::activateWithOptions(unsigned)
{
    return false;
}

QString runningApplication::description() const
{
    return QStringLiteral("<NSRunningApplication: pid=%1 \"%2\">").arg(info_.pid).arg(info_.localizedName);
}
