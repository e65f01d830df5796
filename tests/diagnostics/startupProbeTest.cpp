/*
 * Tests the startup probe. obtainConfiguration runs a pgrep lookup and a log test through the
 * replaceable runCommand, and its results are handled on the main thread. That handling sets
 * powerDPID and completed, releases sharedThread, and may warn or show a dialog. The fixture
 * resets those statics, switches dialogs to the dialog host, whose requests the dialogs member
 * records, and collects warnings. probe() stubs both commands and turns the manual clock until the
 * shared thread is released. The destructor undoes every hook and the silencing default, so cases
 * do not leak into each other.
 */
#include "diagnosticsTestScope.h"

#include "diagnostics/threadedConfigurationObtainer.h"
#include "fw/Scheduler.h"
#include "fw/ui/ScriptedDialogs.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVDialogHost.h"

namespace {

class startupProbe : public diagnosticsTestScope {
protected:
    startupProbe()
    {
        threadedConfigurationObtainer::powerDPID = 0;
        threadedConfigurationObtainer::completed = false;
        KIV::useDialogHost();
        threadedConfigurationObtainer::showAccessWarning = [this](qint64 code, const QString& message) {
            warnings << QString::number(code) + u' ' + message;
        };
    }
    ~startupProbe() override
    {
        threadedConfigurationObtainer::runCommand = {};
        threadedConfigurationObtainer::showAccessWarning = {};
        KIV::setDialogRunner({});
        threadedConfigurationObtainer::sharedThread.reset();
        threadedConfigurationObtainer::powerDPID = 0;
        threadedConfigurationObtainer::completed = false;
        fw::UserDefaults::standardUserDefaults().removeObjectForKey(threadedConfigurationObtainer::kIgnoreAdminWarningKey);
    }

    // Runs the probe with the two commands' outcomes to its handling on the main thread.
    void probe(threadedConfigurationObtainer::commandOutcome lookup, threadedConfigurationObtainer::commandOutcome logTest)
    {
        commands.clear();
        // pgrep gets the lookup outcome and every other program gets the log test outcome. Each
        // command line is recorded joined by spaces.
        threadedConfigurationObtainer::runCommand = [=, this](const QString& program, const QStringList& arguments) {
            commands << (QStringList{program} + arguments).join(u' ');
            return program == "pgrep" ? lookup : logTest;
        };
        threadedConfigurationObtainer::obtainConfiguration();
        // The ten-turn limit stops a probe that never finishes from looping forever; the checks
        // then see sharedThread still set.
        for (int turn = 0; turn < 10 && threadedConfigurationObtainer::sharedThread; ++turn)
            clock.turn();
    }

    fw::ManualClock clock;
    fw::ScriptedDialogs dialogs;
    QStringList commands;
    QStringList warnings;
};

TEST_F(startupProbe, WarnsOnceFromTheLogTestFirstUnlessSilenced)
{
    mac.state().setValue({"system", "productVersion"}, QStringLiteral("14.5"));
    KIV::operatingSystemisAtLeastBigSur = true;
    struct Case {
        const char* what;
        threadedConfigurationObtainer::commandOutcome lookup;
        threadedConfigurationObtainer::commandOutcome logTest;
        bool ignoreWarning;
        qint64 pid;
        QStringList warnings;
        bool powerdDialog;
    };
    // Each outcome is an exit code and output. The log test's failure is warned about first, with
    // the leading "log: " removed from its first line. If only the lookup fails, its own code and
    // empty text are warned about, as in "1 ". The silencing key suppresses warnings, but a lookup
    // that gives no number still brings up the missing-daemon dialog.
    const Case cases[] = {
        {"both succeed", {0, "412\n"}, {0, ""}, false, 412, {}, false},
        {"no powerd", {1, ""}, {0, ""}, false, 0, {"1 "}, false},
        {"both fail: the log test's error", {1, ""}, {65, "log: Cannot run while sandboxed\nlog: again"}, false, 0,
         {"65 Cannot run while sandboxed\nlog: again"}, false},
        {"both fail, silenced", {1, ""}, {65, "log: denied"}, true, 0, {}, false},
        {"lookup gives no number", {0, "powerd\n"}, {0, ""}, true, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        threadedConfigurationObtainer::powerDPID = 0;
        warnings.clear();
        const size_t dialogsBefore = dialogs.requests().size();
        fw::UserDefaults::standardUserDefaults().setBool(c.ignoreWarning, threadedConfigurationObtainer::kIgnoreAdminWarningKey);
        probe(c.lookup, c.logTest);
        EXPECT_FALSE(threadedConfigurationObtainer::sharedThread);
        EXPECT_TRUE(threadedConfigurationObtainer::completed);
        EXPECT_EQ(threadedConfigurationObtainer::powerDPID, c.pid);
        EXPECT_EQ(commands.value(0), "pgrep -x powerd") << "an exact name, without a shell";
        // When no pid was found, the log test runs with process 0.
        EXPECT_EQ(commands.value(1), "/usr/bin/log show --process " + QString::number(c.pid) + " --style compact --last 1s");
        EXPECT_EQ(warnings, c.warnings);
        ASSERT_EQ(dialogs.requests().size(), dialogsBefore + (c.powerdDialog ? 1 : 0));
        if (c.powerdDialog)
            EXPECT_EQ(dialogs.last().message, threadedConfigurationObtainer::kPowerdMissingMessage);
    }
}

TEST_F(startupProbe, TheSimulatedMacsOwnDaemonIsPreferredAmongThoseListed)
{
    const struct {
        const char* output;
        qint64 preferred;
        qint64 pid;
    } cases[] = {{"17\n412\n", 412, 412}, {"17\n412\n", 0, 17}, {"17\n412\n", 999, 17}, {"", 412, 0}, {"x\n", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.output);
        EXPECT_EQ(threadedConfigurationObtainer::powerdPIDFromLookup(c.output, c.preferred), c.pid);
    }
    // With false as the first argument, the command filters by a subsystem predicate instead of a
    // process id.
    EXPECT_EQ(threadedConfigurationObtainer::logTestCommand(false, 412).join(u' '),
              "/usr/bin/log show --predicate subsystem=\"powerd\" --style compact --last 1s");
}

TEST_F(startupProbe, UpdatesWithoutACompletedResultShowNothingButReleaseTheProbe)
{
    threadedConfigurationObtainer::sharedThread = std::make_shared<threadedConfigurationObtainer>();
    // A result with completed set to false still releases sharedThread, but leaves completed false
    // and issues no warning.
    threadedConfigurationObtainer::sharedThread->handleResults({{{"completed", false}}, {}});
    EXPECT_FALSE(threadedConfigurationObtainer::sharedThread);
    EXPECT_FALSE(threadedConfigurationObtainer::completed);
    EXPECT_TRUE(warnings.isEmpty());
}

}
