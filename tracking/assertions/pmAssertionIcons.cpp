// Pictures of assertion owners. The Mac takes them from system bundles, applications and
// preference panes; here they come from our own drawings, standing in for those places,
// and from the icons of installed desktop applications.
#include "tracking/assertions/pmAssertionManagement.h"

#include "bridge/AppKitImages.h"
#include "fw/Text.h"
#include "kit/KIVSystem.h"
#include "platform/DesktopApplications.h"
#include "tracking/assertions/ownIcons.h"

#include <map>

namespace pmAssertionManagement {

namespace {

using Source = IconRequest::Source;

// Text keys compare as the framework's dictionary keys do, letter case ignored. Images
// stay in the cache for the whole run; a null entry remembers that nothing was found.
std::map<QString, ns::Ref<ns::Image>, fw::TextLess>& iconCache()
{
    static std::map<QString, ns::Ref<ns::Image>, fw::TextLess> cache;
    return cache;
}

ns::Ref<ns::Image> wrap(const QImage& image)
{
    return image.isNull() ? nullptr : ns::make<ns::Image>(image);
}

// The name of our drawing that stands for `key` in `table`, or nothing.
template <std::size_t N>
QString lookUp(const std::pair<const char*, const char*> (&table)[N], const QString& key)
{
    for (const auto& [name, picture] : table) {
        if (fw::eq(key, QString::fromLatin1(name)))
            return QString::fromLatin1(picture);
    }
    return {};
}

// The preference panes whose icons the program shows, by the pane's file name.
const std::pair<const char*, const char*> kPanes[] = {
    {"Keyboard.prefPane", "keyboard"},
    {"Trackpad.prefPane", "trackpad"},
    {"Mouse.prefPane", "mouse"},
    {"Sound.prefPane", "audio"},
    {"Network.prefPane", "network"},
    {"Bluetooth.prefPane", "bluetooth"},
    {"Notifications.prefPane", "notifications"},
    {"TimeMachine.prefPane", "timeMachine"},
    {"DateAndTime.prefPane", "clock"},
    {"EnergySaver.prefPane", "energy"},
    {"EnergySaverPref.prefPane", "energy"},
    {"Security.prefPane", "security"},
    {"SharingPref.prefPane", "sharing"},
    {"SoftwareUpdate.prefPane", "softwareUpdate"},
};

const std::pair<const char*, const char*> kCoreTypes[] = {
    {"ExecutableBinaryIcon", "executable"},
    {"GenericApplicationIcon", "application"},
    {"AirDrop", "sharing"},
};

// Images known by name: the application's own and the system's.
const std::pair<const char*, const char*> kNamedImages[] = {
    {"coreML", "chip"},
    {"powerButtonIcon16", "powerButton"},
    {"arrow.left.arrow.rightTemplate", "arrow.left.arrow.rightTemplate"},
    {"NSBug", "bug"},
    {"NSICloudLocation", "cloud"},
    {"NSToolbarPrintItemImage", "printer"},
    {"NSTrashFull", "trash"},
    {"NSActionTemplate", "actionTemplate"},
    {"NSFollowLinkFreestandingTemplate", "followLinkTemplate"},
};

// Files and bundles of the Mac whose pictures we draw ourselves.
const std::pair<const char*, const char*> kFiles[] = {
    {"/System/Library/CoreServices/Spotlight.app", "search"},
    {"/System/Library/CoreServices/Finder.app", "computer"},
    {"/System/Applications/Home.app", "home"},
    {"/System/Library/CoreServices/ControlStrip.app/Contents/XPCServices/com.apple.DFRSystemExtra.AirPlay.xpc/"
     "Contents/Resources/AirPlay@2x.pdf",
     "airplay"},
    {"/System/Library/CoreServices/BluetoothUIServer.app/Contents/Resources/handoff.png", "sharing"},
    {"/System/Library/CoreServices/Applications/Screen Sharing.app/Contents/Resources/AppIcon.icns", "computer"},
    {"/usr/libexec/AssetCacheAgent/AssetCacheAgent.icns", "cloud"},
};

const std::pair<const char*, const char*> kClassicIcons[] = {{"gwin", "window"}};

const std::pair<const char*, const char*> kSymbols[] = {
    {"airplayvideo", "airplay"},
    {"arrow.left.arrow.right", "arrow.left.arrow.rightTemplate"},
};

// Our drawing of `name` in `table` when we have one, else what the system's source gives.
template <std::size_t N, class Fallback>
ns::Ref<ns::Image> ownOr(const std::pair<const char*, const char*> (&table)[N], const QString& name,
                         Fallback&& fallback)
{
    const QString picture = lookUp(table, name);
    return picture.isEmpty() ? fallback() : wrap(ownIcons::named(picture));
}

ns::Ref<ns::Image> namedImage(const QString& name)
{
    if (fw::Trim(name).isEmpty())
        return nullptr;
    // The AppKit constants are found by their value: "NSImageNameTrashFull" is "NSTrashFull".
    const QString constant = fw::Replace(name, QStringLiteral("ImageName"), QString());
    return ownOr(kNamedImages, name, [&] {
        return ownOr(kNamedImages, constant, [&] { return AppKit::NSImage_withName(name); });
    });
}

QImage applicationImage(const platform::DesktopApplication& app)
{
    const QString file = platform::iconFile(app.icon);
    return file.isEmpty() ? QImage() : ownIcons::fromFile(file);
}

} // namespace

ns::Ref<ns::Image> coreTypesIcon(const QString& resourceName)
{
    auto& cache = iconCache();
    if (auto hit = cache.find(resourceName); hit != cache.end())
        return hit->second;
    ns::Ref<ns::Image> image = wrap(ownIcons::named(lookUp(kCoreTypes, resourceName)));
    cache.emplace(resourceName, image);
    return image;
}

ns::Ref<ns::Image> iconForBundleIdentifier(const QString& bundleIdentifier)
{
    auto& cache = iconCache();
    if (auto hit = cache.find(bundleIdentifier); hit != cache.end())
        return hit->second;
    const auto app = platform::applicationWithIdentifier(bundleIdentifier);
    if (!app)
        return wrap(ownIcons::named(QStringLiteral("application")));
    ns::Ref<ns::Image> image = wrap(applicationImage(*app));
    cache.emplace(bundleIdentifier, image);
    return image;
}

ns::Ref<ns::Image> preferencesIcon(const QString& paneName)
{
    static const QString extension = QStringLiteral(".prefPane");
    const QString key = fw::EndsWith(paneName, extension) ? paneName : paneName + extension;
    auto& cache = iconCache();
    if (auto hit = cache.find(key); hit != cache.end())
        return hit->second;

    const QString picture = lookUp(kPanes, key);
    if (picture.isEmpty()) {
        KIV::log(QStringLiteral("pmAssertionManagement.preferencesIcon unable to load URL \"")
                 + QStringLiteral("/System/Library/PreferencePanes/") + key
                 + QStringLiteral("\", error: \"The file couldn’t be opened because there is no such file.\""));
        return nullptr;
    }
    ns::Ref<ns::Image> image = wrap(ownIcons::named(picture));
    if (image)
        cache.emplace(key, image);
    return image;
}

ns::Ref<ns::Image> iconFor(const IconRequest& request)
{
    switch (request.source) {
    case Source::None:
        return nullptr;
    case Source::PreferencePane:
        return preferencesIcon(request.name);
    case Source::Application:
        return iconForBundleIdentifier(request.name);
    case Source::CoreTypes:
        return coreTypesIcon(request.name);
    case Source::NamedImage:
        return namedImage(request.name);
    case Source::ImageFile:
        return ownOr(kFiles, request.name, [&] { return AppKit::NSImage_withPath(request.name); });
    case Source::WorkspaceFile:
        // No other bundle of the Mac exists here.
        return ownOr(kFiles, request.name, [] { return ns::Ref<ns::Image>(); });
    case Source::ClassicIcon:
        // A type code comes bare or in single quotes.
        return ownOr(kClassicIcons, QString(request.name).remove(u'\''),
                     [&] { return AppKit::NSImage_withClassicIcon(request.name); });
    case Source::SystemSymbol:
        return ownOr(kSymbols, request.name, [&] { return AppKit::systemSymbol(request.name); });
    }
    return nullptr;
}

bool IOHIDEventDevice(QString& assertionText, ns::Ref<ns::Image>& icon, QString& eventType)
{
    const auto device = decodeInputDevice(assertionText, eventType);
    if (!device)
        return false;
    assertionText = device->text;
    eventType = device->eventType;
    if (device->icon.source != Source::None)
        icon = iconFor(device->icon);
    return true;
}

void cleanedUpNameMessage(QString& ownerName, QString& message, ns::Ref<ns::Image>& icon)
{
    icon = nullptr;
    const CleanedOwner owner = cleanOwner(ownerName, message);
    ownerName = owner.name;
    message = owner.message;
    if (!owner.searchInstalledApplications) {
        icon = iconFor(owner.icon);
        return;
    }
    // Spotlight's place: an installed application of that name lends its icon. The name
    // is compared as data, never put into a query.
    const auto apps = platform::applicationsNamed(owner.name);
    if (!apps.empty())
        icon = wrap(applicationImage(apps.front()));
}

void resetIconCacheForTesting()
{
    iconCache().clear();
}

}
