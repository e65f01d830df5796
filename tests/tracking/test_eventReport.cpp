/*
 * Tests eventReport in two ways: building a report from a chart item and the history database, and
 * saving a report to and reading it from a binary property-list file. The report tests use
 * HistoryFixture to add sleeps and dark wakes and find each session's events row with eventRowOf.
 * They build a shChartScreenEvent or shChartDarkWake with that row id and compare the report's
 * header lines, subtitle and text fields. The file tests write a report, read it back, and give
 * openFromFile truncated, foreign and missing files.
 */
#include "bridge/Foundation.h"
#include "bridge/nsCollections.h"
#include "bridge/nsValues.h"
#include "support/HistoryFixture.h"
#include "support/PlistFixtures.h"
#include "tracking/eventReport.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Foundation;

namespace {

// Finds the rowid of the events row with the given session UUID and event type; tests pass it as
// the item's row id, which the report uses to find its record.
qint64 eventRowOf(nocturoDatabase& database, const QString& UUID, qint64 type)
{
    fw::RowSet rows = database.SelectSQL("SELECT rowid FROM events WHERE sessionUUID = ? AND type = ?", UUID, type);
    return rows.Column("rowid").Int64Value();
}

class eventReports : public testing::Test {
protected:
    testsupport::HistoryFixture history;
    const fw::Date start{2024, 3, 4, 22, 0, 0};
    const fw::Date end{2024, 3, 5, 6, 0, 0};

    // The header is one string of label and value lines, tab-separated and joined by newlines.
    QStringList headerLines(const eventReport& report) { return report.header.split('\n'); }
    QString started(const fw::Date& at) { return "Started\t" + at.LongDate() + " at " + at.LongTime(); }
};

TEST_F(eventReports, SleepHeaderBatteryLineAndLogs)
{
    struct Case {
        qint64 dataVersion;
        std::optional<qint64> health;
        const char* ending;
    };
    // The health ending depends on both the data version and the stored value. Version 10 gives
    // Not available even with a health of 87. Version 11 gives Not recorded for a NULL health and
    // a percentage otherwise.
    const Case cases[] = {
        {10, 87, "; Health: Not available."},
        {11, std::nullopt, "; Health: Not recorded"},
        {11, 87, "; Health: 87%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        testsupport::sleepDetails details;
        // The log opens with a filter line and a column-header line. The report's rawLogInfo is
        // expected without those two lines but still holding the later header line.
        details.log = "Filtering the log data using \"subsystem == \"powerd\"\"\n"
                      "Timestamp               Ty Process[PID:TID]\n"
                      "line one\n"
                      "Timestamp               Ty Process[PID:TID]\n";
        details.settings = "<?xml settings";
        details.assertions = "PreventUserIdleSystemSleep";
        details.wakeReason = "EC.LidOpen";
        details.batteryBefore = 80;
        details.batteryAfter = 62;
        details.mAhBefore = 4000;
        details.mAhAfter = 5100;
        // addSleep takes a number, so a missing health is stored as 0 here and set to NULL below.
        details.batteryHealth = c.health.value_or(0);
        details.options = 2;
        const QString UUID = history.addSleep(start, end, details);
        if (!c.health)
            history.database().ExecuteSQL("UPDATE sleepSessions SET batteryHealth = NULL WHERE UUID = ?", UUID);
        history.database().dataVersion = c.dataVersion;
        const qint64 rowid = eventRowOf(history.database(), UUID, 2);
        // In the item text, Wake: Lid: open comes back in the header as Wake, Lid and open split
        // by tabs, and Dark wakes: 2 comes back as a two-column line.
        shChartScreenEvent item("Screen Off", start, end, rowid, "Wake: Lid: open\nDark wakes: 2");

        auto report = eventReport::createReportFromChartGroup(item, history.database());
        ASSERT_TRUE(report);
        EXPECT_EQ(report->title, "Screen Off");
        EXPECT_EQ(report->rowID, rowid);
        EXPECT_EQ(report->rawLogInfo, "line one\nTimestamp               Ty Process[PID:TID]\n");
        EXPECT_EQ(report->sleepSettings, "<?xml settings");
        EXPECT_EQ(report->pmAssertions, "PreventUserIdleSystemSleep");
        EXPECT_TRUE(report->subtitle.startsWith(start.AbbreviatedDate() + " at " + start.LongTime() + " for "));
        const QStringList lines = headerLines(*report);
        ASSERT_EQ(lines.size(), 8);
        EXPECT_EQ(lines[0], started(start));
        EXPECT_EQ(lines[1], "Ended\t" + end.LongDate() + " at " + end.LongTime());
        EXPECT_TRUE(lines[2].startsWith("Duration\t8 hours"));
        EXPECT_EQ(lines[3], "Wake\tLid\topen");
        EXPECT_EQ(lines[4], "Dark wakes\t2");
        EXPECT_EQ(lines[5], "Orig Wake\tEC.LidOpen");
        // The mAh change is after minus before, 5,100 - 4,000 = +1,100, and the percent change is
        // 62 - 80 = -18; both show thousands separators.
        EXPECT_EQ(lines[6], QString("Battery Info\tmAh: +1,100 ( 4,000 - 5,100 );  Apple Percent: -18 ( 80 - 62 )") +
                                c.ending);
        // The last line gives the row id and the stored options, 2 here.
        EXPECT_EQ(lines[7], "databaseID\t" + QString::number(rowid) + " options: 2");
    }
}

TEST_F(eventReports, DarkWakeHeaderFollowsReasonScreenItemAndBattery)
{
    struct Case {
        const char* wakeReason;
        bool screenItemAlive;
        double before, after;
        const char* batteryLine;
    };
    // With an empty wake reason, the Woken by and Sleep by lines are left out. The battery line
    // gives after minus before with its sign: 62 - 80 = -18 and 55 - 50 = +5.
    const Case cases[] = {
        {"", true, 80, 62, "Battery Used\t-18% ( 80% - 62% )"},
        {"RTC/Maintenance", false, 50, 55, "Battery Used\t+5% ( 50% - 55% )"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wakeReason);
        const QString sleepUUID = history.addSleep(start, end);
        const fw::Date wakeStart(2024, 3, 5, 1, 0, 0), wakeEnd(2024, 3, 5, 1, 2, 0);
        const QString UUID = history.addDarkWake(sleepUUID, wakeStart, wakeEnd, "reason", 0, 0, 1);
        history.database().ExecuteSQL("UPDATE sessions SET batteryBefore = ?, batteryAfter = ? WHERE UUID = ?",
                                      c.before, c.after, UUID);
        // The screen item is shared with the dark-wake item. Dropping the test's own reference
        // below must make the report give empty assertions and settings.
        auto screen = std::make_shared<shChartScreenEvent>("Screen Off", start, end, 1, QString());
        screen->assertions = "assertions";
        screen->settings = "settings";
        const qint64 rowid = eventRowOf(history.database(), UUID, 5);
        shChartDarkWake item("Dark Wake", wakeStart, wakeEnd, rowid, {}, screen);
        item.wakeReason = c.wakeReason;
        item.sleepReason = "Idle Sleep";
        item.logData = "extract";
        if (!c.screenItemAlive)
            screen.reset();

        auto report = eventReport::createReportFromChartGroup(item, history.database());
        EXPECT_EQ(report->rawLogInfo, "extract");
        EXPECT_EQ(report->pmAssertions, c.screenItemAlive ? "assertions" : "");
        EXPECT_EQ(report->sleepSettings, c.screenItemAlive ? "settings" : "");
        QStringList expected{started(wakeStart), "Ended\t" + wakeEnd.LongDate() + " at " + wakeEnd.LongTime()};
        const QStringList lines = headerLines(*report);
        ASSERT_GE(lines.size(), 3);
        // This test does not fix the duration line's text, so it is copied from the report.
        expected << lines[2];
        if (*c.wakeReason)
            expected << QString("Woken by\t") + c.wakeReason << "Sleep by\tIdle Sleep";
        expected << c.batteryLine << "databaseID\t" + QString::number(rowid) + " options: 1";
        EXPECT_EQ(lines, expected);
    }
}

TEST_F(eventReports, ConfigurationBeforeTheStartIsAppended)
{
    const QString UUID = history.addSleep(start, end);
    const qint64 rowid = eventRowOf(history.database(), UUID, 2);
    shChartScreenEvent item("Screen Off", start, end, rowid, {});

    // With no configuration row, the header has no Nocturo or Mac info line.
    auto without = eventReport::createReportFromChartGroup(item, history.database());
    EXPECT_FALSE(without->header.contains("Nocturo\t"));
    EXPECT_FALSE(without->header.contains("Mac info\t"));

    const auto addConfiguration = [&](qint64 timestamp, const QString& version) {
        history.database().ExecuteSQL("INSERT INTO configuration (nocturoVersion, overview, timestamp) VALUES (?, ?, ?)",
                                      version, "MacBook " + version, timestamp);
    };
    // Rows are added 100 and 10 seconds before the start and 10 seconds after it; the report must
    // pick the latest row before the start, version 2.1.
    addConfiguration(qint64(start.TotalSeconds()) - 100, "2.0");
    addConfiguration(qint64(start.TotalSeconds()) - 10, "2.1");
    addConfiguration(qint64(start.TotalSeconds()) + 10, "3.0");
    const QStringList lines = eventReport::createReportFromChartGroup(item, history.database())->header.split('\n');
    ASSERT_GE(lines.size(), 2);
    // The two configuration lines come last in the header.
    EXPECT_EQ(lines[lines.size() - 2], "Nocturo\t2.1");
    EXPECT_EQ(lines.last(), "Mac info\tMacBook 2.1");
}

TEST_F(eventReports, MissingRecordIsAnError)
{
    // No events row has id 999, so building the report throws.
    shChartScreenEvent item("Screen Off", start, end, 999, {});
    EXPECT_ANY_THROW(eventReport::createReportFromChartGroup(item, history.database()));
}

TEST(eventReportFiles, ExportAndOpenKeepEveryProperty)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("record.sleepEvent");
    eventReport report;
    report.header = "Started\tnow\nEnded\tlater";
    report.subtitle = "sub";
    report.title = "Screen Off";
    // A row id wider than 32 bits checks that the full value survives the file.
    report.rowID = 1234567890123;
    // A non-ASCII character checks text encoding through the file.
    report.rawLogInfo = "log ✓";
    report.pmAssertions = "assertions";
    report.reportVersion = 412.5;
    QString error;
    ASSERT_TRUE(report.exportToFile(file, error)) << error.toStdString();
    QFile raw(file);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    // The file must be a binary property list, which begins with the bplist00 magic.
    EXPECT_TRUE(raw.readAll().startsWith("bplist00"));

    auto back = eventReport::openFromFile(file, error);
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->header, report.header);
    EXPECT_EQ(back->subtitle, report.subtitle);
    EXPECT_EQ(back->title, report.title);
    EXPECT_EQ(back->rowID, report.rowID);
    EXPECT_EQ(back->rawLogInfo, report.rawLogInfo);
    EXPECT_EQ(back->pmAssertions, report.pmAssertions);
    // sleepSettings was never set, so it reads back empty.
    EXPECT_EQ(back->sleepSettings, "");
    EXPECT_EQ(back->reportVersion, report.reportVersion);

    // A second export replaces the file whole.
    report.title = "T";
    ASSERT_TRUE(report.exportToFile(file, error));
    EXPECT_EQ(eventReport::openFromFile(file, error)->title, "T");

    // Writing into a folder that does not exist fails and fills in the error text.
    EXPECT_FALSE(report.exportToFile(dir.filePath("no/such/folder/x.sleepEvent"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(eventReportFiles, BrokenFilesGiveAnErrorText)
{
    QTemporaryDir dir;
    eventReport good;
    good.title = "whole";
    QString error;
    ASSERT_TRUE(good.exportToFile(dir.filePath("good"), error));
    QFile goodFile(dir.filePath("good"));
    ASSERT_TRUE(goodFile.open(QIODevice::ReadOnly));
    const QByteArray whole = goodFile.readAll();

    // An array written as an XML plist is a valid property list whose top level is not a
    // dictionary.
    ns::Ref<ns::Error> serialiseError;
    auto array = ns::MutableArray::withCapacity(1);
    array->addObject(NSString("x").get());
    const QByteArray arrayPlist = *NSDictionary_toString(array.get(), NSPropertyListXMLFormat, serialiseError);

    struct Case {
        const char* name;
        std::optional<QByteArray> content;
    };
    // Every case must fail with a non-empty error: half a file, a non-dictionary plist, plain
    // text, a dictionary key holding U+0000, an empty file, and no file at all, for which nothing
    // is written.
    const Case cases[] = {
        {"truncated", whole.left(whole.size() / 2)},
        {"array", arrayPlist},
        {"plain text", QByteArray("just some words\n")},
        {"key holding U+0000", testsupport::plists::keyHoldingNul()},
        {"empty", QByteArray()},
        {"missing", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = dir.filePath(c.name);
        if (c.content) {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(*c.content);
        }
        // The error is cleared so that each case must set its own text.
        error.clear();
        EXPECT_FALSE(eventReport::openFromFile(file, error));
        EXPECT_FALSE(error.isEmpty());
    }

    // Foreign keys are ignored and missing ones leave their defaults.
    auto dictionary = ns::MutableDictionary::withCapacity(2);
    dictionary->setObject(NSString("only").get(), QStringLiteral("title"));
    dictionary->setObject(NSString("x").get(), QStringLiteral("other"));
    QFile partial(dir.filePath("partial"));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    // The partial file is written as an XML plist, so openFromFile is also expected to read that
    // format, not only the binary one it writes.
    partial.write(*NSDictionary_toString(dictionary.get(), NSPropertyListXMLFormat, serialiseError));
    partial.close();
    auto report = eventReport::openFromFile(partial.fileName(), error);
    ASSERT_TRUE(report);
    EXPECT_EQ(report->title, "only");
    EXPECT_EQ(report->rowID, 0);
    EXPECT_EQ(report->header, "");
}

}
