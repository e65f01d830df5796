/*
 * Turns the process name and message of a power assertion into an owner a user can read: a display
 * name, a trimmed message, an icon request and, for background tasks, a fallback icon request.
 * clean picks the branch whose process names match, sets the name and icon there and gathers
 * find/replace pairs, which it applies to the message in order once the branch is done. The dasd
 * and UserEventAgent branch hands the whole owner to cleanBackgroundTask, which walks a fixed
 * table of identifier prefixes. runningboardd messages are reshaped by runningBoardMessage. iconOf
 * turns the owner's icon request, else its fallback, into an image through
 * pmAssertionManagement::iconFor.
 */
#include "sleepcheck/sleepCheckOwnerNames.h"

#include "fw/Text.h"
#include "kit/KIVSystem.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace sleepCheckOwnerNames {

namespace {

using Source = IconRequest::Source;
using ownerPairs = std::vector<std::pair<QString, QString>>;

// Each helper wraps a Latin-1 string in an IconRequest of one source and leaves the third field
// empty; only the AirPlay symbol request in clean fills that field.
IconRequest ownerPane(const char* name) { return {Source::PreferencePane, QString::fromLatin1(name), {}}; }
IconRequest ownerApplication(const char* bundleID) { return {Source::Application, QString::fromLatin1(bundleID), {}}; }
IconRequest ownerCoreTypes(const char* name) { return {Source::CoreTypes, QString::fromLatin1(name), {}}; }
IconRequest ownerNamedImage(const char* name) { return {Source::NamedImage, QString::fromLatin1(name), {}}; }
IconRequest ownerImageFile(const char* path) { return {Source::ImageFile, QString::fromLatin1(path), {}}; }
IconRequest ownerWorkspaceFile(const char* path) { return {Source::WorkspaceFile, QString::fromLatin1(path), {}}; }
IconRequest ownerClassicIcon(const char* code) { return {Source::ClassicIcon, QString::fromLatin1(code), {}}; }

// Compares the name with each candidate through fw::eq and stops at the first match; an empty list
// answers false.
bool ownerIsOneOf(const QString& name, std::initializer_list<const char*> names)
{
    for (const char* each : names) {
        if (fw::eq(name, QString::fromLatin1(each)))
            return true;
    }
    return false;
}

// A result above zero from fw::InStr counts as found; cleanBackgroundTask treats zero as absent in
// the same way.
bool ownerMessageContains(const QString& message, const char* text)
{
    return fw::InStr(message, QString::fromLatin1(text)) > 0;
}

// One row of the background-task table: a text to look for in the message, the display name a hit
// gives, and an icon request.
struct backgroundTaskRow {
    const char* text;
    const char* name;
    IconRequest icon;  // None leaves the icon as the earlier rows set it
};

const std::vector<backgroundTaskRow>& backgroundTaskRows()
{
    // Built once, on the first call, and shared by every later call. Some rows share a name, such
    // as the two Suggestions rows and the two Photos rows, so either prefix gives the same owner.
    static const std::vector<backgroundTaskRow> rows = {
        {"com.apple.aned.", "Neural Engine", ownerNamedImage("coreML")},
        {"com.apple.mail.", "Mail", {}},
        {"com.apple.Safari.", "Safari", {}},
        {"com.apple.proactive.", "Proactive Intelligence", ownerNamedImage("coreML")},
        {"com.apple.CFNetwork-", "Network Activity", ownerPane("Network")},
        {"com.apple.suggestd.", "Suggestions", ownerNamedImage("coreML")},
        {"com.apple.suggestions.", "Suggestions", ownerNamedImage("coreML")},
        {"com.apple.photoanalysisd.", "Photos", ownerApplication("com.apple.photos")},
        {"com.apple.photolibraryd.", "Photos", ownerApplication("com.apple.photos")},
        {"com.apple.mediaanalysisd.", "Media checker", {}},
        {"com.apple.coreduetd.", "Task scheduler", {}},
        {"com.apple.SoftwareUpdate.", "Software Update", ownerPane("SoftwareUpdate")},
        {"com.apple.apsd.", "Push Notifications", ownerPane("Notifications")},
        {"com.apple.messages.", "Messages", {}},
        {"com.apple.security", "Security", ownerPane("Security")},
        {"com.apple.CacheDelete.", "Empty Caches", ownerNamedImage("NSImageNameTrashFull")},
        {"com.apple.EscrowSecurityAlert.", "Security Alert Activity", ownerPane("Security")},
        {"com.apple.backupd-", "Time Machine", ownerPane("TimeMachine")},
        {"com.apple.XProtect.", "Malware checking (XProtect)", ownerPane("Security")},
        {"com.apple.signpost.", "Performance reporter", {}},
        {"com.apple.mds.", "Spotlight", ownerWorkspaceFile("/System/Library/CoreServices/Spotlight.app")},
        {"com.apple.AddressBook.", "Contacts", {}},
    };
    return rows;
}

// The activity scheduler and the user agent name their tasks by identifier; every row of
// the table is tried, so the last one found names the task.
void cleanBackgroundTask(Owner& owner)
{
    // The default name, kept when no row's text occurs in the message.
    owner.name = QStringLiteral("Background Task");
    // This cut heeds letter case; the table's searches below do not.
    const qsizetype cut = owner.message.indexOf(u":com.", 0, Qt::CaseSensitive);
    // Drops everything up to and including the colon and keeps the identifier:
    // "agent:com.apple.mds.index" becomes "com.apple.mds.index". A message without ":com." stays
    // whole.
    if (cut >= 0)
        owner.message = owner.message.mid(cut + 1);
    // Each hit strips its text, so a row is matched against the message as the earlier rows left
    // it. Tracing "com.apple.mds.index": only the mds row matches, which gives the name Spotlight,
    // the message "index" and the Spotlight icon.
    for (const backgroundTaskRow& row : backgroundTaskRows()) {
        const QString text = QString::fromLatin1(row.text);
        // A zero from fw::InStr means the row's text is absent, so that row changes nothing.
        if (fw::InStr(owner.message, text) == 0)
            continue;
        owner.name = QString::fromLatin1(row.name);
        owner.message = fw::Replace(owner.message, text, QString());
        if (row.icon.source != Source::None)
            owner.icon = row.icon;
    }
    // Set for every dasd or UserEventAgent owner, whether or not a row matched, so iconOf can turn
    // to the executable icon when the row's request yields no image.
    owner.fallback = ownerCoreTypes("ExecutableBinaryIcon");
}

// "app<application.<identifier>>:<n>:<reason>" becomes "<identifier> - <n>:<reason>".
QString runningBoardMessage(const QString& message)
{
    // Sixteen characters is the length of the "app<application." prefix, which the caller has
    // already checked.
    const QString rest = message.mid(16);
    // Traced on "app<application.com.x>:42:busy": rest is "com.x>:42:busy" and the '>' sits at 5.
    // The application is "com.x", the remainder is ":42:busy", and the text after its first colon
    // is "42:busy". The result is "com.x - 42:busy".
    const qsizetype close = rest.indexOf(u'>');
    // Without a '>' the application is empty and the whole rest is kept, so the result begins with
    // " - ".
    const QString application = close < 0 ? QString() : rest.left(close);
    const QString remainder = close < 0 ? rest : rest.mid(close + 1);
    const qsizetype colon = remainder.indexOf(u':');
    // A remainder with no colon is kept whole.
    const QString tail = colon < 0 ? remainder : remainder.mid(colon + 1);
    return application + QStringLiteral(" - ") + tail;
}

} // namespace

Owner clean(const QString& processName, const QString& message)
{
    // Starts from the raw name and message with empty icon requests, so each branch overrides only
    // what it changes.
    Owner owner{processName, message, {}, {}};
    // Find/replace pairs gathered by the matching branch and applied to the message after the
    // branch chain.
    ownerPairs pairs;
    const QString& process = processName;

    if (ownerIsOneOf(process, {"mds_stores", "mdsync", "mds"})) {
        owner.name = QStringLiteral("Spotlight");
        pairs = {{"com.apple.metadata.", ""}};
        owner.icon = ownerWorkspaceFile("/System/Library/CoreServices/Spotlight.app");
    } else if (ownerIsOneOf(process, {"AirPlayXPCHelper"})) {
        owner.name = QStringLiteral("AirPlay");
        pairs = {{"com.apple.airplay.", ""}};
        // From Big Sur on, the AirPlay symbol is requested by name with "AirPlay" in the third
        // field. Before that, a PDF inside the Control Strip bundle is loaded.
        owner.icon = KIV::operatingSystemisAtLeastBigSur
                         ? IconRequest{Source::SystemSymbol, QStringLiteral("airplayvideo"), QStringLiteral("AirPlay")}
                         : ownerImageFile("/System/Library/CoreServices/ControlStrip.app/Contents/XPCServices/"
                                          "com.apple.DFRSystemExtra.AirPlay.xpc/Contents/Resources/AirPlay@2x.pdf");
    } else if (ownerIsOneOf(process, {"apsd"})) {
        owner.name = QStringLiteral("Push Notifications");
        // Keeps what follows the first dash: "abc-Wake" becomes "Wake". A message with no dash is
        // left whole.
        const qsizetype dash = owner.message.indexOf(u'-');
        if (dash >= 0)
            owner.message = owner.message.mid(dash + 1);
        owner.icon = ownerPane("Notifications");
    } else if (ownerIsOneOf(process, {"kernel_task"})) {
        // Only this exact message is reworded. The name stays "kernel_task" because this branch
        // sets none.
        if (fw::eq(owner.message, QStringLiteral("MAGICWAKE")))
            owner.message = QStringLiteral("Wake for Network Access");
        owner.icon = ownerWorkspaceFile("/System/Library/CoreServices/Finder.app");
    } else if (ownerIsOneOf(process, {"bluetoothd"})) {
        owner.name = QStringLiteral("Bluetooth");
        owner.icon = ownerPane("Bluetooth");
    } else if (ownerIsOneOf(process, {"dasd", "UserEventAgent"})) {
        // Name, message, icon and fallback all come from the background-task table.
        cleanBackgroundTask(owner);
    } else if (ownerIsOneOf(process, {"backupd", "backupd-helper"})) {
        owner.name = QStringLiteral("Time Machine");
        owner.icon = ownerPane("TimeMachine");
    } else if (ownerIsOneOf(process, {"timed"})) {
        owner.name = QStringLiteral("Date & Time");
        pairs = {{"com.apple.timed.ntp", "Synchronize system clock"}};
        owner.icon = ownerPane("DateAndTime");
    } else if (ownerIsOneOf(process, {"powerd", "PowerUIAgent"})) {
        owner.name = QStringLiteral("Power Management");
        // The two linger texts come before the general prefix, which would eat them.
        pairs = {{"com.apple.powermanagement.acwakelinger", "Keep awake a little longer (AC)"},
                 {"com.apple.powermanagement.darkwakelinger", "Keep awake while preparing to sleep"},
                 {"com.apple.powermanagement.", ""},
                 {"com.apple.obc", "Optimized Battery Charging"}};
        // The pane name depends on the system version: EnergySaverPref from macOS 12 on,
        // EnergySaver before.
        owner.icon = ownerPane(KIV::operatingSystemIsAtLeastVersion(12, 0, 0) ? "EnergySaverPref" : "EnergySaver");
    } else if (ownerIsOneOf(process, {"studentd"})) {
        owner.name = QStringLiteral("Student Management");
        pairs = {{"studentd:", ""}};
        owner.icon = ownerPane("ClassroomSettings");
    } else if (ownerIsOneOf(process, {"coreaudiod"})) {
        owner.name = QStringLiteral("Audio Playback");
        // As with the power pairs, the USB text goes first:
        // "com.apple.audio.AppleUSBAudioEngine:Speakers" becomes "USB Audio Speakers". The general
        // prefix alone would leave "AppleUSBAudioEngine:Speakers".
        pairs = {{"com.apple.audio.AppleUSBAudioEngine:", "USB Audio "}, {"com.apple.audio.", ""}};
        owner.icon = ownerPane("Sound");
    } else if (ownerIsOneOf(process, {"cloudd"})) {
        owner.name = QStringLiteral("iCloud");
        pairs = {{"NSURLSessionTask ", ""}};
        owner.icon = ownerNamedImage("NSICloudLocation");
    } else if (ownerIsOneOf(process, {"itunescloudd"})) {
        owner.name = QStringLiteral("iTunes Cloud Service");
        owner.icon = ownerNamedImage("NSICloudLocation");
    } else if (ownerIsOneOf(process, {"NotificationCenter"})) {
        // The sleeping-note text must be replaced before the general prefix, which would otherwise
        // strip its start. This branch sets no name, so the owner stays "NotificationCenter".
        pairs = {{"com.apple.notificationcenter.sleeping-note", "Wake Mac to display Notification"},
                 {"com.apple.notificationcenter.", ""}};
        owner.icon = ownerPane("Notifications");
    } else if (ownerIsOneOf(process, {"Music"})) {
        pairs = {{"com.apple.Music.", ""}};
        owner.icon = ownerApplication("com.apple.Music");
    } else if (ownerIsOneOf(process, {"AMPLibraryAgent"})) {
        owner.name = QStringLiteral("Media Player Library Agent");
        owner.icon = ownerNamedImage("NSMediaBrowserIcon");
    } else if (ownerIsOneOf(process, {"softwareupdate_notify_agent", "softwareupdated"})) {
        owner.name = QStringLiteral("Software Update");
        pairs = {{"com.apple.softwareupdate.", ""}, {"com.apple.SoftwareUpdateMacController.", ""}};
        owner.icon = ownerPane("SoftwareUpdate");
    } else if (ownerIsOneOf(process, {"runningboardd"})) {
        owner.name = QStringLiteral("Error Tracking");
        // Messages without this prefix keep their text; only the name and the icon change.
        if (fw::StartsWith(owner.message, QStringLiteral("app<application.")))
            owner.message = runningBoardMessage(owner.message);
        owner.icon = ownerNamedImage("NSBug");
    } else if (ownerIsOneOf(process, {"nsurlsessiond", "mDNSResponder"})) {
        owner.name = QStringLiteral("Network Activity");
        pairs = {{"NSURLSessionTask ", ""}};
        // Tested before the pairs run. Removing "NSURLSessionTask " cannot remove this marker, so
        // the order makes no difference here.
        if (ownerMessageContains(owner.message, "(PowerNap)"))
            owner.name += QStringLiteral(" (PowerNap)");
        owner.icon = ownerPane("Network");
    } else if (ownerIsOneOf(process, {"AddressBookSourceSync"})) {
        owner.name = QStringLiteral("Contacts");
        owner.icon = ownerApplication("com.apple.addressbook");
    } else if (ownerIsOneOf(process, {"WindowServer"})) {
        // Set before decoding, so a message that is not an input device still gets this icon while
        // the name stays "WindowServer".
        owner.icon = ownerClassicIcon("gwin");
        if (const auto device = pmAssertionManagement::decodeInputDevice(owner.message)) {
            owner.name = QStringLiteral("Input Device");
            owner.message = device->text;
            // A decoded device without an icon of its own keeps the icon set above.
            if (device->icon.source != Source::None)
                owner.icon = device->icon;
        }
    } else if (ownerIsOneOf(process, {"PowerChime"})) {
        owner.icon = ownerPane("Sound");
    } else if (ownerIsOneOf(process, {"cupsd"})) {
        owner.name = QStringLiteral("macOS Printer Software");
        // The text "org.cups.cupsd" in the message is replaced by the printer wording from
        // pmAssertionManagement.
        pairs = {{"org.cups.cupsd", pmAssertionManagement::kCUPSDPrinterMessage()}};
        owner.icon = ownerNamedImage("NSToolbarPrintItemImage");
    } else if (ownerIsOneOf(process, {"sharingd"})) {
        owner.name = QStringLiteral("Sharing");
        // Only the exact messages AirDrop and Handoff get an icon; any other sharingd message is
        // left without one.
        if (fw::eq(owner.message, QStringLiteral("AirDrop")))
            owner.icon = ownerCoreTypes("AirDrop");
        else if (fw::eq(owner.message, QStringLiteral("Handoff")))
            owner.icon = ownerImageFile("/System/Library/CoreServices/BluetoothUIServer.app/Contents/Resources/handoff.png");
    } else if (ownerIsOneOf(process, {"smbd"})) {
        owner.name = QStringLiteral("File Sharing");
        owner.icon = ownerPane("SharingPref");
    } else if (ownerIsOneOf(process, {"screensharingd"})) {
        owner.name = QStringLiteral("Screen Sharing");
        owner.icon =
            ownerImageFile("/System/Library/CoreServices/Applications/Screen Sharing.app/Contents/Resources/AppIcon.icns");
    } else if (ownerIsOneOf(process, {"configd"})) {
        // Other configd messages keep the process name and their message, with no icon.
        if (fw::eq(owner.message, QStringLiteral("InternetSharingPreferencePlugin"))) {
            owner.name = QStringLiteral("Sharing System Preference");
            owner.message = pmAssertionManagement::kCaptionReasonSharingInternetAccess();
            owner.icon = ownerPane("SharingPref");
        }
    } else if (ownerIsOneOf(process, {"homed"})) {
        owner.name = QStringLiteral("Home");
        pairs = {{"com.apple.homed.", ""}};
        owner.icon = ownerWorkspaceFile("/System/Applications/Home.app");
    } else if (ownerIsOneOf(process, {"AssetCache"})) {
        owner.name = QStringLiteral("Content Cache");
        pairs = {{"com.apple.AssetCache.", ""}};
        owner.icon = ownerImageFile("/usr/libexec/AssetCacheAgent/AssetCacheAgent.icns");
    } else if (ownerIsOneOf(process, {"corespeechd"})) {
        owner.name = QStringLiteral("Siri");
        pairs = {{"com.apple.corespeech.", ""}};
        owner.icon = ownerImageFile(
            "/System/Library/PrivateFrameworks/AssistantServices.framework/Versions/A/Resources/siri-osx.icns");
    } else if (ownerIsOneOf(process, {"useractivityd"})) {
        // Other useractivityd messages keep the process name and get no icon.
        if (ownerMessageContains(owner.message, "BTLEAdvertisement")) {
            owner.name = QStringLiteral("Bluetooth");
            owner.icon = ownerNamedImage("NSBluetoothTemplate");
        }
    } else if (ownerIsOneOf(process, {"remindd"})) {
        owner.name = QStringLiteral("Reminders");
        owner.icon = ownerWorkspaceFile("/System/Applications/Reminders.app");
    } else if (ownerIsOneOf(process, {"helpd"})) {
        owner.name = QStringLiteral("Help System");
        owner.icon = ownerWorkspaceFile("/System/Library/CoreServices/HelpViewer.app");
    }

    // Each pair works on the message as the pairs before it left it.
    for (const auto& [find, replacement] : pairs)
        owner.message = fw::Replace(owner.message, find, replacement);
    return owner;
}

ns::Ref<ns::Image> iconOf(const Owner& owner)
{
    // The icon request wins whenever iconFor yields an image for it. Only cleanBackgroundTask sets
    // a fallback, so for every other owner the second call receives the default request.
    if (ns::Ref<ns::Image> icon = pmAssertionManagement::iconFor(owner.icon))
        return icon;
    return pmAssertionManagement::iconFor(owner.fallback);
}

}
