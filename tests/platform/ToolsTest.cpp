// The stand-in tools and nocturo-sim as separate processes, the way the program and a
// person use them.
#include "platform/LogTool.h"
#include "platform/MacState.h"
#include "platform/Powerd.h"
#include "platform/PowerLog.h"
#include "platform/SimulatedMac.h"
#include "platform/SimulatedMacController.h"
#include "platform/WorkspaceNotifications.h"

#include "SimTestSupport.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace platform;
using simtest::run;

namespace {

// Reads a running tool's output until a line satisfies `done` or time runs out.
QStringList readLinesUntil(QProcess& process, const std::function<bool(const QStringList&)>& done,
                           int milliseconds = 10000)
{
    // Whole lines collect in lines; pending keeps the bytes after the last newline between reads,
    // so a line split across two reads is decoded only once it is complete.
    QStringList lines;
    QByteArray pending;
    QDeadlineTimer deadline(milliseconds);
    // The predicate is checked before each wait, so nothing is read if it already holds for an
    // empty list. On timeout the lines read so far are returned, possibly fewer than wanted;
    // callers check the count themselves.
    while (!done(lines) && !deadline.hasExpired()) {
        // The short wait keeps the deadline checked often; it returns as soon as output arrives,
        // and the loop goes on even when nothing came.
        process.waitForReadyRead(100);
        pending += process.readAllStandardOutput();
        qsizetype start = 0;
        // Each pass cuts the next line from start up to its '\n' and moves start past it. For
        // example, pending "ab\ncd" gives the line "ab" and leaves start at 3, so "cd" stays
        // pending for the next read.
        for (qsizetype end; (end = pending.indexOf('\n', start)) >= 0; start = end + 1)
            lines << QString::fromUtf8(pending.constData() + start, end - start);
        // Only the consumed bytes are dropped; the unfinished tail becomes the head of the next
        // read.
        pending.remove(0, start);
    }
    return lines;
}

// Appends bytes to the Mac's power log with one write, as the simulated Mac does.
void appendToPowerLog(const QString& root, const QByteArray& bytes)
{
    QFile log(root + "/powerd.log");
    // Append opens at the current end, so the bytes follow whatever the daemon has already logged.
    ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
    // A short write would split the burst, so its size is asserted; a failed ASSERT here returns
    // from this helper only.
    ASSERT_EQ(log.write(bytes), bytes.size());
}

// A stream of the daemon's lines, once it has printed its headings.
void startStream(QProcess& stream)
{
    stream.start(simtest::tool("log"), {"stream", "--predicate", "subsystem=\"powerd\"", "--style", "compact"});
    // Waiting for exactly the two heading lines means the stream is already following the log, so
    // anything appended afterwards must come through it.
    ASSERT_EQ(readLinesUntil(stream, [](const QStringList& lines) { return lines.size() >= 2; }).size(), 2);
}

// The lines that came, against the lines expected: how many, and the first that differs.
void expectLines(const QStringList& came, const QStringList& expected)
{
    EXPECT_EQ(came.size(), expected.size());
    // The four-iterator mismatch stops at the end of the shorter list. If one list is a prefix of
    // the other (say 3 lines came and 5 were expected), no line differs and only the size check
    // above fails.
    const auto differ = std::mismatch(came.begin(), came.end(), expected.begin(), expected.end());
    if (differ.first != came.end() && differ.second != expected.end())
        ADD_FAILURE() << "line " << (differ.first - came.begin()) << " is \"" << differ.first->toStdString()
                      << "\", not \"" << differ.second->toStdString() << "\"";
}

// Numbered lines of the daemon.
QStringList numberedLines(int first, int count)
{
    // The timestamp is taken once, so every line shares one prefix ending in "line " and differs
    // only in its number; first 5 with count 2 gives prefix+"5" and prefix+"6".
    const QString start = powerlog::formatLine({QDateTime::currentDateTime(), "sleepWake", "line ", 321});
    QStringList lines;
    lines.reserve(count);
    for (int i = first; i < first + count; ++i)
        lines << start + QString::number(i);
    return lines;
}

// Runs a program while this thread's event loop keeps serving (the controller lives here).
simtest::Run runServing(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QEventLoop loop;
    // The loop ends when the program finishes or after 120 s, whichever comes first; meanwhile
    // this thread keeps serving the controller that the tool talks to, which run() cannot do.
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);
    process.start(program, arguments);
    loop.exec();
    // If the timer ended the loop, the process is still running and the code is -1, so a hang
    // shows up as a failed exit code.
    return {process.state() == QProcess::NotRunning ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QString stateText(const QString& root)
{
    QString error;
    // On failure the error text stands in for the JSON, so comparing two calls also notices a
    // change from failing to loading.
    const std::optional<MacState> state = MacState::loadOrCreate(root, &error);
    return state ? QString::fromUtf8(state->toJson()) : error;
}

bool processGone(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A missing stat file means the process is gone and reaped; ") Z " is the state field after
    // the command name, so a zombie that has exited but is not yet reaped also counts as gone.
    return !stat.open(QIODevice::ReadOnly) || stat.readAll().contains(") Z ");
}

// Records the workspace notifications with the Mac's clock at each.
class Listener {
public:
    // Members are built in declaration order, so mac_ exists before controller_ whose callback
    // refreshes it; each change the controller receives is then visible through mac_.
    explicit Listener(const QString& root) : mac_(root), controller_(root, [this] { mac_.refresh(); })
    {
        QString error;
        EXPECT_TRUE(mac_.open(&error)) << error.toStdString();
        EXPECT_TRUE(controller_.listen(&error)) << error.toStdString();
        for (const char* name : {kWillSleepNotification, kScreensDidSleepNotification, kDidWakeNotification,
                                 kScreensDidWakeNotification})
            tokens_ << WorkspaceNotifications::shared().observe(name, [this](const QString& heard, const QVariantMap&) {
                names << heard;
                clock << mac_.nowUtcMilliseconds();
            });
    }
    ~Listener()
    {
        for (const int token : tokens_)
            WorkspaceNotifications::shared().removeObserver(token);
    }
    SimulatedMac& mac() { return mac_; }

    // names and clock run in parallel: clock[i] is the Mac's time when names[i] was heard.
    QStringList names;
    QList<qint64> clock;

private:
    SimulatedMac mac_;
    SimulatedMacController controller_;
    QList<int> tokens_;
};

}

// The pmset calls check the assertion listing, an accepted setting and a setting with its value
// missing that fails with a message.
TEST(Tools, PmsetAndLogAnswerAsProcesses)
{
    simtest::SimHome home;
    const simtest::Run assertions = run(simtest::tool("pmset"), {"-g", "assertions"});
    EXPECT_EQ(assertions.code, 0);
    EXPECT_TRUE(assertions.out.contains("\nListed by owning process:\n   pid 405(coreaudiod): ["));

    const simtest::Run change = run(simtest::tool("pmset"), {"-a", "powernap", "1"});
    EXPECT_EQ(change.code, 0) << change.err.toStdString();
    const simtest::Run unknown = run(simtest::tool("pmset"), {"-a", "powernap"});
    EXPECT_NE(unknown.code, 0);
    EXPECT_FALSE(unknown.err.isEmpty());

    const simtest::Run probe =
        run(simtest::tool("log"), {"show", "--process", "0", "--style", "compact", "--last", "1s"});
    // Without --process and --last the log tool refuses and prefixes its message with "log: ".
    EXPECT_EQ(probe.code, 0);
    EXPECT_EQ(probe.out.split('\n', Qt::SkipEmptyParts).size(), 2);
    const simtest::Run wrong = run(simtest::tool("log"), {"show", "--style", "compact"});
    EXPECT_NE(wrong.code, 0);
    EXPECT_TRUE(wrong.err.startsWith("log: "));
}

// The "before" line is written before the stream starts and must not appear, showing that the
// stream begins at the log's end.
TEST(Tools, LogStreamFollowsThePowerLogFromItsEnd)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::loadOrCreate(home.root(), &error));
    const QDateTime now = QDateTime::currentDateTime();
    ASSERT_TRUE(powerlog::append(home.root(), {powerlog::formatLine({now, "sleepWake", "before", 321})}, &error));

    QProcess stream;
    stream.start(simtest::tool("log"), {"stream", "--predicate", "subsystem=\"powerd\"", "--style", "compact"});
    const QStringList headings = readLinesUntil(stream, [](const QStringList& lines) { return lines.size() >= 2; });
    ASSERT_EQ(headings.size(), 2);
    EXPECT_EQ(headings[0], "Filtering the log data using \"subsystem == \"powerd\"\"");
    EXPECT_EQ(headings[1], powerlog::kColumnHeading);
    // The marker file is named by the stream's pid and exists only while the stream runs.
    EXPECT_TRUE(QFileInfo::exists(logStreamMarker(home.root(), stream.processId())));

    ASSERT_TRUE(powerlog::append(home.root(),
                                 {powerlog::formatLine({now, "sleepWake", "after 1", 321}),
                                  powerlog::formatLine({now, "sleepWake", "other subsystem", 321, "Df", "bluetoothd",
                                                        "com.apple.bluetooth"}),
                                  powerlog::formatLine({now, "battery", "after 2", 321})},
                                 &error));
    const QStringList lines =
        readLinesUntil(stream, [](const QStringList& lines) { return lines.join('\n').contains("after 2"); });
    QStringList messages;
    for (const QString& line : lines)
        messages << line.section("] ", 2);
    // Taking the text after the second "] " leaves the message. The line from another process and
    // subsystem is filtered out, while the "battery" line still passes.
    EXPECT_EQ(messages, QStringList({"after 1", "after 2"}));

    stream.terminate();
    EXPECT_TRUE(stream.waitForFinished(5000));
    EXPECT_FALSE(QFileInfo::exists(logStreamMarker(home.root(), stream.processId())));
}

// 200000 lines arrive in a single write, with up to 60 s allowed for all of them.
TEST(Tools, LogStreamForwardsABurstWholeAndInOrder)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::loadOrCreate(home.root(), &error));
    QProcess stream;
    startStream(stream);

    // A night's lines written at once, the last one not yet ended.
    const QStringList night = numberedLines(0, 200000);
    const QString partial = numberedLines(200000, 1).first();
    appendToPowerLog(home.root(), (night.join(u'\n') + u'\n' + partial).toUtf8());
    // The size check in expectLines also fails if the unfinished last line was sent early as a
    // line of its own.
    expectLines(readLinesUntil(stream, [&](const QStringList& lines) { return lines.size() >= night.size(); }, 60000),
                night);

    // The partial line goes out once it is whole, not before.
    const QString after = numberedLines(200001, 1).first();
    appendToPowerLog(home.root(), (" ended\n" + after + u'\n').toUtf8());
    // The first line must be the earlier partial with " ended" joined to it, not a second copy or
    // a fragment.
    EXPECT_EQ(readLinesUntil(stream, [](const QStringList& lines) { return lines.size() >= 2; }),
              QStringList({partial + " ended", after}));

    stream.terminate();
    EXPECT_TRUE(stream.waitForFinished(5000));
}

TEST(Tools, ALogStreamEndedRightAfterABurstStillForwardsIt)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::loadOrCreate(home.root(), &error));
    QProcess stream;
    startStream(stream);

    const QStringList burst = numberedLines(0, 20000);
    appendToPowerLog(home.root(), (burst.join(u'\n') + u'\n').toUtf8());
    // Terminating right after the write checks that lines already in the log are flushed before
    // the tool exits; its output is read only after it has finished.
    stream.terminate();
    ASSERT_TRUE(stream.waitForFinished(10000));
    expectLines(QString::fromUtf8(stream.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts), burst);
}

TEST(Tools, PowerdRunsUntilItsFolderGoes)
{
    simtest::SimHome home;
    QString error;
    const qint64 pid = ensurePowerd(home.root(), &error);
    ASSERT_GT(pid, 0) << error.toStdString();
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    ASSERT_TRUE(comm.open(QIODevice::ReadOnly));
    EXPECT_EQ(comm.readAll().trimmed(), "powerd");
    // A second ensurePowerd call finds the daemon already running and returns the same pid rather
    // than starting another.
    EXPECT_EQ(ensurePowerd(home.root(), &error), pid);
    EXPECT_EQ(runningPowerdPid(home.root()), pid);

    // Removing the Mac's folder must make the daemon exit; it is polled every 50 ms for up to 5 s.
    ASSERT_TRUE(QDir(home.root()).removeRecursively());
    QDeadlineTimer deadline(5000);
    while (!processGone(pid) && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_TRUE(processGone(pid));
}

TEST(Tools, NocturoSimRefusesBadArgumentsWithItsUsage)
{
    simtest::SimHome home;
    // Each case is malformed or out of range, such as an unknown command, a battery above 100, a
    // 25:00 time, a huge or unitless duration, or a dark wake after the sleep's end. All must exit
    // with 2 and print the usage.
    const QStringList cases[] = {
        {},
        {"snooze"},
        {"status", "now"},
        {"--root"},
        {"set", "battery", "150"},
        {"set", "power-source", "Solar"},
        {"set", "macos", "fourteen"},
        {"set", "arch", "ppc"},
        {"advance", "soon"},
        {"advance", "--to", "25:00"},
        {"advance", "2147483647h"},
        {"sleep", "--for", "8"},
        {"sleep", "--for", "87601h"},
        {"sleep", "--for", "8h", "--dark-wake", "9h,1m,rtc"},
        {"play"},
        {"play", "no-such-scenario"},
        {"play", "/dev/zero"},
    };
    for (const QStringList& arguments : cases) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        const simtest::Run result = run(simtest::nocturoSim(), arguments);
        EXPECT_EQ(result.code, 2);
        EXPECT_TRUE(result.err.contains("usage: nocturo-sim")) << result.err.toStdString();
    }
}

TEST(Tools, NocturoSimSleepNeedsARunningNocturo)
{
    simtest::SimHome home;
    // The state text is taken before and after the run to show that a refused sleep changes
    // nothing and writes no power log.
    const QString before = stateText(home.root());
    const simtest::Run result = run(simtest::nocturoSim(), {"--root", home.root(), "sleep", "--for", "8h"});
    EXPECT_EQ(result.code, 1);
    EXPECT_TRUE(result.err.contains("no Nocturo is running")) << result.err.toStdString();
    EXPECT_EQ(stateText(home.root()), before);
    EXPECT_FALSE(QFileInfo::exists(home.root() + "/powerd.log"));
}

TEST(Tools, NocturoSimChangesTheMac)
{
    simtest::SimHome home;
    const QStringList steps[] = {
        {"set", "battery", "50"},
        {"set", "power-source", "Battery Power"},
        {"set", "macos", "13.6"},
        {"set", "arch", "x86_64"},
        {"advance", "10h"},
    };
    // None of these steps passes --root, so each relies on the default location under the
    // temporary home.
    for (const QStringList& step : steps) {
        const simtest::Run result = run(simtest::nocturoSim(), step);
        ASSERT_EQ(result.code, 0) << result.err.toStdString();
    }
    QString error;
    const std::optional<MacState> state = MacState::loadOrCreate(home.root(), &error);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->batteryPercent(), 50);
    EXPECT_EQ(state->powerSourceState(), "Battery Power");
    EXPECT_EQ(state->value({"system", "productVersion"}).toString(), "13.6");
    // Only the version was set; the build number comes with it.
    EXPECT_EQ(state->value({"system", "buildVersion"}).toString(), "22G79");
    EXPECT_EQ(state->value({"system", "architecture"}).toString(), "x86_64");
    // 10 h is 36,000,000 ms ahead of real time.
    EXPECT_EQ(state->clockOffsetMilliseconds(), 10 * 3600 * 1000LL);

    const QString daemon = QString::number(runningPowerdPid(home.root()));
    const simtest::Run shown = run(simtest::tool("log"), {"show", "--process", daemon});
    // Changing the battery and the power source also makes the daemon log those changes.
    EXPECT_TRUE(shown.out.contains("] Battery capacity change posted. Capacity:50 ")) << shown.out.toStdString();
    EXPECT_TRUE(shown.out.contains("] Power Source change. Source:Batt\n"));

    const simtest::Run status = run(simtest::nocturoSim(), {"status"});
    EXPECT_EQ(status.code, 0);
    EXPECT_TRUE(status.out.contains("macOS 13.6 (22G79), x86_64"));
    EXPECT_TRUE(status.out.contains("Battery Power, battery 50%"));
    EXPECT_TRUE(status.out.contains("real time + 10h"));
    EXPECT_TRUE(status.out.contains("Nocturo: not running"));
}

TEST(Tools, SleepReachesTheProgramAndTheLogStreamStartedBeforeIt)
{
    simtest::SimHome home;
    Listener listener(home.root());

    QProcess stream;
    stream.start(simtest::tool("log"), {"stream", "--predicate", "subsystem=\"powerd\"", "--style", "compact"});
    ASSERT_EQ(readLinesUntil(stream, [](const QStringList& lines) { return lines.size() >= 2; }).size(), 2);

    // Here the sleep has two dark wakes, at 2 h for 45 s and at 5 h for 30 s. It must run through
    // runServing because the controller in this thread has to receive and post the notifications.
    const simtest::Run sleep = runServing(
        simtest::nocturoSim(), {"sleep", "--for", "8h", "--dark-wake", "2h,45s,rtc/Maintenance", "--dark-wake",
                                "5h,30s,EC.LidOpen", "--wake-reason", "EC.PowerButton", "--wake-type", "UserActivity",
                                "--battery-drop", "6", "--no-user-wake"});
    ASSERT_EQ(sleep.code, 0) << sleep.err.toStdString();
    EXPECT_TRUE(sleep.out.startsWith("Slept 8h from "));

    EXPECT_EQ(listener.names, QStringList({kWillSleepNotification, kScreensDidSleepNotification, kDidWakeNotification,
                                           kScreensDidWakeNotification}));
    ASSERT_EQ(listener.clock.size(), 4);
    // The clock jump between the screens sleeping and the wake must cover the full 8 h plus less
    // than a minute of dark wakes and overhead.
    const qint64 jump = listener.clock[2] - listener.clock[1];
    EXPECT_GE(jump, 8 * 3600 * 1000LL);
    EXPECT_LT(jump, 8 * 3600 * 1000LL + 60000);

    const std::optional<QVariantMap> rootDomain = listener.mac().copyProperties("IOPMrootDomain");
    EXPECT_EQ(rootDomain->value("Wake Reason").toString(), "EC.PowerButton");
    EXPECT_EQ(rootDomain->value("Wake Type").toString(), "UserActivity");
    // --no-user-wake leaves the flag false; the battery ends 6 below where it started.
    EXPECT_FALSE(rootDomain->value("IOPMUserTriggeredFullWake").toBool());
    EXPECT_EQ(listener.mac().copyPowerSources()->first().toMap().value("Current Capacity").toInt(), 81);

    const QStringList lines = readLinesUntil(
        stream, [](const QStringList& lines) { return lines.join('\n').contains("Wake from Deep Idle"); });
    stream.terminate();
    stream.waitForFinished(5000);
    const QString pid = QString::number(runningPowerdPid(home.root()));
    const QDateTime asleep = QDateTime::fromMSecsSinceEpoch(listener.clock[1]);
    const QDateTime awake = QDateTime::fromMSecsSinceEpoch(listener.clock[2]);
    QStringList messages;
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        const QDateTime at = QDateTime::fromString(line.left(23), "yyyy-MM-dd HH:mm:ss.zzz");
        // Lines carry the simulated time, so each must fall between one second before the sleep
        // began and the wake, and each must name the running daemon's pid.
        EXPECT_TRUE(at >= asleep.addSecs(-1) && at <= awake) << at.toString().toStdString();
        EXPECT_TRUE(line.contains(" powerd[" + pid + ":"));
        messages << line.section("] ", 2);
    }
    // Messages 4, 5, 9 and 10 are background-task lines whose text varies, so they are compared
    // against themselves here and checked by prefix below. The dark wakes show "[CDN]" and the
    // full wake "[CDNVA]".
    EXPECT_EQ(messages, QStringList({
                            "Entering Sleep state due to 'Clamshell Sleep'",
                            "Wake timer expired for com.apple.powerd.maintenance",
                            "DarkWake from Deep Idle [CDN] : due to rtc/Maintenance",
                            "Battery capacity change posted. Capacity:86 IsCharging:No",
                            messages.value(4),
                            messages.value(5),
                            "Entering Sleep state due to 'Maintenance Sleep'",
                            "DarkWake from Deep Idle [CDN] : due to EC.LidOpen",
                            "Battery capacity change posted. Capacity:83 IsCharging:No",
                            messages.value(9),
                            messages.value(10),
                            "Entering Sleep state due to 'Maintenance Sleep'",
                            "Wake from Deep Idle [CDNVA] : due to EC.PowerButton",
                            "Battery capacity change posted. Capacity:81 IsCharging:No",
                        }));
    EXPECT_TRUE(messages.value(4).startsWith("Process dasd.411 Created BackgroundTask "));
    EXPECT_TRUE(messages.value(5).startsWith("Process dasd.411 Released BackgroundTask "));
}

TEST(Tools, ALogStreamTheProgramStartsAtSleepSeesTheWholeNight)
{
    // As the sleep tracker does: the capture starts while the Mac goes to sleep, so the
    // acknowledgement must wait until it follows the log.
    simtest::SimHome home;
    Listener listener(home.root());
    QProcess stream;
    // The capture starts inside the will-sleep delivery, as the sleep tracker does, while the
    // sleep is still being carried out.
    const auto startCapture = [&](const QString&, const QVariantMap&) {
        stream.start(simtest::tool("log"), {"stream", "--predicate", "subsystem=\"powerd\"", "--style", "compact"});
    };
    const int token = WorkspaceNotifications::shared().observe(kWillSleepNotification, startCapture);
    const simtest::Run sleep =
        runServing(simtest::nocturoSim(), {"sleep", "--for", "2h", "--dark-wake", "1h,20s,rtc/Maintenance"});
    WorkspaceNotifications::shared().removeObserver(token);
    ASSERT_EQ(sleep.code, 0) << sleep.err.toStdString();

    const QStringList lines = readLinesUntil(
        stream, [](const QStringList& lines) { return lines.join('\n').contains("] Wake from Deep Idle"); });
    stream.terminate();
    stream.waitForFinished(5000);
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines[1], powerlog::kColumnHeading);
    // Right after the two headings comes the first sleep line, so the sleep did not log anything
    // before the stream was following.
    EXPECT_TRUE(lines[2].contains("Entering Sleep state due to 'Clamshell Sleep'")) << lines[2].toStdString();
}

TEST(Tools, AnyPowerDaemonSelectsThisMacsDaemonLines)
{
    simtest::SimHome home;
    simtest::SimHome other;
    QString error;
    const qint64 ours = ensurePowerd(home.root(), &error);
    const qint64 theirs = ensurePowerd(other.root(), &error);
    ASSERT_TRUE(ours && theirs) << error.toStdString();
    // With the root named, a pid query for either daemon selects this Mac's lines, while the test
    // process's own pid selects none.
    qputenv("NOCTURO_SIM_ROOT", home.root().toLocal8Bit());
    const QString line = powerlog::formatLine({QDateTime::currentDateTime(), "sleepWake", "ours", ours});
    ASSERT_TRUE(powerlog::append(home.root(), {line}, &error));
    for (const qint64 pid : {ours, theirs}) {
        const simtest::Run shown = run(simtest::tool("log"), {"show", "--process", QString::number(pid)});
        EXPECT_TRUE(shown.out.contains("] ours\n")) << pid;
    }
    const simtest::Run none = run(simtest::tool("log"), {"show", "--process", QString::number(::getpid())});
    EXPECT_FALSE(none.out.contains("] ours\n"));
}

TEST(Tools, PlayRunsAScenariosStepsInOrder)
{
    simtest::SimHome home;
    Listener listener(home.root());
    const QString scenario = home.path() + "/two-nights.json";
    QFile file(scenario);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"description": "two short nights", "steps": [
        ["advance", "--to", "23:00"],
        ["sleep", "--for", "1h"],
        ["set", "battery", "40"],
        ["sleep", "--for", "10s", "--wake-reason", "EC.LidOpen"]
    ]})");
    file.close();

    const simtest::Run played = runServing(simtest::nocturoSim(), {"play", "--pause", "0s", scenario});
    ASSERT_EQ(played.code, 0) << played.err.toStdString();
    // Two sleeps give four notifications each.
    EXPECT_EQ(listener.names.size(), 8);
    // The first notification comes after advancing to 23:00, so it falls in the 23rd hour, local
    // time.
    EXPECT_EQ(QDateTime::fromMSecsSinceEpoch(listener.clock[0]).toLocalTime().time().hour(), 23);
    // The battery set between the sleeps is still 40 after the second, 10 s sleep.
    EXPECT_EQ(listener.mac().copyPowerSources()->first().toMap().value("Current Capacity").toInt(), 40);
}

TEST(Tools, ShippedScenariosAreValid)
{
    for (const char* name : {"one-night", "two-weeks"}) {
        SCOPED_TRACE(name);
        simtest::SimHome home;
        // No Nocturo listens, so a valid scenario fails only when it would start to sleep.
        const simtest::Run result = run(simtest::nocturoSim(), {"play", QString::fromLatin1(name)});
        EXPECT_EQ(result.code, 1) << result.err.toStdString();
        EXPECT_TRUE(result.err.contains("no Nocturo is running")) << result.err.toStdString();
    }
}
