/*
 * Tests the exception report helpers. They turn a reference, exception details and a stack into
 * report text, and trim that text for display. They capture a thrown exception's class, number,
 * message and stack while throw recording is on, build report file names and date lines, and
 * append reports to a file under the user logs folder. Each test uses a fixture derived from
 * diagnosticsTestScope, whose log the tests read. Recording must be switched on before a throw and
 * off after it, so later throws carry no stack.
 */
#include "diagnosticsTestScope.h"

#include "diagnostics/diagnosticsFolders.h"
#include "diagnostics/exceptionReport.h"
#include "diagnostics/throwTrace.h"
#include "kit/KIVFileErrors.h"
#include "kit/KIVReports.h"

#include <QDir>
#include <QFile>

using exceptionReport::exceptionDetails;

// Named, and not inlined, so that the recorded stack shows it.
__attribute__((noinline)) void diagnosticsTestRaisesAnIOException()
{
    // The number 13 and the message "denied" are what ARecordedThrowKeepsItsStack expects
    // detailsOf to read back.
    throw KIV::IOException(13, QStringLiteral("denied"));
}

namespace {

class exceptionReportFile : public diagnosticsTestScope {};

TEST_F(exceptionReportFile, TheReportTextJoinsReferenceExceptionAndStack)
{
    struct Case {
        const char* what;
        QString reference;
        exceptionDetails exception;
        QString text;
    };
    // Each expected text has the reference line first when one is given, then "class: number",
    // then " reason:" and " message:" for whichever is non-empty, in that order, then one line per
    // frame. With an empty stack, the header line still ends in a newline, as the third case
    // shows.
    const Case cases[] = {
        {"no reference, neither reason nor message", {}, {"KIV::IOException", 13, {}, {}, {"a()", "b()"}},
         "KIV::IOException: 13\na()\nb()"},
        {"reason before message", "sleepHistoryViewer.showLastSleep.checking shchartgroups",
         {"std::runtime_error", 0, "why", "what", {"a()"}},
         "sleepHistoryViewer.showLastSleep.checking shchartgroups\nstd::runtime_error: 0 reason:why message:what\na()"},
        {"no stack", {}, {"E", 1, {}, "m", {}}, "E: 1 message:m\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(exceptionReport::reportText(c.reference, c.exception), c.text);
    }
}

TEST_F(exceptionReportFile, TheWindowLeavesOutTheRunTimesAndTheFrameworksFrames)
{
    // The expected result keeps only the header, " main" (its leading space sets it apart from the
    // bare "main") and the program's own frame. The dash-led first line, the runtime's raise
    // frame, bare main, start and _start, the Qt and fw frames, and the empty line all drop out.
    const QString report = QStringList{"-leading dash reference", "KIV::IOException: 13 message:denied",
                                       "  RuntimeRaiseException ", " main", "main", "start", "_start",
                                       "QWidget::event(QEvent*)", "fw::raiseEvent()", "", "sessionTracker::run()"}
                               .join(u'\n');
    EXPECT_EQ(exceptionReport::displayedReport(report),
              "KIV::IOException: 13 message:denied\n main\nsessionTracker::run()");
}

TEST_F(exceptionReportFile, ARecordedThrowKeepsItsStack)
{
    // Recording has to be on at the throw for detailsOf to find a stack. Turning it off again lets
    // the last check confirm that an exception made without recording has an empty stack.
    throwTrace::setRecording(true);
    std::exception_ptr error;
    try {
        diagnosticsTestRaisesAnIOException();
    } catch (...) {
        error = std::current_exception();
    }
    throwTrace::setRecording(false);
    const exceptionDetails details = exceptionReport::detailsOf(error);
    EXPECT_EQ(details.className, "KIV::IOException");
    EXPECT_EQ(details.errorNumber, 13);
    EXPECT_EQ(details.message, "denied");
    ASSERT_FALSE(details.stack.isEmpty());
    // The first frame must name the throwing function, which is why that function is kept out of
    // line.
    EXPECT_TRUE(details.stack.first().contains("diagnosticsTestRaisesAnIOException")) << details.stack.first().toStdString();
    EXPECT_TRUE(exceptionReport::detailsOf(std::make_exception_ptr(std::runtime_error("x"))).stack.isEmpty())
        << "no stack while recording is off";
}

TEST_F(exceptionReportFile, FileNamesAndDateLinesStayInTheirFolderAndShowWholeHours)
{
    // The last argument is an hour offset, as the dateLine cases show: 1 prints "(+1)", -5 prints
    // "(-5)" and 0 prints "(+0)".
    const fw::Date date(2024, 3, 5, 14, 7, 9, 1);
    const struct {
        const char* computer;
        const char* name;
    } names[] = {{"Studio Mac", "Nocturo_2024-03-05 14-07-09_Studio Mac.error"},
                 {"../../etc/x", "Nocturo_2024-03-05 14-07-09_..-..-etc-x.error"},
                 {"a:b\\c", "Nocturo_2024-03-05 14-07-09_a-b-c.error"}};
    // The computer name becomes the last part of the file name with "/", ":" and "\" each replaced
    // by "-". For example, "../../etc/x" gives "..-..-etc-x", which keeps the file inside its
    // folder.
    for (const auto& c : names) {
        SCOPED_TRACE(c.computer);
        EXPECT_EQ(exceptionReport::reportFileName("Nocturo", date, c.computer), c.name);
    }
    const struct {
        double offset;
        const char* line;
    } lines[] = {{1, "(+1)"}, {-5, "(-5)"}, {0, "(+0)"}};
    for (const auto& c : lines) {
        SCOPED_TRACE(c.offset);
        EXPECT_EQ(exceptionReport::dateLine(fw::Date(2024, 3, 5, 14, 7, 9, c.offset)),
                  QStringLiteral("/// Error Report written @ 2024-03-05 14:07:09 ") + c.line);
    }
}

TEST_F(exceptionReportFile, ReportsOfOneSecondShareAFileAndAMissingLogsFolderWritesNone)
{
    const QString logs = diagnosticsFolders::userLogs();
    const fw::Date date(2024, 3, 5, 14, 7, 9, 1);
    // The logs folder does not exist yet, so writeReportFile returns an empty path, logs the
    // reason, and must not create the folder.
    EXPECT_TRUE(exceptionReport::writeReportFile(logs, "E: 1", date).isEmpty());
    EXPECT_TRUE(log.lines().last().endsWith("report not written because we can't access the \"Logs/DiagnosticReports\" folder."));
    EXPECT_FALSE(QFileInfo::exists(logs)) << "Logs is never made here";

    ASSERT_TRUE(QDir().mkpath(logs));
    // Both reports carry the same second, so they share one file, and the second entry is appended
    // after the first.
    const QString first = exceptionReport::writeReportFile(logs, "E: 1\na()", date);
    const QString second = exceptionReport::writeReportFile(logs, "F: 2\n", date);
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(first, second);
    EXPECT_EQ(QFileInfo(first).path(), logs + "/DiagnosticReports");
    QFile file(first);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    const QString rule(58, u'/');
    // Each entry is a 58-slash rule, the date line, the rule again, a blank line, the report and a
    // blank line. The application line follows at index 7, and two more lines come before the next
    // entry starts at index 10.
    ASSERT_GE(lines.size(), 20);
    EXPECT_EQ(lines.mid(0, 7), (QStringList{rule, "/// Error Report written @ 2024-03-05 14:07:09 (+1)", rule, "", "E: 1",
                                            "a()", ""}));
    // Only the text before the first ", " is compared.
    EXPECT_EQ(lines[7].section(", ", 0, 0), KIV::reportApplicationInfo().section(", ", 0, 0));
    EXPECT_EQ(lines.mid(10, 7), (QStringList{rule, "/// Error Report written @ 2024-03-05 14:07:09 (+1)", rule, "",
                                             "F: 2", "", ""}))
        << "an empty stack leaves two empty lines before the application line";
}

}
