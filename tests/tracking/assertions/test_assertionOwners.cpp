/*
 * Tests the table that pmAssertionManagement::cleanOwner uses to turn a power assertion's owner
 * process and message into a display name, a shortened message and an IconRequest. It also tests
 * decodeInputDevice, which parses the input-event text that WindowServer assertions carry. The
 * OwnerTable fixture fixes the system version at 14.5 and sets
 * KIV::operatingSystemisAtLeastBigSur, because some icons depend on them; TearDown clears both
 * again. Each test is a table of rows checked in a loop, with SCOPED_TRACE naming the failing row.
 */
#include "tracking/assertions/pmAssertionManagement.h"

#include "kit/KIVSystem.h"
#include "platform/SystemInfo.h"

#include <gtest/gtest.h>

namespace pmAssertionManagement {

// Lets googletest print an IconRequest in failure messages as its source number and name. It sits
// in the type's own namespace so that argument-dependent lookup finds it.
void PrintTo(const IconRequest& icon, std::ostream* out)
{
    *out << int(icon.source) << ':' << icon.name.toStdString();
}

}

namespace {

using Source = pmAssertionManagement::IconRequest::Source;
using pmAssertionManagement::IconRequest;

// Shorthands for the icon requests the tables use most; each leaves the third member empty.
IconRequest pane(const char* name) { return {Source::PreferencePane, name, {}}; }
IconRequest app(const char* id) { return {Source::Application, id, {}}; }
IconRequest named(const char* name) { return {Source::NamedImage, name, {}}; }
IconRequest coreTypes(const char* name) { return {Source::CoreTypes, name, {}}; }
IconRequest workspace(const char* path) { return {Source::WorkspaceFile, path, {}}; }

class OwnerTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SystemInfo info;
        info.productVersion = QStringLiteral("14.5");
        platform::setSystemInfoOverride(info);
        // The Big Sur flag is a global, set here to agree with version 14.5 and reset to false in
        // TearDown.
        KIV::operatingSystemisAtLeastBigSur = true;
    }
    void TearDown() override
    {
        platform::setSystemInfoOverride(std::nullopt);
        KIV::operatingSystemisAtLeastBigSur = false;
    }
};

// Each row gives an owner and a message, then the expected name, message and icon. The rows show
// the kinds of rewriting. A known prefix may be dropped (apsd-push-wake becomes push-wake,
// NSURLSessionTask 1A2B becomes 1A2B). A whole message may be replaced by a description
// (magicwake, com.apple.timed.ntp). A prefix may become a label (AppleUSBAudioEngine becomes USB
// Audio). A message that matches nothing is kept as it is.
TEST_F(OwnerTable, KnownOwners)
{
    struct Case {
        const char* owner;
        const char* message;
        const char* name;
        const char* expectedMessage;
        IconRequest icon;
    };
    // runningboardd drops the app<application. wrapper and turns the closing bracket into " - ";
    // without the bracket only the wrapper goes, leaving broken. configd knows only
    // InternetSharingPreferencePlugin, so any other message keeps the owner as its name and gets
    // no icon.
    const Case cases[] = {
        {"mds_stores", "com.apple.metadata.mds.index", "Spotlight", "mds.index",
         workspace("/System/Library/CoreServices/Spotlight.app")},
        {"MDS", "x", "Spotlight", "x", workspace("/System/Library/CoreServices/Spotlight.app")},
        {"AirPlayXPCHelper", "com.apple.airplay.prevent-sleep", "AirPlay", "prevent-sleep",
         {Source::SystemSymbol, "airplayvideo", "AirPlay"}},
        {"apsd", "apsd-push-wake", "Push Notifications", "push-wake", pane("Notifications")},
        {"apsd", "nodash", "Push Notifications", "nodash", pane("Notifications")},
        {"kernel_task", "magicwake", "kernel_task", "Wake for Network access",
         workspace("/System/Library/CoreServices/Finder.app")},
        {"kernel_task", "USB", "kernel_task", "USB", workspace("/System/Library/CoreServices/Finder.app")},
        {"bluetoothd", "x", "Bluetooth", "x", pane("Bluetooth")},
        {"backupd-helper", "x", "Time Machine", "x", pane("TimeMachine")},
        {"timed", "com.apple.timed.ntp", "Date && Time", "Synchronize system clock", pane("DateAndTime")},
        // The longer pair first consumes what the shorter one behind it would match.
        {"powerd", "com.apple.powermanagement.acwakelinger", "Power Management", "Keep awake a little longer (AC)",
         pane("EnergySaverPref")},
        {"PowerUIAgent", "com.apple.powermanagement.darkwakelinger", "Power Management",
         "Keep awake while preparing to sleep", pane("EnergySaverPref")},
        {"powerd", "com.apple.powermanagement.restartcheck", "Power Management", "restartcheck",
         pane("EnergySaverPref")},
        {"powerd", "com.apple.obc.charging", "Power Management", "Optimized Battery Charging.charging",
         pane("EnergySaverPref")},
        {"studentd", "studentd:observe", "Student Management", "observe", pane("ClassroomSettings")},
        {"coreaudiod", "com.apple.audio.AppleUSBAudioEngine:Focusrite:2i2", "Audio Playback", "USB Audio Focusrite:2i2",
         pane("Sound")},
        {"coreaudiod", "com.apple.audio.context12.preventuseridlesleep", "Audio Playback",
         "context12.preventuseridlesleep", pane("Sound")},
        {"cloudd", "NSURLSessionTask 1A2B", "iCloud", "1A2B", named("NSICloudLocation")},
        {"NotificationCenter", "com.apple.notificationcenter.sleeping-note", "NotificationCenter",
         "Wake Mac to display Notification", pane("Notifications")},
        {"NotificationCenter", "com.apple.notificationcenter.other", "NotificationCenter", "other",
         pane("Notifications")},
        {"Music", "com.apple.Music.playback", "Music", "playback", app("com.apple.Music")},
        {"softwareupdated", "com.apple.SoftwareUpdateMacController.scan", "Software Update", "scan",
         pane("SoftwareUpdate")},
        {"runningboardd", "app<application.com.apple.Safari.1234>:1234:Audio: playing", "Error Tracking",
         "com.apple.Safari.1234 - 1234:Audio: playing", named("NSBug")},
        {"runningboardd", "other", "Error Tracking", "other", named("NSBug")},
        {"runningboardd", "app<application.broken", "Error Tracking", "broken", named("NSBug")},
        // "(PowerNap)" stays in the message.
        {"nsurlsessiond", "NSURLSessionTask 42 (powernap)", "Network Activity (PowerNap)", "42 (powernap)",
         pane("Network")},
        {"mDNSResponder", "Bonjour", "Network Activity", "Bonjour", pane("Network")},
        {"AddressBookSourceSync", "sync", "Contacts", "sync", app("com.apple.addressbook")},
        {"PowerChime", "chime", "PowerChime", "chime", pane("Sound")},
        {"cupsd", "org.cups.cupsd", "macOS Printer Software",
         "Printer busy or waiting for interaction, check printer and System Preferences",
         named("NSToolbarPrintItemImage")},
        {"sharingd", "airdrop", "Sharing", "airdrop", coreTypes("AirDrop")},
        {"sharingd", "Handoff", "Sharing", "Handoff",
         {Source::ImageFile, "/System/Library/CoreServices/BluetoothUIServer.app/Contents/Resources/handoff.png", {}}},
        {"sharingd", "Universal Clipboard", "Sharing", "Universal Clipboard", {}},
        {"smbd", "x", "File Sharing", "x", pane("SharingPref")},
        {"screensharingd", "x", "Screen Sharing", "x",
         {Source::ImageFile, "/System/Library/CoreServices/Applications/Screen Sharing.app/Contents/Resources/AppIcon.icns",
          {}}},
        {"configd", "InternetSharingPreferencePlugin", "Sharing System Preference",
         "Sharing Internet Access, configured in the Sharing pane of System Preferences.", pane("SharingPref")},
        {"configd", "other", "configd", "other", {}},
        {"homed", "com.apple.homed.accessory", "Home", "accessory", workspace("/System/Applications/Home.app")},
        {"AssetCache", "com.apple.AssetCache.serve", "Content Cache", "serve",
         {Source::ImageFile, "/usr/libexec/AssetCacheAgent/AssetCacheAgent.icns", {}}},
        {"corespeechd", "com.apple.corespeech.listen", "Siri", "listen",
         {Source::ImageFile,
          "/System/Library/PrivateFrameworks/AssistantServices.framework/Versions/A/Resources/siri-osx.icns", {}}},
    };
    // The trace names both owner and message, since several owners appear on more than one row.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.owner) + " / " + c.message);
        const auto out = pmAssertionManagement::cleanOwner(c.owner, c.message);
        EXPECT_EQ(out.name, c.name);
        EXPECT_EQ(out.message, c.expectedMessage);
        EXPECT_EQ(out.icon, c.icon);
        // Every owner here, including configd with an unmatched message and no icon, must not ask
        // for a search of installed applications.
        EXPECT_FALSE(out.searchInstalledApplications);
    }
}

// dasd and UserEventAgent share one table of background-task messages. Text up to the first
// ":com." is dropped, and each known reverse-domain prefix then sets the name and icon and is
// removed. A message with no such prefix gets the generic Background Task name and the executable
// icon.
TEST_F(OwnerTable, BackgroundTasks)
{
    struct Case {
        const char* message;
        const char* name;
        const char* expectedMessage;
        IconRequest icon;
    };
    const Case cases[] = {
        {"plain text", "Background Task", "plain text", coreTypes("ExecutableBinaryIcon")},
        {"task:com.apple.aned.compile", "Neural Engine", "compile", named("coreML")},
        // Every entry is tried; the later one wins and both prefixes go.
        {"x:com.apple.aned.com.apple.mds.index", "Spotlight", "index",
         workspace("/System/Library/CoreServices/Spotlight.app")},
        {"0:com.apple.mediaanalysisd.scan", "Media checker", "scan", coreTypes("ExecutableBinaryIcon")},
        {"com.apple.CFNetwork-download", "Network Activity", "download", pane("Network")},
        {"com.apple.security.syspolicy", "Security", ".syspolicy", pane("Security")},
        {"a:com.apple.Safari.History", "Safari", "History", app("com.apple.Safari")},
        // Only the first ":com." cuts.
        {"a:b:com.apple.mail.fetch", "Mail", "fetch", app("com.apple.mail")},
    };
    // Running every row for both owners checks that the two are handled identically.
    for (const char* owner : {"dasd", "UserEventAgent"}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(owner) + " / " + c.message);
            const auto out = pmAssertionManagement::cleanOwner(owner, c.message);
            EXPECT_EQ(out.name, c.name);
            EXPECT_EQ(out.message, c.expectedMessage);
            EXPECT_EQ(out.icon, c.icon);
        }
    }
}

// For WindowServer, a message that decodeInputDevice recognises is renamed Input Device and given
// the decoded text. The device's icon is used when it has one; otherwise the window server's
// ClassicIcon request remains, as it does for unrecognised messages.
TEST_F(OwnerTable, InputDevicesThroughTheWindowServer)
{
    struct Case {
        const char* message;
        const char* name;
        const char* expectedMessage;
        IconRequest icon;
    };
    const Case cases[] = {
        {"com.apple.iohideventsystem.queue.tickle serviceID:1 name:AppleMultitouchDevice product:Apple Internal "
         "Keyboard / Trackpad eventType:11",
         "Input Device", "Internal Trackpad", pane("Trackpad")},
        // Recognised, but no device icon: the window icon stays.
        {"com.apple.iohideventsystem.queue.tickle serviceID:1 name:X product:Dock eventType:29", "Input Device", "Dock",
         {Source::ClassicIcon, "gwin", {}}},
        {"some other assertion", "WindowServer", "some other assertion", {Source::ClassicIcon, "gwin", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto out = pmAssertionManagement::cleanOwner("WindowServer", c.message);
        EXPECT_EQ(out.name, c.name);
        EXPECT_EQ(out.message, c.expectedMessage);
        EXPECT_EQ(out.icon, c.icon);
    }
}

// Owner names must match exactly, so a suffix, a trailing space or an empty name counts as
// unknown. For these, the owner and message come back as given, with an empty icon and a request
// to search installed applications.
TEST_F(OwnerTable, UnknownOwnersAskForAnInstalledApplication)
{
    for (const char* owner : {"Safari", "powerd2", "", "configd "}) {
        SCOPED_TRACE(owner);
        const auto out = pmAssertionManagement::cleanOwner(owner, "message");
        EXPECT_TRUE(out.searchInstalledApplications);
        EXPECT_EQ(out.name, owner);
        EXPECT_EQ(out.message, "message");
        EXPECT_EQ(out.icon, IconRequest{});
    }
}

// Across the rows, the AirPlay icon changes from an image file to a system symbol at 11.0, where
// the Big Sur flag turns on. The power pane name gains Pref only from 12.0, so 11.7.10 still uses
// EnergySaver.
TEST_F(OwnerTable, IconsFollowTheSystemVersion)
{
    struct Case {
        const char* version;
        bool bigSur;  // the flag the kit computed at launch
        IconRequest airPlay;
        IconRequest power;
    };
    const IconRequest airPlayFile{
        Source::ImageFile,
        "/System/Library/CoreServices/ControlStrip.app/Contents/XPCServices/com.apple.DFRSystemExtra.AirPlay.xpc/"
        "Contents/Resources/AirPlay@2x.pdf",
        {}};
    const IconRequest airPlaySymbol{Source::SystemSymbol, "airplayvideo", "AirPlay"};
    const Case cases[] = {
        {"10.15.7", false, airPlayFile, pane("EnergySaver")},
        {"11.0", true, airPlaySymbol, pane("EnergySaver")},
        {"11.7.10", true, airPlaySymbol, pane("EnergySaver")},
        {"12.0", true, airPlaySymbol, pane("EnergySaverPref")},
        {"14.5", true, airPlaySymbol, pane("EnergySaverPref")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        platform::SystemInfo info;
        info.productVersion = c.version;
        platform::setSystemInfoOverride(info);
        // The flag is set together with the version, as the kit would have computed it at launch,
        // so no row pairs a version with a contradicting flag.
        KIV::operatingSystemisAtLeastBigSur = c.bigSur;
        EXPECT_EQ(pmAssertionManagement::cleanOwner("AirPlayXPCHelper", "").icon, c.airPlay);
        EXPECT_EQ(pmAssertionManagement::cleanOwner("powerd", "").icon, c.power);
    }
}

// decodeInputDevice returns nothing for text without the queue.tickle marker. Otherwise the name
// field picks a known device, falling back to service when name is empty. A given product becomes
// the text, and a missing, empty or NULL product gives an Unknown label chosen by the event type.
TEST(InputDevice, Decoding)
{
    struct Case {
        const char* text;
        bool recognised;
        const char* expectedText;
        const char* eventType;
        IconRequest icon;
    };
    // The same internal device reads as Keyboard for event type 3 and Trackpad for 11. A (null)
    // product on the mouse gives Mouse. Power-button rows report event type 25 whatever the text
    // said. A text with no product field keeps its text, but its event type is still read.
    const Case cases[] = {
        {"UserIsActive", false, "UserIsActive", "", {}},
        // The marker alone: recognised, nothing changed.
        {"com.apple.iohideventsystem.queue.tickle", true, "com.apple.iohideventsystem.queue.tickle", "", {}},
        {"com.apple.iohideventsystem.queue.tickle serviceID:1 name:AppleMultitouchDevice product:Apple Internal "
         "Keyboard / Trackpad eventType:3",
         true, "Internal Keyboard", "3", pane("Keyboard")},
        {"com.apple.iohideventsystem.queue.tickle serviceID:1 name:AppleMultitouchDevice product:Apple Internal "
         "Keyboard / Trackpad eventType:11",
         true, "Internal Trackpad", "11", pane("Trackpad")},
        {"com.apple.iohideventsystem.queue.tickle serviceID:2 name:BNBMouseDevice product:(null) eventType:17", true,
         "Mouse", "17", pane("Mouse")},
        {"com.apple.iohideventsystem.queue.tickle serviceID:2 name:BNBMouseDevice product:Magic Mouse eventType:17",
         true, "Magic Mouse", "17", pane("Mouse")},
        {"com.apple.iohideventsystem.queue.tickle serviceID:3 name:AppleACPIButton product:Whatever eventType:3", true,
         "Power Button", "25", named("powerButtonIcon16")},
        // "service:" names the device when "name:" is empty.
        {"com.apple.iohideventsystem.queue.tickle name: service:AppleM68Buttons product:NULL eventType:1", true,
         "Power Button", "25", named("powerButtonIcon16")},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev product:Dock eventType:29", true, "Dock", "29",
         {}},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev product:NULL eventType:29", true,
         "Unknown: Event Released", "29", {}},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev product: eventType:1", true,
         "Unknown: Vendor Defined", "1", {}},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev product:Pen eventType:25", true, "Pen", "25", {}},
        {"com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev eventType:42", true,
         "com.apple.iohideventsystem.queue.tickle serviceID:4 name:Dev eventType:42", "42", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto device = pmAssertionManagement::decodeInputDevice(c.text);
        // An ASSERT inside the loop stops the whole test at the first row whose recognition
        // differs, so the rows after it go unchecked.
        ASSERT_EQ(device.has_value(), c.recognised);
        if (!device)
            continue;
        EXPECT_EQ(device->text, c.expectedText);
        EXPECT_EQ(device->eventType, c.eventType);
        EXPECT_EQ(device->icon, c.icon);
    }
    // A text that names no event type hands back the caller's.
    const auto kept = pmAssertionManagement::decodeInputDevice("com.apple.iohideventsystem.queue.tickle", "17");
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->eventType, "17");
    EXPECT_EQ(kept->text, "Mouse");
}

} // namespace
