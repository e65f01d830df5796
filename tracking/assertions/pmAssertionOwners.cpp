// The table of known assertion owners: friendly names, shortened messages and icons for
// the processes and kernel parts that hold power assertions.
#include "tracking/assertions/pmAssertionManagement.h"

#include "fw/Text.h"
#include "kit/KIVLocalizedText.h"
#include "kit/KIVSystem.h"
#include "tracking/recordedsettings/settingsText.h"

#include <initializer_list>
#include <utility>
#include <vector>

namespace pmAssertionManagement {

namespace {

using Source = IconRequest::Source;

using Pairs = std::vector<std::pair<QString, QString>>;

// Shorthands for the owner table below; each leaves the request's description empty.
IconRequest pane(const char* name) { return {Source::PreferencePane, QString::fromLatin1(name), {}}; }
IconRequest application(const char* bundleID) { return {Source::Application, QString::fromLatin1(bundleID), {}}; }
IconRequest coreTypes(const char* name) { return {Source::CoreTypes, QString::fromLatin1(name), {}}; }
IconRequest named(const char* name) { return {Source::NamedImage, QString::fromLatin1(name), {}}; }
IconRequest file(const char* path) { return {Source::ImageFile, QString::fromLatin1(path), {}}; }
IconRequest workspace(const char* path) { return {Source::WorkspaceFile, QString::fromLatin1(path), {}}; }

// Text after the first `separator` (exact search); the whole text when it has none.
QString cutAfter(const QString& text, const QString& separator)
{
    // Example: cutAfter("abc-def-g", "-") gives "def-g"; only the first separator counts.
    const qsizetype at = text.indexOf(separator, 0, Qt::CaseSensitive);
    return at < 0 ? text : text.mid(at + separator.size());
}

// True when `name` equals any key under fw::eq; an empty key list gives false.
bool isOneOf(const QString& name, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (fw::eq(name, QString::fromLatin1(key)))
            return true;
    }
    return false;
}

bool contains(const QString& text, const QString& key)
{
    // The key counts as found only when fw::InStr returns a position above zero; the key may stand
    // anywhere in the text, not just at its start.
    return fw::InStr(text, key) > 0;
}

// One row of the background-task table: the text searched for in the message, the friendly name it
// gives and the icon it sets.
struct BackgroundTask {
    const char* prefix;
    const char* caption;
    IconRequest icon;  // Source::None leaves the icon alone
};

// Background tasks of the activity scheduler, by the prefix of their identifier. Every
// entry is tried; a later match overwrites the name and icon of an earlier one.
const std::vector<BackgroundTask>& backgroundTasks()
{
    // Built once, on first use. Each match removes its text from the message, so later rows are
    // tested against the shortened message. "com.apple.security" has no closing dot and so also
    // matches longer identifiers that contain it.
    static const std::vector<BackgroundTask> table = {
        {"com.apple.aned.", "Neural Engine", named("coreML")},
        {"com.apple.mail.", "Mail", application("com.apple.mail")},
        {"com.apple.Safari.", "Safari", application("com.apple.Safari")},
        {"com.apple.proactive.", "Proactive Intelligence", named("coreML")},
        {"com.apple.CFNetwork-", "Network Activity", pane("Network")},
        {"com.apple.suggestd.", "Suggestions", named("coreML")},
        {"com.apple.suggestions.", "Suggestions", named("coreML")},
        {"com.apple.photoanalysisd.", "Photos", application("com.apple.photos")},
        {"com.apple.photolibraryd.", "Photos", application("com.apple.photos")},
        {"com.apple.mediaanalysisd.", "Media checker", {}},
        {"com.apple.coreduetd.", "Task scheduler", {}},
        {"com.apple.SoftwareUpdate.", "Software Update", pane("SoftwareUpdate")},
        {"com.apple.apsd.", "Push Notifications", pane("Notifications")},
        {"com.apple.messages.", "Messages", application("com.apple.messages")},
        {"com.apple.security", "Security", pane("Security")},
        {"com.apple.CacheDelete.", "Empty Caches", named("NSImageNameTrashFull")},
        {"com.apple.EscrowSecurityAlert.", "Security Alert Activity", pane("Security")},
        {"com.apple.backupd-", "Time Machine", pane("TimeMachine")},
        {"com.apple.XProtect.", "Malware checking (XProtect)", pane("Security")},
        {"com.apple.signpost.", "Performance reporter", {}},
        {"com.apple.mds.", "Spotlight", workspace("/System/Library/CoreServices/Spotlight.app")},
        {"com.apple.AddressBook.", "Contacts", application("com.apple.AddressBook")},
    };
    return table;
}

void backgroundTask(CleanedOwner& out)
{
    // This default name stays when no row matches.
    out.name = QStringLiteral("Background Task");
    // Keep the identifier from its "com." on.
    const qsizetype colon = out.message.indexOf(u":com.", 0, Qt::CaseSensitive);
    // Example: "task:com.apple.mail.fetch" becomes "com.apple.mail.fetch" before the table is
    // searched; a message without ":com." stays whole.
    if (colon >= 0)
        out.message = out.message.mid(colon + 1);
    for (const BackgroundTask& task : backgroundTasks()) {
        const QString prefix = QString::fromLatin1(task.prefix);
        if (!contains(out.message, prefix))
            continue;
        out.name = QString::fromLatin1(task.caption);
        out.message = fw::Replace(out.message, prefix, QString());
        if (task.icon.source != Source::None)
            out.icon = task.icon;
    }
    // cleanOwner hands in a None request, so messages no row matches, and rows without an icon,
    // end with the generic executable icon.
    if (out.icon.source == Source::None)
        out.icon = coreTypes("ExecutableBinaryIcon");
}

// "app<application.<app>>:<reason>" becomes "<app> - <reason>".
QString applicationRecord(const QString& message)
{
    static const QString lead = QStringLiteral("app<application.");
    // Messages without the lead pass through unchanged; one with the lead but no '>' loses only
    // the lead.
    if (!fw::StartsWith(message, lead))
        return message;
    const QString rest = message.mid(lead.size());
    const qsizetype close = rest.indexOf(u'>');
    if (close < 0)
        return rest;
    // Example: "app<application.Editor>:busy" gives "Editor - busy"; after the '>' only the part
    // past the first ':' is kept.
    return rest.left(close) + QStringLiteral(" - ") + cutAfter(rest.mid(close + 1), QStringLiteral(":"));
}

} // namespace

CleanedOwner cleanOwner(const QString& ownerName, const QString& message)
{
    // Name and message start as given and the icon as None; each branch overwrites what it knows,
    // and the pairs it sets are applied at the end.
    CleanedOwner out{ownerName, message, {}, false};
    Pairs pairs;
    const QString& owner = ownerName;

    // Owners are tested in this order, and only the first matching branch runs.
    if (isOneOf(owner, {"mds_stores", "mdsync", "mds"})) {
        out.name = QStringLiteral("Spotlight");
        out.icon = workspace("/System/Library/CoreServices/Spotlight.app");
        pairs = {{"com.apple.metadata.", ""}};
    } else if (isOneOf(owner, {"AirPlayXPCHelper"})) {
        out.name = QStringLiteral("AirPlay");
        // Big Sur and later use the AirPlay system symbol with its caption; earlier systems use
        // the AirPlay picture file.
        out.icon = KIV::operatingSystemisAtLeastBigSur
                       ? IconRequest{Source::SystemSymbol, QStringLiteral("airplayvideo"), QStringLiteral("AirPlay")}
                       : file("/System/Library/CoreServices/ControlStrip.app/Contents/XPCServices/"
                              "com.apple.DFRSystemExtra.AirPlay.xpc/Contents/Resources/AirPlay@2x.pdf");
        pairs = {{"com.apple.airplay.", ""}};
    } else if (isOneOf(owner, {"apsd"})) {
        out.name = QStringLiteral("Push Notifications");
        // Keeps the message after its first '-', or all of it when there is none.
        out.message = cutAfter(out.message, QStringLiteral("-"));
        out.icon = pane("Notifications");
    } else if (isOneOf(owner, {"kernel_task"})) {
        // Only this exact message is reworded; the kernel keeps its own owner name.
        if (fw::eq(out.message, QStringLiteral("MAGICWAKE")))
            out.message = settingsText::WakeOnLAN();
        out.icon = workspace("/System/Library/CoreServices/Finder.app");
    } else if (isOneOf(owner, {"bluetoothd"})) {
        out.name = QStringLiteral("Bluetooth");
        out.icon = pane("Bluetooth");
    } else if (isOneOf(owner, {"dasd", "UserEventAgent"})) {
        // backgroundTask sets the name, message and icon itself, and no pairs follow.
        backgroundTask(out);
    } else if (isOneOf(owner, {"backupd", "backupd-helper"})) {
        out.name = QStringLiteral("Time Machine");
        out.icon = pane("TimeMachine");
    } else if (isOneOf(owner, {"timed"})) {
        out.name = QStringLiteral("Date && Time");
        out.icon = pane("DateAndTime");
        pairs = {{"com.apple.timed.ntp", "Synchronize system clock"}};
    } else if (isOneOf(owner, {"powerd", "PowerUIAgent"})) {
        out.name = QStringLiteral("Power Management");
        // Systems from 12.0 on use the "EnergySaverPref" pane name, earlier ones "EnergySaver".
        out.icon = pane(KIV::operatingSystemIsAtLeastVersion(12, 0, 0) ? "EnergySaverPref" : "EnergySaver");
        // The two linger identifiers come before the general prefix. Listed after it,
        // "com.apple.powermanagement.acwakelinger" would already have become "acwakelinger" and
        // never receive its caption.
        pairs = {{"com.apple.powermanagement.acwakelinger", "Keep awake a little longer (AC)"},
                 {"com.apple.powermanagement.darkwakelinger", "Keep awake while preparing to sleep"},
                 {"com.apple.powermanagement.", ""},
                 {"com.apple.obc", "Optimized Battery Charging"}};
    } else if (isOneOf(owner, {"studentd"})) {
        out.name = QStringLiteral("Student Management");
        out.icon = pane("ClassroomSettings");
        pairs = {{"studentd:", ""}};
    } else if (isOneOf(owner, {"coreaudiod"})) {
        out.name = QStringLiteral("Audio Playback");
        out.icon = pane("Sound");
        // Example: "com.apple.audio.AppleUSBAudioEngine:Headset" becomes "USB Audio Headset";
        // other audio identifiers only lose "com.apple.audio.".
        pairs = {{"com.apple.audio.AppleUSBAudioEngine:", "USB Audio "}, {"com.apple.audio.", ""}};
    } else if (isOneOf(owner, {"cloudd"})) {
        out.name = QStringLiteral("iCloud");
        out.icon = named("NSICloudLocation");
        pairs = {{"NSURLSessionTask ", ""}};
    } else if (isOneOf(owner, {"NotificationCenter"})) {
        out.icon = pane("Notifications");
        // The sleeping-note identifier is listed before the general prefix for the same reason as
        // the power-management pairs.
        pairs = {{"com.apple.notificationcenter.sleeping-note", "Wake Mac to display Notification"},
                 {"com.apple.notificationcenter.", ""}};
    } else if (isOneOf(owner, {"Music"})) {
        out.icon = application("com.apple.Music");
        pairs = {{"com.apple.Music.", ""}};
    } else if (isOneOf(owner, {"softwareupdate_notify_agent", "softwareupdated"})) {
        out.name = QStringLiteral("Software Update");
        out.icon = pane("SoftwareUpdate");
        pairs = {{"com.apple.softwareupdate.", ""}, {"com.apple.SoftwareUpdateMacController.", ""}};
    } else if (isOneOf(owner, {"runningboardd"})) {
        out.name = QStringLiteral("Error Tracking");
        // applicationRecord alone rewrites these messages; no pairs are set.
        out.message = applicationRecord(out.message);
        out.icon = named("NSBug");
    } else if (isOneOf(owner, {"nsurlsessiond", "mDNSResponder"})) {
        out.name = QStringLiteral("Network Activity");
        // The suffix depends on the message, while the message itself is left to the pairs.
        if (contains(out.message, QStringLiteral("(PowerNap)")))
            out.name += QStringLiteral(" (PowerNap)");
        out.icon = pane("Network");
        pairs = {{"NSURLSessionTask ", ""}};
    } else if (isOneOf(owner, {"AddressBookSourceSync"})) {
        out.name = QStringLiteral("Contacts");
        out.icon = application("com.apple.addressbook");
    } else if (isOneOf(owner, {"WindowServer"})) {
        // WindowServer keeps the classic window icon unless its message decodes as an input
        // device. Then the device name replaces the message, and the device's picture replaces the
        // icon only when the decoder chose one.
        out.icon = {Source::ClassicIcon, QStringLiteral("gwin"), {}};
        if (const auto device = decodeInputDevice(out.message)) {
            out.name = QStringLiteral("Input Device");
            out.message = device->text;
            if (device->icon.source != Source::None)
                out.icon = device->icon;
        }
    } else if (isOneOf(owner, {"PowerChime"})) {
        out.icon = pane("Sound");
    } else if (isOneOf(owner, {"cupsd"})) {
        out.name = QStringLiteral("macOS Printer Software");
        out.icon = named("NSToolbarPrintItemImage");
        // The cupsd identifier gives way to the explanation, fetched without a language.
        pairs = {{"org.cups.cupsd", kCUPSDPrinterMessage()}};
    } else if (isOneOf(owner, {"sharingd"})) {
        out.name = QStringLiteral("Sharing");
        // Only AirDrop and Handoff get an icon; other sharing messages keep a None request, and no
        // installed-application search follows.
        if (fw::eq(out.message, QStringLiteral("AirDrop")))
            out.icon = coreTypes("AirDrop");
        else if (fw::eq(out.message, QStringLiteral("Handoff")))
            out.icon = file("/System/Library/CoreServices/BluetoothUIServer.app/Contents/Resources/handoff.png");
    } else if (isOneOf(owner, {"smbd"})) {
        out.name = QStringLiteral("File Sharing");
        out.icon = pane("SharingPref");
    } else if (isOneOf(owner, {"screensharingd"})) {
        out.name = QStringLiteral("Screen Sharing");
        out.icon = file("/System/Library/CoreServices/Applications/Screen Sharing.app/Contents/Resources/AppIcon.icns");
    } else if (isOneOf(owner, {"configd"})) {
        // Other configd messages keep their name and message and get no icon.
        if (fw::eq(out.message, QStringLiteral("InternetSharingPreferencePlugin"))) {
            out.name = QStringLiteral("Sharing System Preference");
            out.message = kCaptionReasonSharingInternetAccess();
            out.icon = pane("SharingPref");
        }
    } else if (isOneOf(owner, {"homed"})) {
        out.name = QStringLiteral("Home");
        out.icon = workspace("/System/Applications/Home.app");
        pairs = {{"com.apple.homed.", ""}};
    } else if (isOneOf(owner, {"AssetCache"})) {
        out.name = QStringLiteral("Content Cache");
        out.icon = file("/usr/libexec/AssetCacheAgent/AssetCacheAgent.icns");
        pairs = {{"com.apple.AssetCache.", ""}};
    } else if (isOneOf(owner, {"corespeechd"})) {
        out.name = QStringLiteral("Siri");
        out.icon = file("/System/Library/PrivateFrameworks/AssistantServices.framework/Versions/A/Resources/"
                        "siri-osx.icns");
        pairs = {{"com.apple.corespeech.", ""}};
    } else {
        // Unknown owners keep their name and message and get no pairs; cleanedUpNameMessage then
        // looks for an installed application of that name.
        out.searchInstalledApplications = true;
    }

    // Each pair sees the message as the pairs before it left it, so a longer search text
    // listed first consumes what a shorter one behind it would have matched.
    for (const auto& [find, replacement] : pairs)
        out.message = fw::Replace(out.message, find, replacement);
    return out;
}

// The key and the English text go to KIV::localizedText together with `language`.
QString kCUPSDPrinterMessage(const QString& language)
{
    return KIV::localizedText("pmAssertionManagement.kCUPSDPrinterMessage",
                              "Printer busy or waiting for interaction, check printer and System Preferences", language);
}

// Built as the printer message is: key, English text and `language`.
QString kCaptionReasonSharingInternetAccess(const QString& language)
{
    return KIV::localizedText("pmAssertionManagement.kCaptionReasonSharingInternetAccess",
                              "Sharing Internet Access, configured in the Sharing pane of System Preferences.",
                              language);
}

}
