/*
 * Checks how pmAssertionManagement::assertionsAtScreenOff turns a stored pmset assertion listing
 * into a list of process and kernel assertion records. The first test reads one full listing with
 * the dark-wake flag both on and off and expects the same three records in line order. The second
 * runs a table of short texts and compares the sequence of record kinds and the created-for fields
 * of the last process record. A created-for line attaches to the record read just before it, so
 * the cases depend on the order of lines in each text.
 */
#include "tracking/pmAssertionManagement.h"

#include <gtest/gtest.h>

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
    // Both flag values must give the same result for this listing, so a difference in the
    // dark-wake path fails with the flag's value in the trace.
    for (bool forDarkWake : {true, false}) {
        SCOPED_TRACE(forDarkWake);
        const pmAssertionList records = pmAssertionManagement::assertionsAtScreenOff(kStored, forDarkWake);
        // The coreaudiod and WindowServer process lines and the id=500 kernel line give the three
        // records; the status lines, the Kernel Assertions header and the Idle sleep preventers
        // line give none.
        ASSERT_EQ(records.size(), 3u);

        auto audio = std::dynamic_pointer_cast<pmProcessAssertion>(records[0]);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->processName, "coreaudiod");
        // The Created for App line supplies both the number and the name that follows it, 600 and
        // Final Cut Pro.
        EXPECT_EQ(audio->createdForPID, "600");
        EXPECT_EQ(audio->createdForApplicationName, "Final Cut Pro");

        auto window = std::dynamic_pointer_cast<pmProcessAssertion>(records[1]);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->pid, "158");
        // The WindowServer record is followed by a timeout line and then a PID line that ends in a
        // full stop and \r\n; both are expected to be dropped, leaving 612.
        EXPECT_EQ(window->createdForPID, "612");
        // A Created for PID line sets no application name.
        EXPECT_EQ(window->createdForApplicationName, "");

        // The created-for line after a kernel line belongs to nobody.
        auto usb = std::dynamic_pointer_cast<pmKernelAssertion>(records[2]);
        ASSERT_TRUE(usb);
        EXPECT_EQ(usb->kind, "USB");
        // The kind is the text after 0x4= and the message is the owner= value.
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
    // Each text tests one rule: a created-for line before any record is dropped, a later
    // created-for line overwrites only its own field, a named string holding id= does not make a
    // kernel record, pid inside an application name does not start a process record, and a lone \r
    // ends a line.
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
        // The records are reduced to a string such as pk, so one comparison checks the order and
        // kind of every record.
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
        // Texts that yield no process record, such as the empty text, leave lastProcess null and
        // skip the created-for checks, so their empty expected values are never compared.
        if (lastProcess) {
            EXPECT_EQ(lastProcess->createdForPID, c.createdForPID);
            EXPECT_EQ(lastProcess->createdForApplicationName, c.createdForApp);
        }
    }
}

} // namespace
