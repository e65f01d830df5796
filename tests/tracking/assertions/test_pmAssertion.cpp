/*
 * Checks the three text readers of power-management assertions: the process lines of the listing,
 * the power daemon's log lines, and the kernel lines of the listing. Each test runs a table of
 * input lines through one factory and compares every field of the returned record against the
 * table, with SCOPED_TRACE naming the input line on failure. Listing lines, even broken or empty
 * ones, still produce a record whose unread fields stay empty or zero. A log line needs a readable
 * date: without one the reader throws fw::UnsupportedFormatException.
 */
#include "tracking/assertions/pmAssertion.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

TEST(pmProcessAssertion, ReadsProcessLinesOfTheListing)
{
    // Expected fields of one listing line; duration is in seconds, so "00:03:11" gives 3*60+11 =
    // 191, "05:30" gives 5*3600+30*60 = 19800 and a lone "2" gives 2*3600 = 7200.
    struct Case {
        const char* line;
        const char* pid;
        const char* processName;
        const char* id;
        double duration;
        const char* type;
        const char* message;
    };
    const Case cases[] = {
        {"   pid 405(coreaudiod): [0x00ab] 00:03:11 PreventUserIdleSystemSleep named: \"a.b.c\"", "405",
         "coreaudiod", "0x00ab", 191, "PreventUserIdleSystemSleep", "a.b.c"},
        {"   pid 158(WindowServer): [0x0000a1b200098c1f] 00:02:03 UserIsActive named: "
         "\"com.apple.iohideventsystem.queue.tickle serviceID:1000006e4 name:AppleMultitouchDevice "
         "product:Apple Internal Keyboard / Trackpad eventType:11\"",
         "158", "WindowServer", "0x0000a1b200098c1f", 123, "UserIsActive",
         "com.apple.iohideventsystem.queue.tickle serviceID:1000006e4 name:AppleMultitouchDevice "
         "product:Apple Internal Keyboard / Trackpad eventType:11"},
        // Two fields are hours and minutes, one field is hours.
        {"pid 1(launchd): [0x1] 05:30 NoIdleSleepAssertion named: \"x\"", "1", "launchd", "0x1", 19800,
         "NoIdleSleepAssertion", "x"},
        {"pid 1(launchd): [0x1] 2 NoIdleSleepAssertion named: \"x\"", "1", "launchd", "0x1", 7200,
         "NoIdleSleepAssertion", "x"},
        // Parentheses and blanks inside the name stay.
        {"   pid 7(foo (bar)): [0x2] 00:00:01 PreventSystemSleep named: \"Some Name (2)\"", "7", "foo (bar)", "0x2",
         1, "PreventSystemSleep", "Some Name (2)"},
        {"   pid 612(Music Helper): [0x3] 01:00:00 PreventUserIdleDisplaySleep named: \"Playing audio\"", "612",
         "Music Helper", "0x3", 3600, "PreventUserIdleDisplaySleep", "Playing audio"},
        // Without the leading "pid " the whole text before "(" is the process ID.
        {"   88(sharingd): [0x4] 00:00:30 PreventUserIdleSystemSleep named: \"AirDrop\"", "88", "sharingd", "0x4",
         30, "PreventUserIdleSystemSleep", "AirDrop"},
        {"PID 9(x): [0x5] 00:00:05 BackgroundTask named: \"y\"", "9", "x", "0x5", 5, "BackgroundTask", "y"},
        // Broken lines still give a record.
        {"   pid 405(coreaud", "", "", "", 0, "", ""},
        {"pid 405(coreaudiod): [0x00ab]", "405", "coreaudiod", "0x00ab", 0, "", ""},
        {"", "", "", "", 0, "", ""},
    };
    // Every case, the empty line included, must give a record; ASSERT_TRUE stops the case before
    // the dereferences below if none is returned.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto record = pmProcessAssertion::createWithPMsetAssertion(QString::fromUtf8(c.line));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->pid, c.pid);
        EXPECT_EQ(record->processName, c.processName);
        EXPECT_EQ(record->id, c.id);
        EXPECT_DOUBLE_EQ(record->duration, c.duration);
        EXPECT_EQ(record->assertionType, c.type);
        EXPECT_EQ(record->message, c.message);
        // The listing carries no action, date or creating PID, so every listing record is expected
        // to have action "Summary", no dateTime and an empty createdForPID.
        EXPECT_EQ(record->action, "Summary");
        EXPECT_FALSE(record->dateTime.has_value());
        EXPECT_TRUE(record->createdForPID.isEmpty());
    }
}

TEST(pmProcessAssertion, ReadsPowerDaemonLogLines)
{
    // created is the expected SQL date-time of the record. It equals the log time minus the age,
    // with the fractions dropped: 03:12:45.123 minus 00:00:10 gives 03:12:35, and 04:00:00 minus
    // 01:02:03 (3723 s) gives 02:57:57. A zero id ("id:0") or no id at all leaves the expected id
    // equal to the message.
    struct Case {
        const char* line;
        const char* processName;
        const char* pid;
        const char* action;
        const char* type;
        const char* message;
        double duration;
        const char* id;
        const char* created;
    };
    const Case cases[] = {
        {"2024-01-15 03:12:45.123 Df powerd[123:2f0a] [com.apple.powerd:assertions] Process com.apple.x.77 "
         "Released UserIsActive \"n\" age:00:00:10 id:0 [System: PrevIdle DeclUser kDisp]",
         "com.apple.x", "77", "Released", "UserIsActive", "n", 10, "n", "2024-01-15 03:12:35"},
        {"2024-01-15 03:12:45.123 Df powerd[123:2f0a] [com.apple.powerd:assertions] Process dasd.110 Created "
         "BackgroundTask \"com.apple.dasd.xyz\" age:00:00:00 id:4294967296 [System: BGTask]",
         "dasd", "110", "Created", "BackgroundTask", "com.apple.dasd.xyz", 0, "4294967296",
         "2024-01-15 03:12:45"},
        {"2024-01-15 04:00:00.000 Df powerd[123:2f0a] [com.apple.powerd:assertions] Process coreaudiod.405 "
         "TimedOut PreventUserIdleSystemSleep \"com.apple.audio.context\" age:01:02:03 id:12",
         "coreaudiod", "405", "TimedOut", "PreventUserIdleSystemSleep", "com.apple.audio.context", 3723, "12",
         "2024-01-15 02:57:57"},
        // The kernel's type is written as two words.
        {"2024-01-15 03:00:00.000 Df powerd[123:2f0a] [com.apple.powerd:assertions] Process kernel_task.0 "
         "Summary Kernel Assertion \"USB\" age:00:01:00 id:500",
         "kernel_task", "0", "Summary", "Kernel_Assertion", "USB", 60, "500", "2024-01-15 02:59:00"},
        // ...but only the kernel's.
        {"2024-01-15 03:00:00.000 Df powerd[123:2f0a] [com.apple.powerd:assertions] Process foo.9 Released "
         "Kernel Assertion \"x\" age:00:00:01 id:3",
         "foo", "9 Released", "Kernel", "Assertion", "x", 1, "3", "2024-01-15 02:59:59"},
        // A process named like its type: the first occurrence of the type word goes, so the
        // words are read one place off.
        {"2024-01-15 03:00:00 powerd:assertions] Process UserIsActive.5 Released UserIsActive \"m\" age:00:00:02 "
         "id:7",
         "", "5 Released", "UserIsActive", "UserIsActive", "m", 2, "7", "2024-01-15 02:59:58"},
        // Names with blanks and parentheses, and no id at all.
        {"2024-01-15 03:00:00 powerd:assertions] Process Music Helper.612 Released PreventUserIdleSystemSleep "
         "\"Playing (AirPlay)\" age:00:00:04",
         "Music Helper", "612", "Released", "PreventUserIdleSystemSleep", "Playing (AirPlay)", 4,
         "Playing (AirPlay)", "2024-01-15 02:59:56"},
    };
    // Unlike the listing reader, createWithLogEntry is dereferenced without a null check, so each
    // of these lines is expected to give a record.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto record = pmProcessAssertion::createWithLogEntry(QString::fromUtf8(c.line));
        EXPECT_EQ(record->processName, c.processName);
        EXPECT_EQ(record->pid, c.pid);
        EXPECT_EQ(record->action, c.action);
        EXPECT_EQ(record->assertionType, c.type);
        EXPECT_EQ(record->message, c.message);
        EXPECT_DOUBLE_EQ(record->duration, c.duration);
        EXPECT_EQ(record->id, c.id);
        // ASSERT rather than EXPECT, because the next line dereferences the optional date.
        ASSERT_TRUE(record->dateTime.has_value());
        // SQLDateTime has whole seconds only, which is why the ".123" of the log time does not
        // appear in the expected values.
        EXPECT_EQ(record->dateTime->SQLDateTime(), c.created);
    }
}

// An out-of-range month, day and time, a date cut short mid-field, and the empty line all throw
// the same exception type.
TEST(pmProcessAssertion, LogLineWithoutADateRaises)
{
    for (const char* line : {"2024-13-45 99:99:99 powerd:assertions] Process a.1 Released X \"n\" age:00:00:01",
                             "2024-01-1", ""}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(pmProcessAssertion::createWithLogEntry(QString::fromUtf8(line)), fw::UnsupportedFormatException);
    }
}

TEST(pmKernelAssertion, ReadsKernelLinesOfTheListing)
{
    // level is an integer, so a fractional level such as 127.9 is expected to read as 127.
    struct Case {
        const char* line;
        const char* id;
        qint64 level;
        const char* kind;
        const char* description;
        const char* message;
    };
    // The kind is read after "=" and mapped to a display name without regard to case: "THNDR" and
    // "thndr" both give "Thunderbolt".
    const Case cases[] = {
        {"   id=5  level=255 0x4=USB mod=1/15/24, 3:12 AM description=com.x.y owner=Some Device", "5", 255, "USB",
         "com.x.y", "Some Device"},
        {"   id=501  level=255 0x10=THNDR mod=1/15/24, 3:12 AM description=com.apple.thunderbolt owner=IOThunderboltPort",
         "501", 255, "Thunderbolt", "com.apple.thunderbolt", "IOThunderboltPort"},
        {"   id=502  level=127.9 0x4=thndr description=d owner=o ", "502", 127, "Thunderbolt", "d", "o"},
        // A description may hold blanks; it ends at the blank before "owner=".
        {"   id=7  level=1 0x4=USB description=External USB disk owner=AppleUSBXHCIPort", "7", 1, "USB",
         "External USB disk", "AppleUSBXHCIPort"},
        // Without an owner the message is the description and all that follows it.
        {"   id=8  level=255 0x100=Audio description=com.apple.audio extra words", "8", 255, "Audio",
         "com.apple.audio", "com.apple.audio extra words"},
        // A level beyond the integer range reads as its nearest end.
        {"   id=10  level=1e300 0x4=USB description=d owner=o", "10", std::numeric_limits<qint64>::max(), "USB", "d", "o"},
        {"   id=11  level=1e999 0x4=USB description=d owner=o", "11", std::numeric_limits<qint64>::max(), "USB", "d", "o"},
        {"   id=12  level=-1e999 0x4=USB description=d owner=o", "12", std::numeric_limits<qint64>::min(), "USB", "d", "o"},
        {"   id=9", "9", 0, "", "", ""},
        {"", "", 0, "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const auto record = pmKernelAssertion::createWithPMSetAssertion(QString::fromUtf8(c.line));
        ASSERT_TRUE(record);
        EXPECT_EQ(record->id, c.id);
        // The three 1e300/1e999/-1e999 cases expect the qint64 limits: a value too large for the
        // type, or one that overflows a double to infinity, saturates rather than wrapping.
        EXPECT_EQ(record->level, c.level);
        EXPECT_EQ(record->kind, c.kind);
        EXPECT_EQ(record->description, c.description);
        EXPECT_EQ(record->message, c.message);
    }
}

} // namespace
