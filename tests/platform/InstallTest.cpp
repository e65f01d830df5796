/*
 * Checks that installing the simulated Mac makes the program's system info, clock, powerd and
 * /usr/bin/pmset follow the state kept under a home folder until the installation is destroyed. It
 * also checks that a FakeMac sets the program's clock for as long as it lives, including when one
 * FakeMac is nested inside another.
 */
#include "platform/FakeMac.h"
#include "platform/FrameworkHooks.h"
#include "platform/InstallSimulatedMac.h"
#include "platform/Powerd.h"
#include "platform/SimulatedMac.h"

#include "SimTestSupport.h"
#include "fw/Date.h"
#include "fw/Shell.h"

#include <QDateTime>
#include <gtest/gtest.h>

using namespace platform;

TEST(InstallSimulatedMac, TheProgramRunsOnTheFoldersMac)
{
    simtest::SimHome home;
    QString error;
    // The state is written before installing, so the installation starts with the clock six hours
    // ahead and with this product version.
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setClockOffsetMilliseconds(6 * 3600 * 1000LL);
        state.setValue({"system", "productVersion"}, "13.6");
        return true;
    }, &error));
    {
        std::unique_ptr<SimulatedMacInstallation> installation = SimulatedMacInstallation::install(&error);
        ASSERT_TRUE(installation) << error.toStdString();
        EXPECT_EQ(systemInfo().productVersion, "13.6");
        // The program's clock must lead the real one by the six-hour offset, give or take up to
        // 1000 ms.
        EXPECT_GE(fw::Date::nowUtcMilliseconds() - QDateTime::currentMSecsSinceEpoch(), 6 * 3600 * 1000LL - 1000);
        EXPECT_GT(runningPowerdPid(home.root()), 0);

        // The tool table reaches the stand-ins, through the program's own shell runner.
        fw::Shell shell;
        shell.Execute("/usr/bin/pmset", {"-g", "assertions"});
        EXPECT_EQ(shell.ExitCode(), 0) << shell.Result().toStdString();
        EXPECT_TRUE(shell.Result().contains("Listed by owning process:"));

        // A second program on the same Mac is refused.
        QString second;
        // A second install fails while the first installation is alive, and its error names the
        // other program.
        EXPECT_FALSE(SimulatedMacInstallation::install(&second));
        EXPECT_TRUE(second.contains("another Nocturo")) << second.toStdString();

        const simtest::Run status = simtest::run(simtest::nocturoSim(), {"status"});
        EXPECT_TRUE(status.out.contains("Nocturo: running on this Mac")) << status.out.toStdString();
    }
    // After the installation leaves scope, the clock is back within a second of real time and
    // pmset resolves to its own path again.
    EXPECT_LT(std::abs(fw::Date::nowUtcMilliseconds() - QDateTime::currentMSecsSinceEpoch()), 1000);
    EXPECT_EQ(fw::Shell::resolveCommand("/usr/bin/pmset"), "/usr/bin/pmset");
}

TEST(InstallSimulatedMac, FakeMacDrivesTheProgramsNow)
{
    const QDateTime start(QDate(2026, 12, 13), QTime(22, 0), Qt::UTC);
    {
        FakeMac mac(start);
        EXPECT_EQ(fw::Date::nowUtcMilliseconds(), start.toMSecsSinceEpoch());
        {
            FakeMac inner(start.addDays(1));
            EXPECT_EQ(fw::Date::nowUtcMilliseconds(), start.addDays(1).toMSecsSinceEpoch());
        }
        // The inner FakeMac has gone, and the 1000 ms step is measured from start, so the outer
        // FakeMac's clock is in force again.
        mac.advance(1000);
        EXPECT_EQ(fw::Date::nowUtcMilliseconds(), start.toMSecsSinceEpoch() + 1000);
    }
    EXPECT_LT(std::abs(fw::Date::nowUtcMilliseconds() - QDateTime::currentMSecsSinceEpoch()), 1000);
}
