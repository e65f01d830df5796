/*
 * Tests fw::Shell, which runs a program with arguments or a /bin/sh script with positional
 * arguments. It exposes merged standard output and error as Result, the status as ExitCode, and
 * any failure as errorText. In synchronous mode Execute returns once the child has ended. In
 * asynchronous mode, DataAvailable and Completed handlers are raised later by the event loop or by
 * Poll. spinUntil drives the event loop, and processGone reads Linux's /proc.
 */
#include "fw/Scheduler.h"
#include "fw/Shell.h"
#include "fw/Thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

namespace {

using Mode = fw::Shell::ExecuteModes;

// Runs the event loop until `done` holds or a generous deadline passes.
bool spinUntil(const std::function<bool()>& done, int ms = 10000)
{
    // done() is checked again after the loop, so a condition that turned true just as the deadline
    // passed still counts.
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// Ended: no longer listed, or a zombie waiting for a parent that is not us.
bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The command name sits in parentheses and may itself hold ')' or spaces, so the last ')' ends
    // it. The state letter comes two characters later: in "1234 (sleep) Z 1" the ')' is at index
    // 11 and the Z at 13.
    const qsizetype afterName = line.lastIndexOf(')');
    return afterName < 0 || line.mid(afterName + 2, 1) == "Z";
}

class ShellTest : public ::testing::Test {
protected:
    ~ShellTest() override
    {
        // The resolver and exception handler are process-wide. Clearing them keeps a mapping into
        // this fixture's temporary folder from reaching later tests.
        fw::Shell::setCommandResolver({});
        fw::setUnhandledExceptionHandler({});
    }

    // Writes an executable script into the temporary folder and returns its path.
    QString script(const QString& name, const QByteArray& body, QFile::Permissions extra = QFile::ExeOwner)
    {
        const QString path = dir_.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n" + body + "\n");
        file.close();
        // setPermissions replaces the whole set, so the file gets owner read and write plus only
        // extra. Passing {} yields a script that cannot be run, which the kCannotExecute case
        // uses.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | extra);
        return path;
    }

    QTemporaryDir dir_;
};

TEST_F(ShellTest, SynchronousRunsGiveOutputAndExitCode)
{
    struct Case {
        const char* name;
        QString program;
        QStringList arguments;
        QString result;
        int exitCode;
    };
    // A child killed by a signal reports 128 plus the signal number, following the shell
    // convention. cat returning at once with no output shows the child does not wait on an open
    // standard input. Standard error is interleaved in the order it was written.
    const Case cases[] = {
        {"echo", "/bin/echo", {"hello", "a b"}, "hello a b\n", 0},
        {"exit code", "/bin/sh", {"-c", "echo partial; exit 3"}, "partial\n", 3},
        {"exit code 255", "/bin/sh", {"-c", "exit 255"}, "", 255},
        {"standard error merged in order", "/bin/sh", {"-c", "echo out; echo err >&2; echo out2"},
         "out\nerr\nout2\n", 0},
        {"killed by a signal", "/bin/sh", {"-c", "kill -TERM $$"}, "", 128 + SIGTERM},
        {"no standard input", "/bin/cat", {}, "", 0},
        {"bare name found on the path", "sh", {"-c", "echo found"}, "found\n", 0},
        {"UTF-8 text", "/bin/echo", {"Schlaf \u00fcber Nacht"}, "Schlaf \u00fcber Nacht\n", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fw::Shell shell;
        shell.Execute(c.program, c.arguments);
        // With no mode set, Execute returns only after the child ended, so no event loop is needed
        // here.
        EXPECT_FALSE(shell.IsRunning());
        EXPECT_EQ(shell.Result(), c.result);
        EXPECT_EQ(shell.ExitCode(), c.exitCode);
        EXPECT_TRUE(shell.errorText().isEmpty());
    }
}

TEST_F(ShellTest, ScriptArgumentsAreNeverInterpreted)
{
    // Each value holds something /bin/sh would split, expand, quote or glob if it were part of the
    // script text. Passed as $1, it must come back unchanged, and the $(touch ...) must never
    // create the pwned file.
    const QStringList values = {"a b", "$(touch " + dir_.filePath("pwned") + ")", "'; exit 9; '", "\"quoted\"",
                                "back\\slash", "*"};
    for (const QString& value : values) {
        SCOPED_TRACE(value.toStdString());
        fw::Shell shell;
        shell.ExecuteScript("printf '%s|' \"$1\" \"$2\"", {value, "second"});
        EXPECT_EQ(shell.Result(), value + "|second|");
        EXPECT_EQ(shell.ExitCode(), 0);
    }
    EXPECT_FALSE(QFile::exists(dir_.filePath("pwned")));
}

TEST_F(ShellTest, LargeOutputArrivesWhole)
{
    // Three million bytes far exceeds what a pipe holds, so the child blocks on writing unless
    // output is drained while Shell waits. The stderr line must follow all the stdout data.
    const QString big = script("big.sh", "head -c 3000000 /dev/zero | tr '\\0' 'x'; echo; echo tail >&2");
    const QString expected = QString(3000000, 'x') + "\ntail\n";
    {
        SCOPED_TRACE("synchronous on the main thread");
        fw::Shell shell;
        shell.Execute(big);
        // Comparing sizes first gives a short message on failure instead of a 3 MB string.
        EXPECT_EQ(shell.Result().size(), expected.size());
        EXPECT_EQ(shell.Result(), expected);
    }
    {
        SCOPED_TRACE("asynchronous");
        fw::Shell shell;
        shell.setExecuteMode(Mode::Asynchronous);
        int chunks = 0;
        bool completed = false;
        shell.setDataAvailableHandler([&](fw::Shell&) { ++chunks; });
        shell.setCompletedHandler([&](fw::Shell&) { completed = true; });
        shell.Execute(big);
        ASSERT_TRUE(spinUntil([&] { return completed; }));
        // Output may arrive in any number of chunks. The test requires at least one DataAvailable
        // and a whole Result.
        EXPECT_GE(chunks, 1);
        EXPECT_EQ(shell.Result(), expected);
        EXPECT_EQ(shell.ExitCode(), 0);
    }
}

TEST_F(ShellTest, MissingOrUnusableProgramsGiveAnErrorValue)
{
    const QString notExecutable = script("plain.sh", "echo never", {});
    struct Case {
        const char* name;
        QString program;
        int exitCode;
    };
    const Case cases[] = {
        {"missing path", dir_.filePath("no-such-tool"), fw::Shell::kNotFound},
        {"missing bare name", "nocturo-no-such-command", fw::Shell::kNotFound},
        {"not executable", notExecutable, fw::Shell::kCannotExecute},
    };
    for (const Case& c : cases) {
        // Both modes must give the same error values. In asynchronous mode, Completed is still
        // raised for a program that could not be started.
        for (Mode mode : {Mode::Synchronous, Mode::Asynchronous}) {
            SCOPED_TRACE(std::string(c.name) + (mode == Mode::Synchronous ? " sync" : " async"));
            fw::Shell shell;
            shell.setExecuteMode(mode);
            bool completed = false;
            shell.setCompletedHandler([&](fw::Shell&) { completed = true; });
            shell.Execute(c.program, {"arg"});
            if (mode == Mode::Asynchronous)
                ASSERT_TRUE(spinUntil([&] { return completed; }));
            EXPECT_FALSE(shell.IsRunning());
            EXPECT_EQ(shell.ExitCode(), c.exitCode);
            EXPECT_TRUE(shell.errorText().startsWith(c.program + ": ")) << shell.errorText().toStdString();
            // On failure, Result holds the error text followed by a newline.
            EXPECT_EQ(shell.Result(), shell.errorText() + "\n");
        }
    }
}

TEST_F(ShellTest, CommandResolverMapsPrograms)
{
    // The script echoes its arguments after a fixed word, so the output shows which program really
    // ran.
    const QString standIn = script("pmset", "echo \"stand-in $*\"");
    fw::Shell::setCommandResolver([&](const QString& program) {
        // An empty string from the resolver means no mapping, so resolveCommand returns the
        // program unchanged, as the /bin/echo check shows.
        return program == "/usr/bin/pmset" ? standIn : QString();
    });
    EXPECT_EQ(fw::Shell::resolveCommand("/usr/bin/pmset"), standIn);
    EXPECT_EQ(fw::Shell::resolveCommand("/bin/echo"), "/bin/echo");

    fw::Shell shell;
    shell.Execute("/usr/bin/pmset", {"-g", "assertions"});
    EXPECT_EQ(shell.Result(), "stand-in -g assertions\n");
    shell.Execute("/bin/echo", {"unmapped"});
    EXPECT_EQ(shell.Result(), "unmapped\n");

    fw::Shell::setCommandResolver({});
    EXPECT_EQ(fw::Shell::resolveCommand("/usr/bin/pmset"), "/usr/bin/pmset");
}

TEST_F(ShellTest, CloseEndsTheChildAndWhatItStarted)
{
    fw::Shell shell;
    shell.setExecuteMode(Mode::Asynchronous);
    bool completed = false;
    shell.setCompletedHandler([&](fw::Shell&) { completed = true; });
    // The script starts a grandchild and reports its process ID.
    shell.ExecuteScript("sleep 100 & echo $!; wait");
    // The newline marks that the grandchild's process ID has been printed in full.
    ASSERT_TRUE(spinUntil([&] { return shell.Result().endsWith('\n'); }));
    const qint64 grandchild = shell.Result().trimmed().toLongLong();
    ASSERT_GT(grandchild, 0);
    EXPECT_TRUE(shell.IsRunning());

    shell.Close();
    EXPECT_FALSE(shell.IsRunning());
    EXPECT_EQ(shell.Result(), QString::number(grandchild) + "\n") << "output read before Close is kept";
    EXPECT_TRUE(spinUntil([&] { return processGone(grandchild); }));
    // Spinning 50 ms more gives any late Completed event time to arrive before the check.
    spinUntil([] { return false; }, 50);
    EXPECT_FALSE(completed) << "Close raises no Completed";
}

TEST_F(ShellTest, DestroyingTheShellEndsTheChild)
{
    qint64 pid = 0;
    {
        fw::Shell shell;
        shell.setExecuteMode(Mode::Asynchronous);
        // exec replaces the shell with sleep in the same process, so $$ is the ID of the process
        // that keeps running.
        shell.ExecuteScript("echo $$; exec sleep 100");
        ASSERT_TRUE(spinUntil([&] { return shell.Result().endsWith('\n'); }));
        pid = shell.Result().trimmed().toLongLong();
    }
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
}

TEST_F(ShellTest, TimeOutEndsASynchronousRun)
{
    fw::Shell shell;
    // Against a 100 s sleep, the 200 ms limit makes Execute return with kNotRun and a time-out
    // message, keeping the output read before the limit.
    shell.setTimeOut(200);
    shell.ExecuteScript("echo started; exec sleep 100");
    EXPECT_FALSE(shell.IsRunning());
    EXPECT_EQ(shell.ExitCode(), fw::Shell::kNotRun);
    EXPECT_TRUE(shell.errorText().contains("timed out")) << shell.errorText().toStdString();
    EXPECT_EQ(shell.Result(), "started\n");
}

TEST_F(ShellTest, PollRaisesEventsWithoutTheEventLoop)
{
    fw::Shell shell;
    shell.setExecuteMode(Mode::Asynchronous);
    QStringList seen;
    shell.setDataAvailableHandler([&](fw::Shell& s) { seen << "data:" + s.Result(); });
    shell.setCompletedHandler([&](fw::Shell& s) { seen << "completed:" + QString::number(s.ExitCode()); });
    shell.ExecuteScript("echo one; exit 4");
    QDeadlineTimer deadline(10000);
    // Only Poll is called here, never the event loop, so both handlers must be raised from inside
    // Poll, with Completed last.
    while (!seen.contains("completed:4") && !deadline.hasExpired())
        shell.Poll();
    EXPECT_EQ(seen.last(), "completed:4");
    EXPECT_TRUE(seen.contains("data:one\n"));
    EXPECT_EQ(shell.Result(), "one\n");
}

TEST_F(ShellTest, ShellMayBeDestroyedByItsCompletedEvent)
{
    auto shell = std::make_unique<fw::Shell>();
    shell->setExecuteMode(Mode::Asynchronous);
    QString result;
    shell->setCompletedHandler([&](fw::Shell& s) {
        result = s.Result();
        // Destroys the shell from inside its own Completed handler, which the test expects to be
        // allowed.
        shell.reset();
    });
    shell->Execute("/bin/echo", {"bye"});
    ASSERT_TRUE(spinUntil([&] { return shell == nullptr; }));
    EXPECT_EQ(result, "bye\n");
}

TEST_F(ShellTest, SynchronousRunInsideAThreadParksOnlyTheThread)
{
    QString result;
    int exitCode = 0;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread&) {
        fw::Shell shell;
        shell.ExecuteScript("sleep 0.3; echo done; exit 5");
        result = shell.Result();
        exitCode = shell.ExitCode();
    });
    thread.Start();
    int mainTurns = 0;
    bool sawWaiting = false;
    ASSERT_TRUE(spinUntil([&] {
        ++mainTurns;
        // Waiting is the state the thread shows while its synchronous child runs. More than two
        // main turns shows the main loop kept going during the 0.3 s sleep.
        sawWaiting = sawWaiting || thread.state() == fw::Thread::State::Waiting;
        return thread.state() == fw::Thread::State::NotRunning;
    }));
    EXPECT_TRUE(sawWaiting);
    EXPECT_GT(mainTurns, 2) << "the event loop went on while the child ran";
    EXPECT_EQ(result, "done\n");
    EXPECT_EQ(exitCode, 5);
}

TEST_F(ShellTest, ThreadKilledWhileWaitingEndsItsChild)
{
    qint64 pid = 0;
    bool continued = false;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread&) {
        fw::Shell shell;
        // The child writes its own ID, which after exec is the sleep's, to the file given as $1.
        shell.ExecuteScript("echo $$ > \"$1\"; exec sleep 100", {dir_.filePath("pid")});
        continued = true;
    });
    thread.Start();
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(dir_.filePath("pid")) && thread.state() == fw::Thread::State::Waiting; }));
    QFile pidFile(dir_.filePath("pid"));
    // The redirection creates the file before echo writes to it, so it may be read empty. Reading
    // repeats until a positive ID appears.
    ASSERT_TRUE(spinUntil([&] {
        pidFile.open(QIODevice::ReadOnly);
        pid = pidFile.readAll().trimmed().toLongLong();
        pidFile.close();
        return pid > 0;
    }));
    // Kill ends the thread while it is parked in ExecuteScript. The child must then end too, and
    // the handler must never resume, so continued stays false.
    thread.Kill();
    EXPECT_EQ(thread.state(), fw::Thread::State::NotRunning);
    EXPECT_TRUE(spinUntil([&] { return processGone(pid); }));
    spinUntil([] { return false; }, 50);
    EXPECT_FALSE(continued);
}

TEST_F(ShellTest, ShellDestroyedWhileAThreadWaitsOnIt)
{
    auto shell = std::make_unique<fw::Shell>();
    bool returned = false;
    fw::Thread thread;
    // The thread holds a raw pointer. Once the main thread destroys the shell, the parked
    // ExecuteScript must return so the handler can finish.
    thread.setRunHandler([&, raw = shell.get()](fw::Thread&) {
        raw->ExecuteScript("exec sleep 100");
        returned = true;  // touches nothing of the destroyed shell
    });
    thread.Start();
    ASSERT_TRUE(spinUntil([&] { return thread.state() == fw::Thread::State::Waiting; }));
    shell.reset();
    EXPECT_TRUE(spinUntil([&] { return thread.state() == fw::Thread::State::NotRunning; }));
    EXPECT_TRUE(returned);
}

TEST_F(ShellTest, MissingProgramInsideAThread)
{
    int exitCode = 0;
    fw::Thread thread;
    thread.setRunHandler([&](fw::Thread&) {
        fw::Shell shell;
        shell.Execute(dir_.filePath("missing"));
        exitCode = shell.ExitCode();
    });
    thread.Start();
    ASSERT_TRUE(spinUntil([&] { return thread.state() == fw::Thread::State::NotRunning; }));
    EXPECT_EQ(exitCode, fw::Shell::kNotFound);
}

}
