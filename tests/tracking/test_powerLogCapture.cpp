/*
 * Tests powerLogCapture, which collects power-daemon log lines for a sleep. It either streams from
 * the log tool during the sleep or, when the sessionTracker.collectLogOnWake default is on at the
 * start, reads the span back at wake. The fixture loads a simulated Mac state under a SimHome and
 * routes fw::Shell commands through platform::resolveCommand, so the tests control the log tool's
 * behaviour and file. appendLines writes lines to the simulated log, and following tells whether a
 * stream has the file open. collectDiagnosticMessagesStart and collectDiagnosticMessagesEnd are
 * called as a pair, and the tests check the returned text, isStreaming and captureFailure.
 */
#include "tracking/powerLogCapture.h"

#include "platform/SimTestSupport.h"
#include "trackerTestSupport.h"

#include "fw/Shell.h"
#include "platform/MacState.h"
#include "platform/PowerLog.h"
#include "platform/SimRoot.h"
#include "platform/ToolTable.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using trackertest::DefaultsKey;
using trackertest::waitFor;

namespace {

class PowerLogCaptureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(platform::MacState::loadOrCreate(home.root(), &error)) << error.toStdString();
        fw::Shell::setCommandResolver(platform::resolveCommand);
    }
    // Passes 0 to setCapBytesForTesting so that a cap set by one test does not carry into the
    // next.
    void TearDown() override
    {
        fw::Shell::setCommandResolver({});
        powerLogCapture::setCapBytesForTesting(0);
    }

    // The log stream has opened powerd.log and follows it.
    bool following() const
    {
        // A stream that follows powerd.log leaves a file in the simulated run folder; an empty
        // folder means nothing follows it.
        return !QDir(home.root() + "/" + platform::simfiles::kRunFolder).entryList(QDir::Files).isEmpty();
    }
    // Lines dated half a minute ago.
    void appendLines(const QStringList& messages)
    {
        QStringList lines;
        // Each line is dated 30 seconds back with process id 321, so it falls inside a read-back
        // span that starts two minutes earlier.
        for (const QString& message : messages)
            lines << platform::powerlog::formatLine(
                {QDateTime::currentDateTime().addSecs(-30), "sleepWake", message, 321});
        QString error;
        ASSERT_TRUE(platform::powerlog::append(home.root(), lines, &error)) << error.toStdString();
    }

    simtest::SimHome home;
};

}

TEST(PowerLogCaptureArguments, FollowThePowerDaemonByProcessOrSubsystem)
{
    struct Case {
        qint64 pid;
        bool detailed;
        QStringList expected;
    };
    // A non-zero pid selects the process by number, while zero falls back to the powerd subsystem
    // predicate; detailed adds --level info right after stream.
    const Case cases[] = {
        {321, false, {"stream", "--process", "321", "--style", "compact"}},
        {0, false, {"stream", "--predicate", "subsystem=\"powerd\"", "--style", "compact"}},
        {0, true, {"stream", "--level", "info", "--predicate", "subsystem=\"powerd\"", "--style", "compact"}},
        {77, true, {"stream", "--level", "info", "--process", "77", "--style", "compact"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pid);
        EXPECT_EQ(powerLogCapture::streamArguments(c.pid, c.detailed), c.expected);
    }

    fw::Date start;
    start.setSQLDateTime("2026-12-13 23:00:00");
    fw::Date end;
    end.setSQLDateTime("2026-12-14 07:00:03");
    // In both cases show adds --info and gives the start and end as SQL date-times.
    EXPECT_EQ(powerLogCapture::showArguments(321, start, end),
              QStringList({"show", "--info", "--process", "321", "--style", "compact", "--start",
                           "2026-12-13 23:00:00", "--end", "2026-12-14 07:00:03"}));
    EXPECT_EQ(powerLogCapture::showArguments(0, start, end),
              QStringList({"show", "--info", "--predicate", "subsystem=\"powerd\"", "--style", "compact", "--start",
                           "2026-12-13 23:00:00", "--end", "2026-12-14 07:00:03"}));
}

TEST_F(PowerLogCaptureTest, StreamsTheSleepsLinesUntilTheEnd)
{
    powerLogCapture capture;
    // With pid 0 and default settings, a stream of the subsystem starts.
    capture.collectDiagnosticMessagesStart(0);
    ASSERT_TRUE(capture.isStreaming());
    ASSERT_TRUE(waitFor([&] { return following(); }));
    appendLines({"Entering Sleep state due to 'Clamshell Sleep'", "Wake from Deep Idle [CDNVA] : due to EC.LidOpen"});
    ASSERT_TRUE(waitFor([&] { return capture.capturedSoFar().contains("EC.LidOpen"); }));

    // Ending stops the stream and returns its text, which begins with the tool's filter line.
    const QString log = capture.collectDiagnosticMessagesEnd(fw::Date(), 0);
    EXPECT_FALSE(capture.isStreaming());
    EXPECT_TRUE(log.startsWith("Filtering the log data using")) << log.toStdString();
    EXPECT_TRUE(log.contains("Entering Sleep state due to 'Clamshell Sleep'\n"));
    EXPECT_TRUE(log.endsWith("due to EC.LidOpen\n"));
    EXPECT_TRUE(waitFor([&] { return !following(); })) << "the child is ended";
    // A second end, with no capture running, gives an empty string.
    EXPECT_EQ(capture.collectDiagnosticMessagesEnd(fw::Date(), 0), QString()) << "nothing runs any more";
}

TEST_F(PowerLogCaptureTest, ReadsTheSpanBackAtWakeWhenAsked)
{
    DefaultsKey onWake("sessionTracker.collectLogOnWake", true);
    appendLines({"Entering Sleep state due to 'Clamshell Sleep'"});

    powerLogCapture capture;
    // With read-back on at the start, no stream starts; the end reads back from a start two
    // minutes earlier.
    capture.collectDiagnosticMessagesStart(0);
    EXPECT_FALSE(capture.isStreaming());
    fw::Date start;
    start.setTotalSeconds(start.TotalSeconds() - 120);
    const QString log = capture.collectDiagnosticMessagesEnd(start, 0);
    EXPECT_TRUE(log.contains("Entering Sleep state due to 'Clamshell Sleep'\n")) << log.toStdString();
    // The returned text holds no carriage returns.
    EXPECT_FALSE(log.contains('\r'));
}

TEST_F(PowerLogCaptureTest, TheStreamWinsOverAReadBackSwitchedOnDuringTheSleep)
{
    appendLines({"Entering Sleep state due to 'Before the capture'"});
    powerLogCapture capture;
    capture.collectDiagnosticMessagesStart(0);
    // Turning read-back on after the stream has started leaves the stream in charge; the read-back
    // text, which would hold the earlier line, is not used.
    ASSERT_TRUE(waitFor([&] { return capture.capturedSoFar().startsWith("Filtering"); }));
    DefaultsKey onWake("sessionTracker.collectLogOnWake", true);
    fw::Date start;
    start.setTotalSeconds(start.TotalSeconds() - 120);
    const QString log = capture.collectDiagnosticMessagesEnd(start, 0);
    EXPECT_TRUE(log.startsWith("Filtering the log data using")) << log.toStdString();
    EXPECT_FALSE(log.contains("Before the capture")) << "the read-back's text is replaced";
}

TEST_F(PowerLogCaptureTest, NothingIsCapturedWhenReadBackIsSwitchedOffDuringTheSleep)
{
    powerLogCapture capture;
    {
        DefaultsKey onWake("sessionTracker.collectLogOnWake", true);
        // The key is on only while the capture starts and is off again at the end; then nothing is
        // read back and no stream runs.
        capture.collectDiagnosticMessagesStart(0);
    }
    appendLines({"Entering Sleep state due to 'Clamshell Sleep'"});
    EXPECT_EQ(capture.collectDiagnosticMessagesEnd(fw::Date(), 0), QString());
}

TEST_F(PowerLogCaptureTest, ACaptureThatOutgrowsTheCapIsCutAtALineEnd)
{
    // The manual clock lets the test trigger the cap check by advancing time instead of waiting.
    fw::ManualClock clock;
    // The 400-byte cap is smaller than the twenty lines written below.
    powerLogCapture::setCapBytesForTesting(400);
    powerLogCapture capture;
    capture.collectDiagnosticMessagesStart(0);
    ASSERT_TRUE(waitFor([&] { return following(); }));
    QStringList many;
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("Battery capacity change posted. Capacity:%1 IsCharging:No").arg(80 - i);
    appendLines(many);
    ASSERT_TRUE(waitFor([&] { return capture.capturedSoFar().contains("Capacity:61"); }));

    // Advancing by one check interval runs the cap check, which ends the child once the text has
    // passed the cap.
    clock.advance(powerLogCapture::kCapCheckMilliseconds);
    EXPECT_FALSE(capture.isStreaming()) << "the child is ended once the cap is passed";
    const QString log = capture.collectDiagnosticMessagesEnd(fw::Date(), 0);
    // The kept text fits within the cap, ends on a whole line, keeps the first line and loses
    // later ones such as Capacity:61.
    EXPECT_LE(log.toUtf8().size(), 400);
    EXPECT_TRUE(log.endsWith('\n'));
    EXPECT_TRUE(log.contains("Capacity:80"));
    EXPECT_FALSE(log.contains("Capacity:61"));
}

TEST_F(PowerLogCaptureTest, ChildrenStillRunningAreEndedWhenTheProgramQuits)
{
    powerLogCapture capture;
    capture.collectDiagnosticMessagesStart(0);
    ASSERT_TRUE(waitFor([&] { return capture.capturedSoFar().startsWith("Filtering"); }));
    // Ends every running capture at once, while the text captured before that point stays
    // available to collectDiagnosticMessagesEnd.
    powerLogCapture::endAllCaptures();
    EXPECT_FALSE(capture.isStreaming());
    EXPECT_TRUE(waitFor([&] { return !following(); }));
    EXPECT_TRUE(capture.collectDiagnosticMessagesEnd(fw::Date(), 0).startsWith("Filtering"))
        << "what it captured until then is kept";
}

TEST_F(PowerLogCaptureTest, ACaptureTheToolRefusesSaysWhy)
{
    struct Case {
        bool readBack;
        bool accessDenied;
        QString failure;
    };
    const QString refused = "log: Must be admin to run 'stream' or 'show' commands";
    // The accessDenied state makes the simulated tool refuse. captureFailure must give the tool's
    // refusal line for both streaming and read-back, and an empty string when access is allowed.
    const Case cases[] = {{false, true, refused}, {true, true, refused}, {false, false, ""}, {true, false, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("read back %1, access denied %2").arg(c.readBack).arg(c.accessDenied).toStdString());
        QString error;
        ASSERT_TRUE(platform::MacState::update(
            home.root(),
            [&](platform::MacState& state, QString*) {
                state.setValue({"log", "accessDenied"}, c.accessDenied);
                return true;
            },
            &error));
        DefaultsKey onWake("sessionTracker.collectLogOnWake", c.readBack);
        powerLogCapture capture;
        capture.collectDiagnosticMessagesStart(0);
        // Read-back never streams, a refused stream stops by itself, and an allowed stream is
        // waited for until its filter line arrives.
        if (c.readBack)
            EXPECT_FALSE(capture.isStreaming());
        else if (c.accessDenied)
            ASSERT_TRUE(waitFor([&] { return !capture.isStreaming(); })) << "the tool refuses at once";
        else
            ASSERT_TRUE(waitFor([&] { return capture.capturedSoFar().startsWith("Filtering"); }));
        fw::Date start;
        start.setTotalSeconds(start.TotalSeconds() - 120);
        const QString log = capture.collectDiagnosticMessagesEnd(start, 0);
        EXPECT_EQ(capture.captureFailure(), c.failure) << log.toStdString();
    }
}
