/*
 * Tests VanHelsing, which measures processor time between two process snapshots. parseProcessInfo
 * turns ps-style text into a Snapshot keyed by pid. createProcessList compares an earlier and a
 * later Snapshot into a tree of VHProcessUsage records in processes, and sets CPUUsage from
 * CPUTimeAsTicks; endTracking writes the description, and formatTime renders durations. Most tests
 * clear processes and set CPUTimeAsTicks themselves before calling createProcessList, under the
 * NoApplications fixture so that no record counts as an application.
 */
#include "tracking/cpumonitor/VanHelsing.h"

#include "support/LogLines.h"
#include "tracking/cpumonitor/DesktopEntries.h"
#include "fw/Shell.h"
#include "platform/RunningApplications.h"
#include "platform/ToolTable.h"

#include <gtest/gtest.h>

#include <csignal>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Shorthand for one process record with its pid, parent pid, processor seconds and name.
std::shared_ptr<VHProcessUsage> proc(qint64 pid, qint64 ppid, double time, const QString& name = QStringLiteral("p"))
{
    return std::make_shared<VHProcessUsage>(pid, ppid, time, name);
}

// A measurement whose process records need no system lookups.
struct NoApplications : ::testing::Test {
    // An empty override and an empty desktop-entry folder mean no pid is an application; the
    // destructor clears the override again.
    NoApplications() { platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{}); }
    ~NoApplications() override { platform::setRunningApplicationsOverride(std::nullopt); }
    DesktopEntries entries;  // none: no process is an application
};

// Returns the pids in the order the records are held, so a list's order can be compared.
std::vector<qint64> pids(const std::vector<std::shared_ptr<VHProcessUsage>>& records)
{
    std::vector<qint64> result;
    for (const auto& r : records)
        result.push_back(r->pid);
    return result;
}

}

TEST(VanHelsing, ParsesPsOutput)
{
    // Lines end in "\r\n", "\n" or a lone "\r", and each of these splits a line. The header line
    // yields no record.
    const QString output = QStringLiteral("  PID  PPID      TIME COMMAND\r\n"
                                          "    1     0   1:02.50 launchd\r\n"
                                          "  345     1   0:00.25 Google Chrome  Helper\n"
                                          "12345   345 120:03.00 kernel_task\r"
                                          "   77     1   0:01.00 old\n"
                                          "   77     1   0:02.00 new\n"
                                          // No process ID: none of these is a process line.
                                          " 1e300     1   0:01.00 huge\n"
                                          "   inf     1   0:01.00 infinite\n"
                                          "   nan     1   0:01.00 notANumber\n"
                                          "    88   nan   0:01.00 orphan\n"
                                          "    -5     1   0:01.00 negative\n"
                                          "2147483648 1   0:01.00 beyond\n");
    const auto snapshot = VanHelsing::parseProcessInfo(output);
    struct Case {
        qint64 pid;
        qint64 ppid;
        double seconds;
        QString name;
    };
    // TIME is minutes:seconds, so 1:02.50 is 62.5 s and 120:03.00 is 7203 s. Runs of spaces in the
    // command shrink to one. Of the two lines for pid 77, the later one wins.
    const Case cases[] = {
        {1, 0, 62.5, "launchd"},
        {345, 1, 0.25, "Google Chrome Helper"},
        {12345, 345, 7203.0, "kernel_task"},
        {77, 1, 2.0, "new"},
    };
    // Exactly four records remain. Each line with a non-integer, negative or too-large pid, or a
    // non-numeric parent, is dropped; 2147483648 is one past the largest 32-bit signed integer.
    EXPECT_EQ(snapshot.size(), std::size(cases));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        ASSERT_TRUE(snapshot.count(c.pid));
        const auto& r = snapshot.at(c.pid);
        EXPECT_EQ(r->pid, c.pid);
        EXPECT_EQ(r->ppid, c.ppid);
        EXPECT_DOUBLE_EQ(r->time, c.seconds);
        EXPECT_EQ(r->name, c.name);
    }
    // Empty text gives an empty snapshot.
    EXPECT_TRUE(VanHelsing::parseProcessInfo(QString()).empty());
}

TEST(VanHelsing, FormatsDurations)
{
    struct Case {
        double seconds;
        QString text;
    };
    // Under a minute, the time shows as seconds with "s". Under an hour, it shows zero-padded
    // minutes and seconds, so 187 s is 03:07. From an hour up, it shows hours:mm:ss, and 3600000 s
    // gives 1,000 hours with a thousands separator.
    const Case cases[] = {
        {0, "0s"}, {42, "42s"}, {754, "12:34"}, {187, "03:07"}, {3725, "1:02:05"}, {3600000, "1,000:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(VanHelsing::formatTime(c.seconds), c.text);
    }
}

TEST_F(NoApplications, ProcessTreeFromTwoSnapshots)
{
    // Traced deltas: idle 10 and idleChild 22 gain nothing, reused 30 falls from 50 to 4, and
    // ended 40 is absent later, so none of them is listed. busy gains 2, busyChild 1.5 and root
    // 30, and newcomer 60, missing earlier, counts all 7 of its seconds.
    VanHelsing::Snapshot earlier{
        {10, proc(10, 1, 5.0, "idle")},    {20, proc(20, 1, 1.0, "busy")},  {21, proc(21, 20, 1.0, "busyChild")},
        {22, proc(22, 20, 3.0, "idleChild")}, {30, proc(30, 1, 50.0, "reused")}, {40, proc(40, 1, 1.0, "ended")},
        {50, proc(50, 0, 1.0, "root")},
    };
    VanHelsing::Snapshot later{
        {10, proc(10, 1, 5.0, "idle")},    {20, proc(20, 1, 3.0, "busy")},  {21, proc(21, 20, 2.5, "busyChild")},
        {22, proc(22, 20, 3.0, "idleChild")}, {30, proc(30, 1, 4.0, "reused")}, {50, proc(50, 0, 31.0, "root")},
        {60, proc(60, 50, 7.0, "newcomer")},
    };
    // 3600 ticks give the 60 seconds that divide the usage total below.
    VanHelsing measurement;
    measurement.CPUTimeAsTicks = 60 * 60;
    measurement.processes.clear();
    measurement.CPUUsage = 0;
    LogLines log;
    measurement.createProcessList(earlier, later);

    EXPECT_EQ(pids(measurement.processes), (std::vector<qint64>{20, 50}));
    const auto& busy = measurement.processes[0];
    // A parent's time includes its listed children: busy is 2 + 1.5 = 3.5, and root is 30 + 7 =
    // 37.
    EXPECT_DOUBLE_EQ(busy->time, 3.5);
    EXPECT_EQ(pids(busy->children), (std::vector<qint64>{21}));
    EXPECT_DOUBLE_EQ(busy->children[0]->time, 1.5);
    const auto& root = measurement.processes[1];
    EXPECT_DOUBLE_EQ(root->time, 37.0);
    EXPECT_EQ(pids(root->children), (std::vector<qint64>{60}));
    // Usage is the top-level total over the measured seconds: (3.5 + 37) / 60.
    EXPECT_DOUBLE_EQ(measurement.CPUUsage, 40.5 / 60);
    EXPECT_TRUE(log.lines().contains("VanHelsing.createProcessList new process: 60 7 \"newcomer\""));
    // Only the pid missing from the earlier snapshot is logged as new.
    EXPECT_EQ(log.lines().filter("new process").size(), 1);
}

TEST_F(NoApplications, GroupingOfThreeGenerationsDependsOnTheOrderMet)
{
    struct Case {
        qint64 a, b, c;
        std::vector<qint64> topLevel;
    };
    // Keys are met in ascending order.
    const Case cases[] = {
        {10, 30, 20, {10}},      // C (20) before B (30): C under B, B under A
        {10, 20, 30, {30, 10}},  // B first: B under A, C stays on top
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        // In each case a is the grandparent, b its child and c the child of b. The earlier
        // snapshot gives all zero time, so every record keeps its later time. When c's pid sorts
        // before b's, c goes under b first, and b, carrying c, then goes under a. When b comes
        // first, it is placed under a, and c stays on the top level.
        VanHelsing::Snapshot later{
            {c.a, proc(c.a, 1, 10.0)}, {c.b, proc(c.b, c.a, 2.0)}, {c.c, proc(c.c, c.b, 1.0)}};
        VanHelsing::Snapshot earlier;
        for (const auto& [pid, r] : later)
            earlier[pid] = proc(pid, r->ppid, 0);
        VanHelsing measurement;
        measurement.processes.clear();
        measurement.CPUTimeAsTicks = 600;
        measurement.createProcessList(earlier, later);
        EXPECT_EQ(pids(measurement.processes), c.topLevel);
    }
}

TEST_F(NoApplications, AProcessThatIsItsOwnParentStaysOnTop)
{
    // Process 10 names itself as its parent. It is not put under itself, stays on top with 11
    // under it, and its time is 3 + 1 = 4.
    VanHelsing::Snapshot earlier{{10, proc(10, 10, 1.0, "self")}, {11, proc(11, 10, 1.0, "child")}};
    VanHelsing::Snapshot later{{10, proc(10, 10, 4.0, "self")}, {11, proc(11, 10, 2.0, "child")}};
    VanHelsing measurement;
    measurement.processes.clear();
    measurement.CPUTimeAsTicks = 600;
    measurement.createProcessList(earlier, later);

    ASSERT_EQ(pids(measurement.processes), (std::vector<qint64>{10}));
    // A weak pointer observes the record without keeping it alive, so its expiry after the clear
    // shows nothing else still owns it.
    const std::weak_ptr<VHProcessUsage> self = measurement.processes[0];
    EXPECT_EQ(pids(self.lock()->children), (std::vector<qint64>{11}));
    EXPECT_DOUBLE_EQ(self.lock()->time, 4.0);
    measurement.processes.clear();
    EXPECT_TRUE(self.expired()) << "the record is freed with the measurement";
}

TEST_F(NoApplications, UsageAndDescriptionOfAFinishedMeasurement)
{
    // Two processes gain 30 s each, so 60 s over 3600 ticks, which is also 60 s, is a usage of
    // 1.0.
    VanHelsing::Snapshot earlier{{10, proc(10, 1, 0)}, {11, proc(11, 1, 0)}};
    VanHelsing::Snapshot later{{10, proc(10, 1, 30)}, {11, proc(11, 1, 30)}};
    VanHelsing measurement;
    measurement.processes.clear();
    measurement.CPUTimeAsTicks = 3600;
    measurement.createProcessList(earlier, later);
    EXPECT_DOUBLE_EQ(measurement.CPUUsage, 1.0);

    // The first endTracking sets the end values. The start values are then moved back, so the
    // description shows a 7:32:10 span (27130 s), 12:05 active (725 s, or 43500 ticks) and 3.25%
    // usage.
    measurement.endTracking();
    measurement.startDateTime.setTotalSeconds(measurement.endDateTime.TotalSeconds() - (7 * 3600 + 32 * 60 + 10));
    measurement.startTicks = measurement.endTicks - (12 * 60 + 5) * 60;
    measurement.CPUUsage = 0.0325;
    const auto processesBefore = measurement.processes;
    // A second endTracking rewrites the description from these values and leaves the same process
    // records in the list.
    measurement.endTracking();
    EXPECT_EQ(measurement.processes, processesBefore);
    EXPECT_TRUE(measurement.description.endsWith(" - 7:32:10 [active 12:05] - Usage 3.25%")) << qPrintable(measurement.description);
    EXPECT_TRUE(measurement.description.contains(" @ "));
}

TEST(VanHelsing, MeasuresTheRunningSystem)
{
    // The libexec folder and the command resolver are set before the measurement is made and
    // undone right after the grab.
    qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
    fw::Shell::setCommandResolver([](const QString& program) { return platform::resolveCommand(program); });
    VanHelsing measurement;
    measurement.endTracking();
    // This process is in both snapshots under its own parent.
    const auto now = VanHelsing::grabProcessInfo();
    fw::Shell::setCommandResolver({});
    qunsetenv("NOCTURO_LIBEXEC_DIR");
    // This process appears with its real parent pid and a time of zero or more.
    ASSERT_TRUE(now.count(getpid()));
    EXPECT_EQ(now.at(getpid())->ppid, getppid());
    EXPECT_GE(now.at(getpid())->time, 0);
    EXPECT_FALSE(measurement.description.isEmpty());
    EXPECT_TRUE(measurement.description.contains("Usage "));
}

TEST_F(NoApplications, AnApplicationHeadsItsOwnGroupUnlessItsParentIsTheSameApplication)
{
    // This test program is an application; its parent (the test runner) is none. A forked
    // copy of it is the same application.
    entries.add(QStringLiteral("org.example.Tests"),
                "Name=Tests\nExec=" + VHProcessUsage::executablePath(getpid()).toUtf8() + " %U\n");
    // The child does nothing until it is killed. _exit leaves the child without running the exit
    // handlers it inherited.
    const pid_t helper = fork();
    if (helper == 0) {
        pause();
        _exit(0);
    }
    ASSERT_GT(helper, 0);
    const qint64 self = getpid();
    const qint64 parent = getppid();
    // The deltas are 1 for the parent, 2 for this process and 4 for the helper.
    VanHelsing::Snapshot earlier{{parent, proc(parent, 1, 1.0)}, {self, proc(self, parent, 1.0)}, {helper, proc(helper, self, 0)}};
    VanHelsing::Snapshot later{{parent, proc(parent, 1, 2.0)}, {self, proc(self, parent, 3.0)}, {helper, proc(helper, self, 4.0)}};
    VanHelsing measurement;
    measurement.CPUTimeAsTicks = 60 * 60;
    measurement.processes.clear();
    measurement.createProcessList(earlier, later);
    // The helper is killed and reaped before the checks, so it never outlives the test.
    kill(helper, SIGKILL);
    waitpid(helper, nullptr, 0);

    // The parent is not an application and stays separate. The helper, a copy of the same
    // executable, joins this process, whose time becomes 2 + 4 = 6 and whose name and activation
    // come from the desktop entry.
    EXPECT_EQ(pids(measurement.processes), (std::vector<qint64>{parent, self}));
    const auto& application = measurement.processes[1];
    EXPECT_EQ(pids(application->children), (std::vector<qint64>{helper}));
    EXPECT_DOUBLE_EQ(application->time, 6.0);
    EXPECT_EQ(application->name, "Tests");
    EXPECT_TRUE(application->canActivate);
}
