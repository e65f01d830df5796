/*
 * Tests the Process CPU Usage window, which is reached through implicitInstance. Each finished
 * VanHelsing measurement becomes a row of sleepList, newest at row 0 and tagged with the
 * measurement, and selecting a row fills processList and huntTitle from it. Screen sleep and wake
 * notifications start and finish measurements, the test button runs one lasting kDemoMilliseconds,
 * and the showAllProcesses switch is kept in user defaults under kShowAllProcessesKey. The fixture
 * keeps user defaults in a temporary home, sets the command resolver, simulates no running
 * applications, and clears the stored switch before and after each test.
 */
#include "tracking/cpumonitor/ui/ProcessCPUUsage.h"

#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/UserDefaults.h"
#include "platform/RunningApplications.h"
#include "platform/ToolTable.h"
#include "platform/WorkspaceNotifications.h"
#include "support/TempHome.h"
#include "tracking/cpumonitor/DesktopEntries.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QPainter>
#include <QPointer>

#include <ctime>
#include <unistd.h>

namespace {

// Builds a record for pid 100 under /Applications/<name> with a 32-pixel blue icon, the given
// activation flag, and the given number of one-second children with pids from 200.
std::shared_ptr<VHProcessUsage> record(const QString& name, double time, bool canActivate, int children = 0)
{
    auto r = std::make_shared<VHProcessUsage>(100, 1, time, name);
    r->canActivate = canActivate;
    r->path = QStringLiteral("/Applications/") + name;
    r->icon = QImage(32, 32, QImage::Format_ARGB32_Premultiplied);
    r->icon.fill(Qt::blue);
    for (int i = 0; i < children; ++i)
        r->children.push_back(std::make_shared<VHProcessUsage>(200 + i, 100, 1.0, QStringLiteral("child")));
    return r;
}

}

class ProcessCPUUsageWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Being static, the temporary home outlives every test in the suite, and the assertion
        // confirms that user defaults are written inside it.
        static testsupport::TempHome home;
        ASSERT_TRUE(fw::UserDefaults::standardUserDefaults().filePath().startsWith(home.path()));
    }

    void SetUp() override
    {
        // The libexec folder and the resolver are set for the measurements the window makes;
        // TearDown undoes both.
        qputenv("NOCTURO_LIBEXEC_DIR", NOCTURO_STAGE_DIR "/libexec/nocturo");
        fw::Shell::setCommandResolver([](const QString& program) { return platform::resolveCommand(program); });
        platform::setRunningApplicationsOverride(std::vector<platform::RunningApplicationInfo>{});
        // The switch starts unstored, so a window opens with its default.
        defaults().removeObjectForKey(ProcessCPUUsage::kShowAllProcessesKey);
    }
    void TearDown() override
    {
        // Deleting through the QPointer does nothing when the window has already been destroyed.
        delete window_.data();
        defaults().removeObjectForKey(ProcessCPUUsage::kShowAllProcessesKey);
        platform::setRunningApplicationsOverride(std::nullopt);
        fw::Shell::setCommandResolver({});
        qunsetenv("NOCTURO_LIBEXEC_DIR");
    }

    static fw::UserDefaults& defaults() { return fw::UserDefaults::standardUserDefaults(); }

    ProcessCPUUsage& open()
    {
        // The QPointer becomes null once the window is deleted, which one test checks.
        window_ = ProcessCPUUsage::implicitInstance();
        return *window_;
    }

    // A finished measurement added as the window adds one.
    std::shared_ptr<VanHelsing> addMeasurement(std::vector<std::shared_ptr<VHProcessUsage>> processes, double ticks)
    {
        auto measurement = std::make_shared<VanHelsing>();
        measurement->processes = std::move(processes);
        measurement->CPUTimeAsTicks = ticks;
        measurement->description = QStringLiteral("Dec 13, '26 @ 10:00 PM - 7:32:10 [active 12:05] - Usage 3.25%");
        // Row 0 gets the description and the measurement as its tag, and selecting it makes the
        // window show that measurement, as the huntTitle checks confirm.
        auto& list = window_->sleepList();
        list.InsertRow(0, measurement->description);
        list.setRowTag(list.LastAddedRowIndex(), measurement);
        list.setListIndex(0);
        return measurement;
    }

    static QStringList rowTexts(const ProcessCPUUsage::ProcessListBox& list, int column)
    {
        QStringList texts;
        for (int row = 0; row < list.RowCount(); ++row)
            texts << list.CellText(row, column);
        return texts;
    }

    QPointer<ProcessCPUUsage> window_;
};

TEST_F(ProcessCPUUsageWindow, OpensWithTheStoredSwitchAndPlacesTheLabel)
{
    // A stored true opens the window with the switch checked.
    defaults().setBool(true, ProcessCPUUsage::kShowAllProcessesKey);
    auto& window = open();
    EXPECT_TRUE(ProcessCPUUsage::isOpen);
    EXPECT_EQ(window.windowTitle(), "Process CPU Usage");
    EXPECT_TRUE(window.showAllProcesses().isChecked());
    EXPECT_TRUE(window.showAllProcesses().isEnabled());
    EXPECT_EQ(window.huntTitle().text(), "CPU usage results");
    EXPECT_FALSE(window.operatingLabel().isHidden());
    // With nothing selected, the operating label sits at (397, 223). Resizing the window to 64
    // pixels high moves it to -21, so its place follows the window size.
    EXPECT_EQ(window.operatingLabel().Left(), 397);
    EXPECT_EQ(window.operatingLabel().Top(), 223);
    EXPECT_EQ(window.TestButton().parentWidget(), &window.sidebarBackground());
    EXPECT_EQ(window.ProgressWheel1().parentWidget(), &window.sidebarBackground());
    EXPECT_TRUE(window.ProgressWheel1().isHidden());

    // The name and path columns are left-aligned, and the percent and seconds columns are
    // right-aligned.
    const Qt::Alignment alignments[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignRight, Qt::AlignLeft};
    for (int column = 0; column < 4; ++column) {
        SCOPED_TRACE(column);
        EXPECT_EQ(window.processList().ColumnAlignment(column), alignments[column]);
    }

    window.show();
    window.resize(900, 64);
    EXPECT_EQ(window.operatingLabel().Top(), -21);
    // implicitInstance keeps returning the same window while it is open, and closing the window
    // clears isOpen.
    EXPECT_EQ(ProcessCPUUsage::implicitInstance(), &window);
    window.close();
    EXPECT_FALSE(ProcessCPUUsage::isOpen);
}

TEST_F(ProcessCPUUsageWindow, ScreenSleepAndWakeAddTheNewestMeasurementAtTheTop)
{
    auto& window = open();
    auto& center = platform::WorkspaceNotifications::shared();
    // A wake with no measurement under way adds nothing.
    center.post(platform::kScreensDidWakeNotification);
    EXPECT_EQ(window.sleepList().count(), 0);

    center.post(platform::kScreensDidSleepNotification);
    // Each screen sleep starts a new measurement in currentHunt, flagged sleepScreen, so the
    // second sleep replaces the first. A system sleep notification adds no row.
    const auto first = window.currentHunt;
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->sleepScreen);
    center.post(platform::kScreensDidSleepNotification);
    const auto second = window.currentHunt;
    EXPECT_NE(first, second);
    center.post(platform::kWillSleepNotification);
    EXPECT_EQ(window.sleepList().count(), 0);

    // The wake finishes the current measurement: it clears the measurement's flag, inserts it at
    // row 0, selects it, shows its description and hides the label.
    center.post(platform::kScreensDidWakeNotification);
    ASSERT_EQ(window.sleepList().count(), 1);
    EXPECT_FALSE(second->sleepScreen);
    EXPECT_EQ(window.sleepList().RowTag(0), second);
    EXPECT_EQ(window.sleepList().ListIndex(), 0);
    EXPECT_EQ(window.huntTitle().text(), second->description);
    EXPECT_TRUE(window.operatingLabel().isHidden());

    center.post(platform::kScreensDidSleepNotification);
    const auto third = window.currentHunt;
    center.post(platform::kScreensDidWakeNotification);
    ASSERT_EQ(window.sleepList().count(), 2);
    // The newer measurement goes above the older one and becomes the selection.
    EXPECT_EQ(window.sleepList().RowTag(0), third);
    EXPECT_EQ(window.sleepList().RowTag(1), second);
    EXPECT_EQ(window.sleepList().ListIndex(), 0);

    window.close();
    center.post(platform::kScreensDidSleepNotification);  // reaches no closed window
}

TEST_F(ProcessCPUUsageWindow, TestButtonMeasuresTenSeconds)
{
    // The measurement ends only when the clock has moved the full kDemoMilliseconds; one
    // millisecond short adds no row.
    fw::ManualClock clock;
    auto& window = open();
    window.TestButton().click();
    EXPECT_FALSE(window.ProgressWheel1().isHidden());
    EXPECT_FALSE(window.TestButton().isEnabled());
    clock.advance(ProcessCPUUsage::kDemoMilliseconds - 1);
    clock.turn();
    EXPECT_EQ(window.sleepList().count(), 0);
    clock.advance(1);
    clock.turn();
    ASSERT_EQ(window.sleepList().count(), 1);
    EXPECT_EQ(window.sleepList().ListIndex(), 0);
    // 600 ticks is ten seconds at the 60 ticks per second that also give the usage figures in this
    // file.
    EXPECT_DOUBLE_EQ(window.sleepList().RowTag(0)->CPUTimeAsTicks, 600);
    // Finishing hides the wheel and re-enables the button.
    EXPECT_TRUE(window.ProgressWheel1().isHidden());
    EXPECT_TRUE(window.TestButton().isEnabled());

    // A demonstration pending when the window closes ends with it.
    window.TestButton().click();
    window.close();
    // Running deferred deletions destroys the closed window, as the null QPointer shows. The
    // demonstration's time then passes with no window left to update.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull());
    clock.advance(ProcessCPUUsage::kDemoMilliseconds);
    clock.turn();
}

TEST_F(ProcessCPUUsageWindow, ProcessRowsOfTheSelectedSleep)
{
    auto& window = open();
    auto& list = window.processList();

    // Before any sleep: an empty list, the label, and the switch still stored.
    window.showAllProcesses().setChecked(true);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_EQ(window.huntTitle().text(), "No Sleep selected");
    EXPECT_FALSE(window.operatingLabel().isHidden());
    EXPECT_TRUE(defaults().boolForKey(ProcessCPUUsage::kShowAllProcessesKey));

    // 1200 ticks are 20 seconds, so Safari's 30 s is 150%, Mail's 3 s is 15% and Agent's 1 s is
    // 5%.
    const auto measurement = addMeasurement(
        {record("Agent", 1.0, false), record("Mail", 3.0, true, 2), record("Safari", 30.0, true)}, 1200);
    EXPECT_EQ(window.huntTitle().text(), measurement->description);
    EXPECT_TRUE(window.operatingLabel().isHidden());

    struct Case {
        bool all;
        QStringList names, percents, seconds;
    };
    // Rows run from most to least time, and seconds show two decimals. A record with children
    // shows a count that includes itself, so Mail with two children reads "Mail (3 processes)".
    // With the switch off, only records that can be activated are listed, so Agent drops out.
    const Case cases[] = {
        {true, {"Safari", "Mail (3 processes)", "Agent"}, {"150.00%", "15.00%", "5.00%"}, {"30.00", "3.00", "1.00"}},
        {false, {"Safari", "Mail (3 processes)"}, {"150.00%", "15.00%"}, {"30.00", "3.00"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.all);
        window.showAllProcesses().setChecked(c.all);
        EXPECT_EQ(defaults().boolForKey(ProcessCPUUsage::kShowAllProcessesKey), c.all);
        EXPECT_EQ(rowTexts(list, 0), c.names);
        EXPECT_EQ(rowTexts(list, 1), c.percents);
        EXPECT_EQ(rowTexts(list, 2), c.seconds);
        for (int row = 0; row < list.RowCount(); ++row) {
            // The path cell's help tag repeats its text.
            EXPECT_EQ(list.CellHelpTag(row, 3), list.CellText(row, 3));
            EXPECT_FALSE(list.rowPicture(row).isNull());
        }
        EXPECT_FALSE(list.isHidden());
    }

    // Setting the switch while it is disabled neither lists nor stores.
    window.showAllProcesses().setEnabled(false);
    window.showAllProcesses().setChecked(true);
    // The two rows of the previous case stay.
    EXPECT_EQ(list.RowCount(), 2);
    EXPECT_FALSE(defaults().boolForKey(ProcessCPUUsage::kShowAllProcessesKey));
    window.showAllProcesses().setEnabled(true);

    // A sleep with no application at all.
    window.showAllProcesses().setChecked(false);
    // With the switch off, a measurement whose only record cannot be activated lists no rows, and
    // the label stays hidden while a sleep is selected.
    addMeasurement({record("daemon", 4.0, false)}, 1200);
    EXPECT_EQ(list.RowCount(), 0);
    EXPECT_TRUE(window.operatingLabel().isHidden());

    // No active time gives no percentage.
    window.showAllProcesses().setChecked(true);
    // The single row's percent cell holds an empty string.
    addMeasurement({record("tool", 2.0, false)}, 0);
    EXPECT_EQ(rowTexts(list, 1), QStringList{""});
}

TEST_F(ProcessCPUUsageWindow, UnselectedSleepRowsAreClearedToTransparent)
{
    auto& window = open();
    // The second measurement is inserted at row 0 and selected, so row 0 is the selected row.
    addMeasurement({}, 60);
    addMeasurement({}, 60);
    struct Case {
        int row;
        bool cleared;
    };
    // The selected row keeps its red fill. Row 1 and row 5, past the last row, are cleared, and
    // the handler returns false each time.
    const Case cases[] = {{0, false}, {1, true}, {5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        QImage cell(50, 24, QImage::Format_ARGB32_Premultiplied);
        cell.fill(Qt::red);
        QPainter painter(&cell);
        fw::Graphics g(painter, 50, 24);
        EXPECT_FALSE(window.sleepList_CellBackgroundPaint(g, c.row, 0));
        painter.end();
        // Alpha 0 means the cell was cleared, and 255 means the red fill was left untouched.
        EXPECT_EQ(qAlpha(cell.pixel(25, 12)), c.cleared ? 0 : 255);
    }
}

TEST_F(ProcessCPUUsageWindow, Screenshot)
{
    auto& window = open();
    addMeasurement({record("Safari", 30.0, true), record("Mail", 3.0, true, 2)}, 1200);
    // This second row has text only and no measurement tag.
    window.sleepList().InsertRow(1, QStringLiteral("Dec 12, '26 @ 11:40 PM - 6:10:00 [active 09:30] - Usage 1.10%"));
    window.show();
    // Screenshots are saved under the build folder.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + "/ProcessCPUUsage.png"));
}

TEST_F(ProcessCPUUsageWindow, TheDefaultListShowsTheUsersApplications)
{
    // This test program is an installed application, with its own icon.
    DesktopEntries entries;
    QImage green(32, 32, QImage::Format_ARGB32);
    green.fill(Qt::darkGreen);
    const QString iconPath = entries.path() + "/tests.png";
    ASSERT_TRUE(green.save(iconPath));
    const QString executable = VHProcessUsage::executablePath(getpid());
    // The entry names this executable, so the running test program is listed as "CPU Tests" with
    // the green icon.
    entries.add(QStringLiteral("org.example.CPUTests"),
                "Name=CPU Tests\nIcon=" + iconPath.toUtf8() + "\nExec=" + executable.toUtf8() + "\n");

    auto& window = open();
    ASSERT_FALSE(window.showAllProcesses().isChecked());
    auto& center = platform::WorkspaceNotifications::shared();
    // A real measurement runs between the screen sleep and wake notifications.
    center.post(platform::kScreensDidSleepNotification);
    // Use processor time that ps can see (it counts hundredths of a second).
    const auto cpuNow = [] {
        timespec now {};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
        return now.tv_sec + now.tv_nsec / 1e9;
    };
    const double start = cpuNow();
    // volatile keeps the busy loop in place while it spins for 0.05 s of this process's processor
    // time.
    volatile unsigned sink = 0;
    while (cpuNow() - start < 0.05)
        sink = sink + 1;
    center.post(platform::kScreensDidWakeNotification);

    auto& list = window.processList();
    const QStringList names = rowTexts(list, 0);
    // Other copies of this test binary running at the same time are the same application:
    // rows of their own, or one row "CPU Tests (2 processes)" headed by whichever copy was
    // seen first. One row of the application shows this program's folder.
    const QRegularExpression application(QStringLiteral("^CPU Tests( \\(\\d+ processes\\))?$"));
    int row = -1;
    bool grouped = false;
    for (int i = 0; i < names.size(); ++i) {
        if (!application.match(names.at(i)).hasMatch())
            continue;
        // A count in any matching row's name means copies were grouped.
        grouped = grouped || names.at(i) != QLatin1String("CPU Tests");
        // The row whose path is this program's folder is preferred; otherwise the first matching
        // row is used.
        if (row < 0 || list.CellText(i, 3) == executable.section(QLatin1Char('/'), 0, -2))
            row = i;
    }
    ASSERT_GE(row, 0) << qPrintable(names.join(", "));
    // When rows are grouped, the head may be another copy, so the folder is only checked when no
    // row is grouped.
    if (!grouped)
        EXPECT_EQ(list.CellText(row, 3), executable.section(QLatin1Char('/'), 0, -2));
    // The icon comes from the desktop entry's green file.
    EXPECT_EQ(QColor(list.rowPicture(row).pixel(16, 16)), QColor(Qt::darkGreen));

    window.show();
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window.grab().save(folder + "/ProcessCPUUsage-applications.png"));
}
