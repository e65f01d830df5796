/*
 * Exercises the text side of sleep-assertion tracking. It parses a stored pmset listing into
 * process and kernel assertion records, renames network interfaces to display names, and replaces
 * created-for PIDs with application names. It also fetches the current listing through whatever
 * pmset the shell's command resolver points at. Output of replacePIDWithAppInfo is fed back to
 * assertionsAtScreenOff to check that what is stored parses back to the same PID and name. Several
 * tests set process-wide state (the interface override, the command resolver, environment
 * variables) around one call and clear it straight after, so later tests see the default again.
 */
#include "tracking/assertions/pmAssertionManagement.h"

#include "fw/Shell.h"
#include "platform/MacState.h"
#include "platform/NetworkInterfaces.h"
#include "platform/ToolTable.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// A listing as pmset prints it at sleep, after the tracker's rewritings.
const char* const kStored =
    "Assertion status system-wide:\n"
    "   BackgroundTask                 0\n"
    "   PreventUserIdleSystemSleep     1\n"
    "Listed by owning process:\n"
    "   pid 405(coreaudiod): [0x0000a1b2000189f5] 00:03:11 PreventUserIdleSystemSleep named: "
    "\"com.apple.audio.AppleUSBAudioEngine:0x100000433.context.preventuseridlesleep\"\n"
    "\tCreated for App: 600 Final Cut Pro\n"
    "   pid 158(WindowServer): [0x0000a1b200098c1f] 00:00:05 UserIsActive named: "
    "\"com.apple.iohideventsystem.queue.tickle serviceID:1000006e4 name:AppleMultitouchDevice\"\n"
    "\t\tTimeout will fire in 115 secs Action=TimeoutActionRelease\n"
    "\t\tCreated for PID: 612.\r\n"
    "Kernel Assertions: 0x4=USB\n"
    "   id=500  level=255 0x4=USB mod=1/15/24, 3:12 AM description=com.apple.usb.externaldevice.14200000 "
    "owner=AppleUSB20XHCIPort\n"
    "\tCreated for PID: 999.\n"
    "Idle sleep preventers: IODisplayWrangler\n";

TEST(assertionsAtScreenOff, ReadsTheStoredListingInLineOrder)
{
    // Both values of the dark-wake flag must give the same three records from this listing.
    for (bool forDarkWake : {true, false}) {
        SCOPED_TRACE(forDarkWake);
        const pmAssertionList records = pmAssertionManagement::assertionsAtScreenOff(kStored, forDarkWake);
        // Only the two "pid" lines and the "id=" line make records; the status, header, timeout
        // and idle-preventer lines make none.
        ASSERT_EQ(records.size(), 3u);

        auto audio = std::dynamic_pointer_cast<pmProcessAssertion>(records[0]);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->processName, "coreaudiod");
        // "Created for App:" splits at the first blank after the number: the number becomes
        // createdForPID, and all the rest, spaces included, becomes the application name.
        EXPECT_EQ(audio->createdForPID, "600");
        EXPECT_EQ(audio->createdForApplicationName, "Final Cut Pro");

        auto window = std::dynamic_pointer_cast<pmProcessAssertion>(records[1]);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->pid, "158");
        // The twice-indented "Created for PID: 612." line ending in "\r\n" still attaches, losing
        // its full stop and carriage return, and it sets no application name.
        EXPECT_EQ(window->createdForPID, "612");
        EXPECT_EQ(window->createdForApplicationName, "");

        // The created-for line after a kernel line belongs to nobody.
        auto usb = std::dynamic_pointer_cast<pmKernelAssertion>(records[2]);
        ASSERT_TRUE(usb);
        EXPECT_EQ(usb->kind, "USB");
        // The kernel record's message comes from owner=, not from description=.
        EXPECT_EQ(usb->message, "AppleUSB20XHCIPort");
    }
}

TEST(assertionsAtScreenOff, LineKinds)
{
    struct Case {
        const char* name;
        const char* text;
        const char* kinds;  // one letter per record: p process, k kernel
        const char* createdForPID;
        const char* createdForApp;  // of the last process record
    };
    // In "two created-for lines", the App line sets 600 and a name, then the PID line overwrites
    // only the PID, giving 700 with the name kept. A created-for line before any record is
    // dropped. A line starting "pid" is a process line even if it holds "id=", and "pid" inside an
    // application name starts no record.
    const Case cases[] = {
        {"empty text", "", "", "", ""},
        {"no assertion lines", "Assertion status system-wide:\n   UserIsActive 1\n", "", "", ""},
        {"created-for first", "\tCreated for PID: 12.\npid 1(a): [0x1] 00:00:01 T named: \"n\"\n", "p", "", ""},
        {"two created-for lines: the later stands",
         "pid 1(a): [0x1] 00:00:01 T named: \"n\"\n\tCreated for App: 600 Safari\n\tCreated for PID: 700.\n", "p",
         "700", "Safari"},
        {"pid and id= on one line is a process line", "pid 1(a): [0x1] 00:00:01 T named: \"id=4\"\n", "p", "", ""},
        {"application name with pid in it",
         "pid 1(a): [0x1] 00:00:01 T named: \"n\"\nCreated for App: 600 Rapid pid Tool\n", "p", "600",
         "Rapid pid Tool"},
        {"created-for number without full stop", "pid 1(a): [0x1] 00:00:01 T named: \"n\"\nCreated for PID: 600\n",
         "p", "600", ""},
        // Broken lines are skipped, the lines after them still read, and a created-for
        // line after a skipped one does not land on the record before it.
        {"truncated process line",
         "pid 1(a): [0x1] 00:00:01 T named: \"n\"\n   pid 405(coreau\n\tCreated for PID: 9.\n"
         "   id=500  level=255 0x4=USB description=d owner=o\n",
         "pk", "", ""},
        {"broken kernel line", "   id=50\npid 2(b): [0x2] 00:00:02 T named: \"m\"\n", "p", "", ""},
        {"carriage returns", "pid 1(a): [0x1] 00:00:01 T named: \"n\"\r\tCreated for PID: 33.\r", "p", "33", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const pmAssertionList records = pmAssertionManagement::assertionsAtScreenOff(c.text, false);
        // Letters are appended in list order, so both the number and the order of record kinds are
        // compared.
        QString kinds;
        pmProcessAssertionRef lastProcess;
        for (const pmAssertionRef& record : records) {
            if (auto process = std::dynamic_pointer_cast<pmProcessAssertion>(record)) {
                kinds += u'p';
                lastProcess = process;
            } else if (std::dynamic_pointer_cast<pmKernelAssertion>(record)) {
                kinds += u'k';
            }
        }
        EXPECT_EQ(kinds, c.kinds);
        // Created-for fields are checked only when a process record exists; in "truncated process
        // line" the PID 9 line follows a skipped line and must leave the first record's fields
        // empty.
        if (lastProcess) {
            EXPECT_EQ(lastProcess->createdForPID, c.createdForPID);
            EXPECT_EQ(lastProcess->createdForApplicationName, c.createdForApp);
        }
    }
}

} // namespace

namespace {

// A BSD name is renamed in two places. After "description=" it is renamed only when a blank
// follows. After "active on " it is renamed when it ends at a quote or at the end of the text.
// Every occurrence is renamed, and names missing from the map stay.
TEST(assertionListing, RenamesInterfaces)
{
    // en1 and en10 share a prefix, so "en10" becoming "USB LAN" rather than "Thunderbolt 1" plus
    // "0" shows that a whole name is matched.
    const std::map<QString, QString> names{{"en0", "Wi-Fi"}, {"en1", "Thunderbolt 1"}, {"en10", "USB LAN"}};
    struct Case {
        const char* listing;
        const char* expected;
    };
    const Case cases[] = {
        {"   id=1 level=255 0x4=Net description=en0 owner=x", "   id=1 level=255 0x4=Net description=Wi-Fi owner=x"},
        // The name must be followed by a blank.
        {"description=en0", "description=en0"},
        {"named: \"network active on en0\"", "named: \"network active on Wi-Fi\""},
        {"named: \"active on en10\"", "named: \"active on USB LAN\""},
        {"active on en1 and active on en0", "active on Thunderbolt 1 and active on Wi-Fi"},
        {"description=en1 and description=en1 ", "description=Thunderbolt 1 and description=Thunderbolt 1 "},
        {"description=en2 ", "description=en2 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(pmAssertionManagement::renameInterfaces(c.listing, names), c.expected);
    }
}

TEST(assertionListing, LowLatencyWiFiIsAlwaysNamedSo)
{
    // The override holds an entry with no BSD name and one with no display name; both are left
    // out, and llw0's own display name is replaced.
    platform::setNetworkInterfacesOverride(std::vector<platform::NetworkInterface>{
        {"en0", "Wi-Fi"}, {"llw0", "llw0 interface"}, {"", "Nameless"}, {"utun0", ""}});
    const auto names = pmAssertionManagement::interfaceDisplayNames();
    // Cleared right after the call so no later lookup in this process sees the fake interfaces.
    platform::setNetworkInterfacesOverride(std::nullopt);
    EXPECT_EQ(names, (std::map<QString, QString>{{"en0", "Wi-Fi"}, {"llw0", "Low latency Wi-Fi"}}));

    platform::setNetworkInterfacesOverride(std::vector<platform::NetworkInterface>{});
    // With no interfaces at all, llw0 is still listed under its fixed name.
    EXPECT_EQ(pmAssertionManagement::interfaceDisplayNames(),
              (std::map<QString, QString>{{"llw0", "Low latency Wi-Fi"}}));
    platform::setNetworkInterfacesOverride(std::nullopt);
}

// A "Created for PID: N." line whose N is in the running map becomes "Created for App: N name"
// with its leading tabs dropped. An unknown PID such as 700 keeps its line unchanged, tab
// included. Lone "\r" and "\r\n" both become "\n".
TEST(assertionListing, NamesTheApplicationsAssertionsWereCreatedFor)
{
    const QMap<QString, QString> running{{"600", "Safari"}, {"612", "Final Cut Pro"}};
    struct Case {
        const char* listing;
        const char* expected;
    };
    const Case cases[] = {
        {"pid 1(a): [0x1] 00:00:01 T named: \"n\"\n\t\tCreated for PID: 600.\n",
         "pid 1(a): [0x1] 00:00:01 T named: \"n\"\nCreated for App: 600 Safari\n"},
        {"\tCreated for PID: 612.\r\n", "Created for App: 612 Final Cut Pro\n"},
        {"\tCreated for PID: 700.\n", "\tCreated for PID: 700.\n"},
        {"a\rb\r\nc", "a\nb\nc"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listing);
        EXPECT_EQ(pmAssertionManagement::replacePIDWithAppInfo(c.listing, running), c.expected);
    }

    // What is stored reads back with the application's name.
    const auto records = pmAssertionManagement::assertionsAtScreenOff(
        pmAssertionManagement::replacePIDWithAppInfo(cases[0].listing, running), false);
    // The round trip must yield exactly one record carrying the PID and the name from the map.
    ASSERT_EQ(records.size(), 1u);
    auto process = std::dynamic_pointer_cast<pmProcessAssertion>(records[0]);
    EXPECT_EQ(process->createdForPID, "600");
    EXPECT_EQ(process->createdForApplicationName, "Safari");
}

// A shell script stands in for pmset: it exits with status 2 unless called with "-g assertions",
// and it prints one process line naming llw0.
TEST(assertionListing, CurrentAssertionsComeFromPmset)
{
    QTemporaryDir dir;
    const QString tool = dir.filePath("pmset");
    {
        // The QFile lives only in this block, so the script is written and closed before it is
        // run.
        QFile script(tool);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\n"
                     "[ \"$1 $2\" = \"-g assertions\" ] || exit 2\n"
                     "printf 'Listed by owning process:\\n"
                     "   pid 88(sharingd): [0x1] 00:00:30 PreventUserIdleSystemSleep named: \"active on llw0\"\\n'\n");
    }
    // Without the owner's execute bit the script could not be started.
    QFile::setPermissions(tool, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The resolver hands back the script for "/usr/bin/pmset" and an empty path for any other
    // program.
    fw::Shell::setCommandResolver([tool](const QString& program) {
        return program == "/usr/bin/pmset" ? tool : QString();
    });
    const QString listing = pmAssertionManagement::currentAssertionsCleaned();
    fw::Shell::setCommandResolver({});
    // llw0 comes out as "Low latency Wi-Fi", the same name interfaceDisplayNames gave it above for
    // an empty interface list.
    EXPECT_EQ(listing, "Listed by owning process:\n"
                       "   pid 88(sharingd): [0x1] 00:00:30 PreventUserIdleSystemSleep named: "
                       "\"active on Low latency Wi-Fi\"\n");
}

} // namespace

namespace {

// Without a saved state, the interfaces are those of a default portable Mac. Once a state naming
// only en5 is saved, the lookup returns en5 and llw0 and nothing else, so the saved list replaces
// the defaults rather than adding to them.
TEST(assertionListing, InterfacesComeFromTheSimulatedMacsState)
{
    testsupport::TempHome home;
    const QString root = qEnvironmentVariable("NOCTURO_SIM_ROOT");
    // No state yet: a portable Mac's interfaces, and no state is made by looking.
    auto names = pmAssertionManagement::interfaceDisplayNames();
    EXPECT_EQ(names["en0"], "Wi-Fi");
    EXPECT_EQ(names["bridge0"], "Thunderbolt Bridge");
    EXPECT_FALSE(QFile::exists(root + "/state.json"));

    QString error;
    auto state = platform::MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    // The default profile, dated now, has its networkInterfaces replaced by a one-entry array.
    state.setValue({"networkInterfaces"}, QJsonArray{QJsonObject{{"bsdName", "en5"}, {"displayName", "USB LAN"}}});
    QDir().mkpath(root);
    // error receives the reason when save fails, and it is printed with the failure.
    ASSERT_TRUE(state.save(root, &error)) << error.toStdString();
    names = pmAssertionManagement::interfaceDisplayNames();
    EXPECT_EQ(names, (std::map<QString, QString>{{"en5", "USB LAN"}, {"llw0", "Low latency Wi-Fi"}}));
}

} // namespace

namespace {

// Runs the staged simulator's pmset through platform::resolveCommand. The result is then stored
// and read back as the tracker would: replacePIDWithAppInfo with PID 600 mapped to a name, then
// assertionsAtScreenOff.
TEST(assertionListing, TheSimulatedMacsListingReadsBack)
{
    testsupport::TempHome home;
    // NOCTURO_LIBEXEC_DIR points at the staged libexec folder only for this call and is unset
    // right after it.
    qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
    fw::Shell::setCommandResolver(platform::resolveCommand);
    const QString listing = pmAssertionManagement::currentAssertionsCleaned();
    fw::Shell::setCommandResolver({});
    qunsetenv("NOCTURO_LIBEXEC_DIR");
    ASSERT_TRUE(listing.contains("Listed by owning process:")) << listing.toStdString();

    const QString stored = pmAssertionManagement::replacePIDWithAppInfo(listing, {{"600", "Safari"}});
    const pmAssertionList records = pmAssertionManagement::assertionsAtScreenOff(stored, false);
    // The stored text must give three records, as kStored does: two processes and one kernel
    // assertion, in listing order.
    ASSERT_EQ(records.size(), 3u) << stored.toStdString();
    auto audio = std::dynamic_pointer_cast<pmProcessAssertion>(records[0]);
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->pid, "405");
    EXPECT_EQ(audio->processName, "coreaudiod");
    EXPECT_EQ(audio->assertionType, "PreventUserIdleSystemSleep");
    // The simulated listing's created-for PID 600 matches the map, so after replacement the record
    // carries the map's name.
    EXPECT_EQ(audio->createdForPID, "600");
    EXPECT_EQ(audio->createdForApplicationName, "Safari");
    auto window = std::dynamic_pointer_cast<pmProcessAssertion>(records[1]);
    ASSERT_TRUE(window);
    // The message is expected to be the queue name alone, with none of the named text's later
    // fields.
    EXPECT_EQ(window->message, "com.apple.iohideventsystem.queue.tickle");
    auto usb = std::dynamic_pointer_cast<pmKernelAssertion>(records[2]);
    ASSERT_TRUE(usb);
    EXPECT_EQ(usb->kind, "USB");
    EXPECT_EQ(usb->level, 255);
    EXPECT_EQ(usb->message, "AppleUSB20XHCIPort");
}

} // namespace
