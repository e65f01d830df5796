// The sleep check's table of assertion owners: names, messages and icon sources.
#include "sleepcheck/sleepCheckOwnerNames.h"

#include "kit/KIVSystem.h"
#include "platform/FakeMac.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace {

using sleepCheckOwnerNames::IconRequest;
using Source = IconRequest::Source;

// Shorthands for the icon requests the rows below expect: a preference pane or a named image by
// its name, with the third member left empty as in every request in this file.
IconRequest pane(const char* name) { return {Source::PreferencePane, name, {}}; }
IconRequest named(const char* name) { return {Source::NamedImage, name, {}}; }
// The fallback that every background-task row expects in addition to its own icon.
const IconRequest kExecutable{Source::CoreTypes, "ExecutableBinaryIcon", {}};
// A default-built request, for rows where the owner is expected to get no icon at all.
const IconRequest kNone{};

// One row of the table: the process and assertion message handed to clean, the name and cleaned
// message expected back, and the icon and fallback requests expected. The fallback defaults to
// empty, so only rows that expect one spell it out.
struct OwnerCase {
    const char* process;
    const char* message;
    const char* name;
    const char* cleaned;
    IconRequest icon;
    IconRequest fallback = {};
};

class OwnerNames : public ::testing::Test {
protected:
    // The flag is set for every test and cleared afterwards, so the expectations below are those
    // for Big Sur and later.
    void SetUp() override { KIV::operatingSystemisAtLeastBigSur = true; }
    void TearDown() override { KIV::operatingSystemisAtLeastBigSur = false; }

    // A Mac on macOS 14.
    testsupport::TempHome home;
    // Members are built before SetUp and destroyed after TearDown, so each test gets its own home
    // folder and in-memory Mac.
    platform::FakeMac mac;

    // Runs every row through clean, decoding the byte strings as UTF-8, and compares all four
    // results. EXPECT rather than ASSERT lets the loop go on after a failed row, and the trace
    // names the row that failed.
    static void check(const std::vector<OwnerCase>& cases)
    {
        for (const OwnerCase& c : cases) {
            SCOPED_TRACE(std::string(c.process) + " / " + c.message);
            const auto owner = sleepCheckOwnerNames::clean(QString::fromUtf8(c.process), QString::fromUtf8(c.message));
            EXPECT_EQ(owner.name, QString::fromUtf8(c.name));
            EXPECT_EQ(owner.message, QString::fromUtf8(c.cleaned));
            // Icons are compared as requests, so this checks which picture is asked for, not its
            // pixels.
            EXPECT_EQ(owner.icon, c.icon);
            EXPECT_EQ(owner.fallback, c.fallback);
        }
    }
};

TEST_F(OwnerNames, SimpleRowsAndTheirPairs)
{
    const IconRequest spotlight{Source::WorkspaceFile, "/System/Library/CoreServices/Spotlight.app", {}};
    const IconRequest finder{Source::WorkspaceFile, "/System/Library/CoreServices/Finder.app", {}};
    // Worked cases: process names and prefixes match regardless of letter case (MDS_STORES,
    // POWERD, COM.APPLE.METADATA). Only the leading prefix is cut, so
    // "com.apple.metadata.x.com.apple.metadata.y" keeps "x.com.apple.metadata.y". For apsd,
    // everything up to the first dash goes: "com.apple.apsd-1234-abc" gives "1234-abc", "ends-"
    // gives an empty message, and "no dash" is kept. "magicwake" is replaced only in exactly that
    // form. The last row shows that a known prefix is left alone when the owner is unknown.
    check({
        {"MDS_STORES", "com.apple.metadata.mds.index", "Spotlight", "mds.index", spotlight},
        {"mds", "COM.APPLE.METADATA.mds.index", "Spotlight", "mds.index", spotlight},
        {"mdsync", "com.apple.metadata.x.com.apple.metadata.y", "Spotlight", "x.com.apple.metadata.y", spotlight},
        {"apsd", "com.apple.apsd-1234-abc", "Push Notifications", "1234-abc", pane("Notifications")},
        {"apsd", "no dash", "Push Notifications", "no dash", pane("Notifications")},
        {"apsd", "ends-", "Push Notifications", "", pane("Notifications")},
        {"kernel_task", "magicwake", "kernel_task", "Wake for Network Access", finder},
        {"kernel_task", "MAGICWAKE now", "kernel_task", "MAGICWAKE now", finder},
        {"backupd-helper", "x", "Time Machine", "x", pane("TimeMachine")},
        {"timed", "com.apple.timed.ntp.sync", "Date & Time", "Synchronize system clock.sync", pane("DateAndTime")},
        {"POWERD", "com.apple.powermanagement.acwakelinger", "Power Management", "Keep awake a little longer (AC)",
         pane("EnergySaverPref")},
        {"PowerUIAgent", "com.apple.powermanagement.restartservice", "Power Management", "restartservice",
         pane("EnergySaverPref")},
        {"coreaudiod", "com.apple.audio.AppleUSBAudioEngine:Speaker", "Audio Playback", "USB Audio Speaker",
         pane("Sound")},
        {"cloudd", "NSURLSessionTask NSURLSessionTask x", "iCloud", "NSURLSessionTask x", named("NSICloudLocation")},
        {"mDNSResponder", "NSURLSessionTask (powernap) fetch", "Network Activity (PowerNap)", "(powernap) fetch",
         pane("Network")},
        {"sharingd", "airdrop", "Sharing", "airdrop", {Source::CoreTypes, "AirDrop", {}}},
        {"sharingd", "Handoffs", "Sharing", "Handoffs", kNone},
        {"configd", "something", "configd", "something", kNone},
        {"useractivityd", "no advert", "useractivityd", "no advert", kNone},
        {"WindowServer", "UserIsActive", "WindowServer", "UserIsActive", {Source::ClassicIcon, "gwin", {}}},
        {"NotificationCenter", "com.apple.notificationcenter.sleeping-note", "NotificationCenter",
         "Wake Mac to display Notification", pane("Notifications")},
        {"Music", "com.apple.Music.play", "Music", "play", {Source::Application, "com.apple.Music", {}}},
        {"PowerChime", "com.apple.x", "PowerChime", "com.apple.x", pane("Sound")},
        {"Unknown Tool", "com.apple.metadata.x", "Unknown Tool", "com.apple.metadata.x", kNone},
    });
}

// The expected form is "app<application.ID>:REST", rewritten as "ID - REST". The split is at the
// first colon after '>', so "…(501)>:812:Playing audio" keeps "812:Playing audio". A missing '>'
// leaves ID empty ("no close:tail" gives " - tail"). A missing colon keeps the whole rest. The
// pattern is matched only at the start of the message ("later app<…" is unchanged), in any letter
// case.
TEST_F(OwnerNames, RunningBoardMessages)
{
    check({
        {"runningboardd", "app<application.com.apple.Safari.4711(501)>:812:Playing audio", "Error Tracking",
         "com.apple.Safari.4711(501) - 812:Playing audio", named("NSBug")},
        {"runningboardd", "app<application.", "Error Tracking", " - ", named("NSBug")},
        {"runningboardd", "app<application.no close:tail", "Error Tracking", " - tail", named("NSBug")},
        {"runningboardd", "app<application.nothing", "Error Tracking", " - nothing", named("NSBug")},
        {"runningboardd", "app<application.x>no colon", "Error Tracking", "x - no colon", named("NSBug")},
        {"runningboardd", "APP<APPLICATION.x>:y", "Error Tracking", "x - y", named("NSBug")},
        {"runningboardd", "later app<application.x>:y", "Error Tracking", "later app<application.x>:y", named("NSBug")},
    });
}

TEST_F(OwnerNames, BackgroundTasksTakeTheLastMatch)
{
    // With two known prefixes in "x:com.apple.aned.com.apple.mail.y", the name and message come
    // from the later mail match, yet the icon is the coreML one. For dasd, text before the match
    // goes ("1234:" is dropped), while UserEventAgent keeps "task:". The matched prefix ends
    // before the dot in ".syspolicy". An unknown task becomes "Background Task", losing only its
    // "9:".
    check({
        {"dasd", "1234:com.apple.mail.fetch", "Mail", "fetch", kNone, kExecutable},
        {"dasd", "x:com.apple.aned.com.apple.mail.y", "Mail", "y", named("coreML"), kExecutable},
        {"UserEventAgent", "task:COM.apple.mail.sync", "Mail", "task:sync", kNone, kExecutable},
        {"dasd", "com.apple.security.syspolicy", "Security", ".syspolicy", pane("Security"), kExecutable},
        {"dasd", "9:com.example.task", "Background Task", "com.example.task", kNone, kExecutable},
    });
}

// cleanedUpNameMessage rewrites all three arguments in place.
TEST_F(OwnerNames, TheSharedMethodEmptiesTheIconFirst)
{
    // An unknown owner gets nothing back, whatever icon the caller passed in.
    QString name = QStringLiteral("Unknown Tool");
    QString message = QStringLiteral("m");
    // A real, non-null image, so the test can see the method clear it for an owner with no icon.
    ns::Ref<ns::Image> icon = ns::make<ns::Image>(QImage(4, 4, QImage::Format_ARGB32));
    sleepCheckWindow13::cleanedUpNameMessage(name, message, icon);
    EXPECT_EQ(name, "Unknown Tool");
    EXPECT_EQ(message, "m");
    EXPECT_FALSE(icon);

    // A background task without a picture of its own shows the executable's.
    name = QStringLiteral("dasd");
    message = QStringLiteral("1:com.apple.mail.fetch");
    // The icon is null from the previous call, so any picture here comes from this call alone.
    sleepCheckWindow13::cleanedUpNameMessage(name, message, icon);
    EXPECT_EQ(name, "Mail");
    ASSERT_TRUE(icon);
    // Equal cache keys mean both share the image data that iconFor returns for the executable
    // request.
    EXPECT_EQ(icon->image().cacheKey(),
              pmAssertionManagement::iconFor({Source::CoreTypes, "ExecutableBinaryIcon", {}})->image().cacheKey());
}

} // namespace
