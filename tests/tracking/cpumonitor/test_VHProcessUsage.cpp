/*
 * Tests VHProcessUsage records. totalTime and totalTimeStrippingIdleProcesses add up a record and
 * its children, and the second also prunes idle children. getDetails fills name, path, canActivate
 * and icon from the running-applications override, from a desktop entry, or from the executable
 * path alone. Each test that sets the override clears it with std::nullopt at its end, so later
 * tests see no simulated applications.
 */
#include "tracking/cpumonitor/VHProcessUsage.h"

#include "support/LogLines.h"
#include "tracking/cpumonitor/DesktopEntries.h"
#include "platform/RunningApplications.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

namespace {

// Builds a record for pid 10 with parent 1, named "p", owning the given children.
std::shared_ptr<VHProcessUsage> record(double time, std::vector<std::shared_ptr<VHProcessUsage>> children = {})
{
    auto r = std::make_shared<VHProcessUsage>(10, 1, time, QStringLiteral("p"));
    r->children = std::move(children);
    return r;
}

}

TEST(VHProcessUsage, StrippingRemovesIdleChildrenAtEveryLevelAndKeepsNegativeOnes)
{
    // The sum is 1.0 + 0 + 0 + 2.5 = 3.5. totalTime leaves all three children in place, while the
    // stripping call returns the same sum and drops the two zero-time children.
    auto parent = record(1.0, {record(0), record(0), record(2.5)});
    EXPECT_DOUBLE_EQ(parent->totalTime(), 3.5);
    EXPECT_EQ(parent->children.size(), 3u);
    EXPECT_DOUBLE_EQ(parent->totalTimeStrippingIdleProcesses(), 3.5);
    ASSERT_EQ(parent->children.size(), 1u);
    EXPECT_DOUBLE_EQ(parent->children[0]->time, 2.5);

    // Pruning goes down every level. middle has no time of its own but keeps its busy grandchild,
    // so it stays while idleLeaf goes. The negative child is kept, so the sum is 1 + 0 + 2 - 1 =
    // 2.
    auto idleLeaf = record(0);
    auto busyGrandchild = record(2.0);
    auto middle = record(0, {idleLeaf, busyGrandchild});
    auto negative = record(-1.0);
    auto top = record(1.0, {middle, negative});
    EXPECT_DOUBLE_EQ(top->totalTimeStrippingIdleProcesses(), 2.0);
    ASSERT_EQ(top->children.size(), 2u);
    EXPECT_EQ(top->children[0], middle);
    EXPECT_EQ(top->children[1], negative);
    ASSERT_EQ(middle->children.size(), 1u);
    EXPECT_EQ(middle->children[0], busyGrandchild);
    EXPECT_DOUBLE_EQ(middle->time, 0);
}

// In these simulated applications, the entry with 0 in its fifth field can be activated and the
// one with 1 cannot.
TEST(VHProcessUsage, DetailsOfApplicationsAndOfOtherProcesses)
{
    platform::RunningApplicationInfo regular{501, "Mail", "com.example.mail", "/Applications/Mail.app", 0, {}};
    platform::RunningApplicationInfo agent{502, "Helper Agent", "com.example.agent", "/Applications/Tools/Agent.app", 1, {}};
    platform::setRunningApplicationsOverride(std::vector{regular, agent});

    struct Case {
        qint64 pid;
        QString expectedName;
        QString expectedPath;
        bool canActivate;
    };
    // The expected path is the folder that holds the bundle, without the bundle name.
    const Case cases[] = {
        {501, "Mail", "/Applications", true},
        {502, "Helper Agent", "/Applications/Tools", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        VHProcessUsage usage(c.pid, 1, 1.0, QStringLiteral("psname"));
        usage.getDetails();
        EXPECT_EQ(usage.name, c.expectedName);
        EXPECT_EQ(usage.path, c.expectedPath);
        EXPECT_EQ(usage.canActivate, c.canActivate);
        // Icons come out 16 by 16 logical pixels at a device pixel ratio of 2.
        EXPECT_EQ(usage.icon.deviceIndependentSize(), QSizeF(16, 16));
        EXPECT_DOUBLE_EQ(usage.icon.devicePixelRatio(), 2.0);
    }

    // This test program itself is no application: its executable's folder, the shared icon.
    const QString executable = VHProcessUsage::executablePath(getpid());
    ASSERT_FALSE(executable.isEmpty());
    const QString fileName = executable.section(QLatin1Char('/'), -1);
    VHProcessUsage self(getpid(), 1, 1.0, fileName);
    self.getDetails();
    EXPECT_EQ(self.name, fileName);
    // For a plain process the path keeps a trailing slash, unlike the desktop-entry case below.
    EXPECT_EQ(self.path, executable.section(QLatin1Char('/'), 0, -2) + QLatin1Char('/'));
    EXPECT_FALSE(self.canActivate);
    // Equal cache keys show that the record holds the same shared default icon image.
    EXPECT_EQ(self.icon.cacheKey(), VHProcessUsage::defaultProcessIcon().cacheKey());

    // LogLines gathers the log lines checked below. A pid this large names no running process, so
    // no path is found and the failure is logged with the pid, yet an icon is still set.
    LogLines log;
    VHProcessUsage gone(999999999, 1, 1.0, QStringLiteral("gone"));
    gone.getDetails();
    EXPECT_TRUE(gone.path.isEmpty());
    EXPECT_TRUE(log.lines().contains("VHProcessUsage.getDetails Unable to get the path for pid: 999999999"));
    EXPECT_FALSE(gone.icon.isNull());
    platform::setRunningApplicationsOverride(std::nullopt);
}

// A desktop entry whose Exec names this executable, followed by a " %U" field code, makes this
// process "Test Program" with the entry's icon.
TEST(VHProcessUsage, ADesktopEntryMakesAProcessOfThisUserAnApplication)
{
    DesktopEntries entries;
    const QString executable = VHProcessUsage::executablePath(getpid());
    ASSERT_FALSE(executable.isEmpty());
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    const QString iconPath = entries.path() + "/tests.png";
    ASSERT_TRUE(red.save(iconPath));
    // A simulated application that happens to have this process ID gives way.
    platform::setRunningApplicationsOverride(
        std::vector<platform::RunningApplicationInfo>{{getpid(), "Mail", "com.example.mail", "/Applications/Mail.app", 0, {}}});

    struct Case {
        QByteArray extra;
        bool canActivate;
    };
    // The first round can be activated. NoDisplay=true in the second turns canActivate off, while
    // name, path and icon still come from the entry.
    const Case cases[] = {{"", true}, {"NoDisplay=true\n", false}};
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra.constData());
        // A new ID each round: icons are kept by ID.
        entries.add(QStringLiteral("org.example.Tests%1").arg(++round),
                    "Name=Test Program\nIcon=" + iconPath.toUtf8() + "\nExec=" + executable.toUtf8() + " %U\n" + c.extra);
        VHProcessUsage usage(getpid(), 1, 1.0, QStringLiteral("psname"));
        usage.getDetails();
        EXPECT_EQ(usage.name, "Test Program");
        // Here the path is the executable's folder without a trailing slash.
        EXPECT_EQ(usage.path, executable.section(QLatin1Char('/'), 0, -2));
        EXPECT_EQ(usage.canActivate, c.canActivate);
        // The red file saved above is used as the icon, so the pixel at (16, 16) is red.
        EXPECT_EQ(QColor(usage.icon.pixel(16, 16)), QColor(Qt::red));
        // Each round's entry is removed after its checks, so only one entry for this executable
        // exists at a time.
        QFile::remove(entries.path() + QStringLiteral("/system/applications/org.example.Tests%1.desktop").arg(round));
    }
    platform::setRunningApplicationsOverride(std::nullopt);
}
