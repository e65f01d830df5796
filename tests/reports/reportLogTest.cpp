// The pages of an event report: the shortened log, the narrowed pages, the log as
// recorded, the assertions and the settings, and the name an export suggests.
#include "fw/Date.h"
#include "reports/reportExportName.h"
#include "reports/reportLog.h"
#include "support/TimeZoneScope.h"
#include "tracking/eventReport.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Compact-style lines: date, time with milliseconds, type, process (16 bytes), tag, message.
const char kDayOne[] = "2024-05-01 01:02:03.000 Df powerd[123:4567] ";
// A second day, so the shortened log starts a new day header.
const char kDayTwo[] = "2024-05-02 07:08:09.000 Df powerd[123:4567] ";

QByteArray line(const char* head, const char* tag, const char* message)
{
    // Builds one line with no line end; callers add "\n" where the case needs it.
    return QByteArray(head) + tag + " " + message;
}

class ReportLog : public ::testing::Test {
protected:
    // en_US fixes how the day headers and numbers are written, and zone fixes the time zone for
    // every test in the fixture.
    void SetUp() override { QLocale::setDefault(QLocale(QStringLiteral("en_US"))); }
    testsupport::TimeZoneScope zone{"America/New_York"};
};

TEST_F(ReportLog, GrepListsEachMatchingLineOnceWhateverTheCase)
{
    struct Case {
        const char* name;
        QByteArray text;
        QByteArray word;
        QList<QByteArray> lines;
    };
    // Lines are matched without regard to case, each is listed once however often the word
    // appears, and CR, CR LF and LF all end a line without being kept in it.
    const Case cases[] = {
        {"case ignored", "a Battery\nb none\nc BATTERY\n", "battery", {"a Battery", "c BATTERY"}},
        {"twice on a line", "battery battery\nx\n", "battery", {"battery battery"}},
        {"last line without end", "x\nlast battery", "battery", {"last battery"}},
        {"CR and CR LF", "one battery\r\ntwo\rthree battery\r", "battery", {"one battery", "three battery"}},
        {"first byte", "battery\n", "battery", {"battery"}},
        {"nothing", "none\n", "battery", {}},
        {"empty text", "", "battery", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportLog::grep(c.text, c.word), c.lines);
    }
}

TEST_F(ReportLog, ShortenedLogPutsTheCategoryInAColumnUnderDayHeaders)
{
    // The first two lines are dropped as headings; the indented line is a continuation of the
    // entry above it.
    const QByteArray log = QByteArray("Timestamp               Ty Process[PID:TID]\n")
                           + "Filtering the log data\n"
                           + line(kDayOne, "[com.apple.powerd:sleepWake]", "Entering Sleep") + "\n"
                           + "    continued here\n"
                           + line(kDayOne, "[com.apple.powerd:assertions]", "Process x") + "\n"
                           + line(kDayOne, "[powerd:battery]", "At 80%") + "\n"
                           + line(kDayOne, "[com.apple.powerd:aVeryLongCategory]", "cut") + "\n"
                           + line(kDayOne, "other", "not a tag") + "\n"
                           + line(kDayTwo, "[com.apple.powerd:sleepWake]", "Wake") + "\n";
    // The category after the colon fills a 13-character column plus a space: "sleepWake" gets five
    // spaces of padding and "aVeryLongCategory" is cut to "aVeryLongCate". A line without a
    // bracketed tag leaves the column blank and keeps its text whole; times lose their
    // milliseconds.
    const QString expected = QStringLiteral("### Wednesday, May 1, 2024 ###\n"
                                            "01:02:03 sleepWake     Entering Sleep\n\t    continued here\n"
                                            "01:02:03 assertions    Process x\n"
                                            "01:02:03 battery       At 80%\n"
                                            "01:02:03 aVeryLongCate cut\n"
                                            "01:02:03               other not a tag\n"
                                            "### Thursday, May 2, 2024 ###\n"
                                            "07:08:09 sleepWake     Wake");
    EXPECT_EQ(reportLog::logText(log, logDisplay::shortenedLog), expected);
}

TEST_F(ReportLog, ShortenedLogEdges)
{
    const QByteArray entry = line(kDayOne, "[powerd:sleepWake]", "M");
    const QString shown = QStringLiteral("### Wednesday, May 1, 2024 ###\n01:02:03 sleepWake     M");
    // An undated first line has no process field: the head is 27 bytes for every line.
    const QString undatedFirst = QStringLiteral("### Wednesday, May 1, 2024 ###\n01:02:03powerd[123:4567] sleepWake     M");
    struct Case {
        const char* name;
        QByteArray log;
        QString text;
    };
    // Only one final line end is dropped, so a second one leaves an empty continuation, shown as a
    // tab. Headings are dropped only when more than two lines follow. A line too short or with an
    // impossible date counts as a continuation, while a date alone opens a new day.
    const Case cases[] = {
        {"one line end at the end", entry + "\n", shown},
        {"two line ends keep an empty continuation", entry + "\n\n", shown + "\n\t"},
        {"two heading lines dropped, not a third", "h1\nh2\nh3\n" + entry, "h3\n" + undatedFirst},
        {"two lines: nothing dropped", "h1\n" + entry, "h1\n" + undatedFirst},
        {"empty log", "", ""},
        {"only the last blank line goes", "  \n", "  "},
        {"a date alone", entry + "\n2024-05-02", shown + "\n### Thursday, May 2, 2024 ###\n"},
        {"a bare tag", "2024-05-01 01:02:03.000 Df powerd[123:4567] [powerd: M",
         "### Wednesday, May 1, 2024 ###\n01:02:03               M"},
        {"too short for a date", entry + "\n2024-0", shown + "\n\t2024-0"},
        {"dated in shape only", entry + "\n2024-99-99 x", shown + "\n\t2024-99-99 x"},
        // The head width comes from the first line: a longer process field is cut short.
        {"width of the first line", entry + "\n" + "2024-05-01 01:02:04.000 Df powerd[123:4567890] [powerd:sleepWake] N",
         shown + "\n01:02:0490] sleepWake     N"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(reportLog::logText(c.log, logDisplay::shortenedLog), c.text);
    }
}

TEST_F(ReportLog, CutCharacterInTheColumnShowsAsOneReplacement)
{
    // "é" is two bytes; the 13-byte column cuts the second one off.
    const QByteArray log = line(kDayOne, "[powerd:abcdefghijkl\xc3\xa9]", "after");
    const QString text = reportLog::logText(log, logDisplay::shortenedLog);
    // The cut second byte leaves an invalid sequence that decodes to one U+FFFD, so the column is
    // still 13 characters: 12 letters plus the replacement.
    EXPECT_TRUE(text.endsWith(QStringLiteral("01:02:03 abcdefghijkl\uFFFD after"))) << text.toStdString();
}

TEST_F(ReportLog, NarrowedPagesDropTheTagAndKeepUndatedLines)
{
    const QByteArray log = line(kDayOne, "[com.apple.powerd:sleepWake]", "Sleep") + "\n" + "undated sleepWake line\n"
                           + line(kDayOne, "[com.apple.powerd:battery]", "Battery at 80%") + "\n"
                           + line(kDayOne, "[com.apple.powerd:assertions]", "Process kernel_task") + "\n";
    struct Case {
        logDisplay mode;
        QString text;
    };
    // Lines are picked by matching the whole line, tag included, so the untagged undated line
    // still appears; dated lines then lose the tag and show the time and two spaces. The raw page
    // returns the log unchanged.
    const Case cases[] = {
        {logDisplay::sleepWakeLines,
         "### Wednesday, May 1, 2024 ###\n01:02:03  Sleep\nundated sleepWake line"},
        {logDisplay::batteryLines, "### Wednesday, May 1, 2024 ###\n01:02:03  Battery at 80%"},
        {logDisplay::processActivityLines, "### Wednesday, May 1, 2024 ###\n01:02:03  Process kernel_task"},
        {logDisplay::rawLogData, QString::fromUtf8(log)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        EXPECT_EQ(reportLog::logText(log, c.mode), c.text);
    }
    // The trailing line end is kept because the whole text is returned as it was.
    EXPECT_EQ(reportLog::logText("nothing here\n", logDisplay::sleepWakeLines), QStringLiteral("nothing here\n"))
        << "a word found nowhere shows the whole log";
}

TEST_F(ReportLog, PagesOfAReport)
{
    eventReport report;
    report.header = QStringLiteral("Started\t1:00");
    report.rawLogInfo = QStringLiteral("raw\n");
    report.pmAssertions = QStringLiteral("assertions");
    report.sleepSettings = QStringLiteral("settings");
    struct Case {
        logDisplay mode;
        bool listHasRows;
        bool showList;
        bool plain;
        QString header;
        QString log;
    };
    // Traced: the shortened page drops the final line end ("raw"), and the battery page finds no
    // match, so it shows the whole log. The assertions page is plain, with the assertions as its
    // header and no log. The settings page shows the list only when it has rows and otherwise
    // falls back to the plain settings text.
    const Case cases[] = {
        {logDisplay::shortenedLog, false, false, false, report.header, "raw"},
        {logDisplay::rawLogData, false, false, false, report.header, "raw\n"},
        {logDisplay::batteryLines, false, false, false, report.header, "raw\n"},
        {logDisplay::assertionsText, true, false, true, "assertions", ""},
        {logDisplay::settingsList, true, true, false, report.header, ""},
        {logDisplay::settingsList, false, false, true, "settings", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.mode));
        const reportLog::content page = reportLog::pageContent(report, c.mode, c.listHasRows);
        EXPECT_EQ(page.showSettingsList, c.showList);
        EXPECT_EQ(page.plain, c.plain);
        EXPECT_EQ(page.header, c.header);
        EXPECT_EQ(page.log, c.log);
    }
}

TEST_F(ReportLog, ExportNameHasNoColonOrSlash)
{
    struct Case {
        const char* computer;
        const char* name;
    };
    // Colon, slash and backslash each become a hyphen, and the time is written in 12-hour form
    // with a hyphen for the colon, so 13:02 gives "1-02 PM".
    const Case cases[] = {
        {"Studio", "Studio - May 1, 2024 at 1-02 PM.sleepEvent"},
        {"a:b/c\\d", "a-b-c-d - May 1, 2024 at 1-02 PM.sleepEvent"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.computer);
        EXPECT_EQ(reportLog::suggestedExportName(QString::fromUtf8(c.computer), fw::Date(2024, 5, 1, 13, 2, 0)),
                  QString::fromUtf8(c.name));
    }
}

}
