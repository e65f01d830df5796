/*
 * Checks the simulated log tool. parseLogArguments turns the program's log command lines into a
 * LogCommand or an error message. runLogShow prints the powerd log lines kept under a home folder
 * that match the command's process or subsystem filter and its time span. Lines are put there with
 * powerlog::formatLine and powerlog::append, and --last is measured against the simulated Mac's
 * shifted clock rather than the real one.
 */
#include "platform/LogTool.h"

#include "SimTestSupport.h"

#include <gtest/gtest.h>

using namespace platform;

TEST(LogTool, ReadsTheCommandLinesTheProgramUses)
{
    struct Case {
        QStringList arguments;
        LogCommand::Verb verb;
        LogFilter::Kind kind;
        bool includeInfo;
        bool hasSpan;
    };
    // Both "--level info" and "--info" set includeInfo. A subsystem predicate is accepted whether
    // written with = or ==. Only the case giving both --start and --end counts as having a span.
    const Case cases[] = {
        {{"stream", "--process", "321", "--style", "compact"}, LogCommand::Verb::Stream, LogFilter::Kind::Process,
         false, false},
        {{"stream", "--level", "info", "--predicate", "subsystem=\"powerd\"", "--style", "compact"},
         LogCommand::Verb::Stream, LogFilter::Kind::Subsystem, true, false},
        {{"show", "--info", "--process", "0", "--style", "compact", "--start", "2026-12-13 23:00:00", "--end",
          "2026-12-14 07:00:03"},
         LogCommand::Verb::Show, LogFilter::Kind::Process, true, true},
        {{"show", "--predicate", "subsystem == \"powerd\"", "--style", "compact", "--last", "1s"},
         LogCommand::Verb::Show, LogFilter::Kind::Subsystem, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        const std::optional<LogCommand> command = parseLogArguments(c.arguments, &error);
        ASSERT_TRUE(command) << error.toStdString();
        EXPECT_EQ(command->verb, c.verb);
        EXPECT_EQ(command->filter.kind, c.kind);
        EXPECT_EQ(command->filter.includeInfo, c.includeInfo);
        // This checks for both ends, so a command with only --last or only --start is expected to
        // report no span.
        EXPECT_EQ(command->start.has_value() && command->end.has_value(), c.hasSpan);
    }
}

TEST(LogTool, RefusesWhatItCannotServe)
{
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // Each message is a fragment that the error must contain. --last is an unknown option for
    // stream, and in show it cannot be combined with --start.
    const Case cases[] = {
        {{}, "missing verb"},
        {{"collect"}, "unknown verb"},
        {{"stream", "--style", "compact"}, "--process PID or --predicate"},
        {{"stream", "--process", "powerd"}, "process ID"},
        {{"stream", "--predicate", "process == \"powerd\""}, "unsupported predicate"},
        {{"stream", "--process", "1", "--style", "json"}, "unsupported style"},
        {{"stream", "--process", "1", "--last", "1s"}, "unknown option --last"},
        {{"show", "--process", "1", "--start", "yesterday"}, "--start wants"},
        {{"show", "--process", "1", "--last", "1 s"}, "--last wants"},
        {{"show", "--process", "1", "--last", "1s", "--start", "2026-12-13"}, "cannot be combined"},
        {{"show", "--process"}, "needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        EXPECT_FALSE(parseLogArguments(c.arguments, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST(LogTool, ShowPrintsTheHeadingsAndTheSpansLines)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::loadOrCreate(home.root(), &error));
    const QDateTime base(QDate(2026, 12, 13), QTime(23, 0));
    QStringList lines;
    // This writes four lines, 30 minutes apart from 23:00, each half a second past its minute. The
    // line at minute 60 belongs to process 99 and the others to process 321.
    for (int minute : {0, 30, 60, 90})
        lines << powerlog::formatLine({base.addSecs(minute * 60).addMSecs(500), "sleepWake",
                                       QStringLiteral("line at %1").arg(minute), minute == 60 ? 99 : 321});
    ASSERT_TRUE(powerlog::append(home.root(), lines, &error));

    struct Case {
        const char* name;
        QStringList arguments;
        QStringList shown;
    };
    // In the first case the line at 00:30:00.5 is shown although --end is 00:30:00, so a line in
    // the end's own second still counts. In the third case the line at minute 60 is left out by
    // its process, not by the span.
    const Case cases[] = {
        {"whole span by subsystem",
         {"show", "--predicate", "subsystem=\"powerd\"", "--start", "2026-12-13 23:00:00", "--end",
          "2026-12-14 00:30:00"},
         {"line at 0", "line at 30", "line at 60", "line at 90"}},
        {"by process",
         {"show", "--process", "321", "--start", "2026-12-13 23:00:00"},
         {"line at 0", "line at 30", "line at 90"}},
        {"ends inside the span",
         {"show", "--process", "321", "--start", "2026-12-13 23:30:00", "--end", "2026-12-14 00:00:00"},
         {"line at 30"}},
        {"no such process", {"show", "--process", "0", "--start", "2026-12-13 23:00:00"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const std::optional<LogCommand> command = parseLogArguments(c.arguments, &error);
        ASSERT_TRUE(command) << error.toStdString();
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        EXPECT_EQ(runLogShow(home.root(), *command, outStream, errStream), 0);
        outStream.flush();
        QStringList printed = out.split('\n', Qt::SkipEmptyParts);
        // The output always begins with a filtering heading and the column heading. Each line
        // after them yields its message as everything after its second "] ".
        ASSERT_GE(printed.size(), 2);
        EXPECT_TRUE(printed.takeFirst().startsWith("Filtering the log data using "));
        EXPECT_EQ(printed.takeFirst(), powerlog::kColumnHeading);
        QStringList messages;
        for (const QString& line : printed)
            messages << line.section("] ", 2);
        EXPECT_EQ(messages, c.shown);
    }
}

TEST(LogTool, LastReadsTheMacsClockAndDeniedAccessFails)
{
    simtest::SimHome home;
    QString error;
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setClockOffsetMilliseconds(8 * 3600 * 1000LL);
        return true;
    }, &error));
    const QDateTime macNow = MacState::loadOrCreate(home.root(), &error)->now();
    ASSERT_TRUE(powerlog::append(home.root(),
                                 {powerlog::formatLine({QDateTime::currentDateTime(), "battery", "real now", 321}),
                                  powerlog::formatLine({macNow.addMSecs(-200), "battery", "mac now", 321})},
                                 &error));
    const std::optional<LogCommand> last = parseLogArguments({"show", "--process", "321", "--last", "1m"}, &error);
    ASSERT_TRUE(last);
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    EXPECT_EQ(runLogShow(home.root(), *last, outStream, errStream), 0);
    outStream.flush();
    EXPECT_TRUE(out.contains("mac now"));
    EXPECT_FALSE(out.contains("real now"));

    // With log.accessDenied set, runLogShow returns 1 and writes the admin message to its error
    // stream.
    ASSERT_TRUE(MacState::update(home.root(), [](MacState& state, QString*) {
        state.setValue({"log", "accessDenied"}, true);
        return true;
    }, &error));
    QString deniedOut, deniedErr;
    QTextStream deniedOutStream(&deniedOut), deniedErrStream(&deniedErr);
    EXPECT_EQ(runLogShow(home.root(), *last, deniedOutStream, deniedErrStream), 1);
    deniedErrStream.flush();
    EXPECT_TRUE(deniedErr.startsWith("log: Must be admin"));
}
