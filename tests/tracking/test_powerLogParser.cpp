#include "trackingTestSupport.h"
#include "platform/NightPlan.h"
#include "tracking/powerLogParser.h"
#include "tracking/items/shChartScreenEvent.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using trackingtest::LogLines;
using trackingtest::TimeZoneScope;

struct writtenEvent {
    double totalSeconds;
    qint64 type;
    QString value;
    QString sessionUUID;
    qint64 options;
};

struct notification {
    QString message;
    qint64 type;
    QString sessionUUID;
};

class recordingHost : public powerLogParser::host {
public:
    void writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                    qint64 options) override
    {
        events.push_back({date.TotalSeconds(), type, value, sessionUUID, options});
    }
    void storeDarkWake(const darkWakeStretch& stretch) override { stretches.push_back(stretch); }
    void notifiyUserOfSleepingIssue(const QString& message, qint64 type, const QString& sessionUUID) override
    {
        notifications.push_back({message, type, sessionUUID});
    }
    void raiseBadSleeps() override { ++badSleeps; }

    std::vector<writtenEvent> events;
    std::vector<darkWakeStretch> stretches;
    std::vector<notification> notifications;
    int badSleeps = 0;
};

// A line of the power daemon as the log tool writes it in its compact style.
QString entry(const char* time, const char* category, const QString& message)
{
    return QStringLiteral("2024-05-01 %1.417 Df powerd[97:2f1e] [com.apple.powerd:%2] %3")
        .arg(QLatin1String(time), QLatin1String(category), message);
}
QString sleepWake(const char* time, const QString& message)
{
    return entry(time, "sleepWake", message);
}
QString sleepEntry(const char* time, const char* reason = "Maintenance Sleep")
{
    return sleepWake(time, QStringLiteral("Entering Sleep state due to '%1'").arg(QLatin1String(reason)));
}
QString darkWake(const char* time, const char* reason)
{
    return sleepWake(time, QStringLiteral("DarkWake from Deep Idle [CDN] : due to %1").arg(QLatin1String(reason)));
}
QString other(const char* time)
{
    return entry(time, "assertions", "Process dasd.110 Created BackgroundTask \"x\" age:00:00:00 id:1");
}

double at(int hour, int minute, int second)
{
    return fw::Date(2024, 5, 1, hour, minute, second).TotalSeconds();
}

class Parser : public ::testing::Test {
protected:
    void SetUp() override
    {
        session.UUID = "SLEEP-UUID";
        session.batteryChargeStart = 86;
        session.powerSourceStart = "AC Power";
        session.startDateTime = fw::Date(2024, 5, 1, 1, 0, 0);
        setEnd(fw::Date(2024, 5, 1, 8, 0, 0));
    }
    void setEnd(const fw::Date& end)
    {
        session.endDate = end;
        session.sessionDuration = end.TotalSeconds() - session.startDateTime.TotalSeconds();
    }
    void parse(const QStringList& lines) { parse(lines.join(u'\n')); }
    void parse(const QString& log) { powerLogParser::processSleepLog(log, session, host, count, total); }

    TimeZoneScope zone{"Europe/Berlin"};
    powerLogParser::session session;
    recordingHost host;
    qint64 count = 0;
    double total = 0;
};

struct expectedStretch {
    const char* startReason;
    qint64 startLine;
    qint64 endLine;
    double duration;
};

void expectStretches(const std::vector<darkWakeStretch>& found, const std::vector<expectedStretch>& expected)
{
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].startReason, expected[i].startReason);
        EXPECT_EQ(found[i].startLinePosition, expected[i].startLine);
        EXPECT_EQ(found[i].endLinePosition, expected[i].endLine);
        EXPECT_EQ(found[i].duration(), expected[i].duration);
        EXPECT_EQ(found[i].sleepSessionUUID, "SLEEP-UUID");
        EXPECT_EQ(found[i].UUID.size(), 36);
    }
}

TEST_F(Parser, ALogWithoutSleepIsOneStretchOverTheWholeSession)
{
    struct Case {
        const char* name;
        QString log;
        double sessionSeconds;
        qint64 lastLine;
        bool warned;
    };
    const Case cases[] = {
        {"empty log", "", 3600, 0, true},
        {"only other lines", other("01:00:05") + "\n" + other("01:00:06") + "\n", 3600, 2, true},
        {"short session", "", 600, 0, false},
        {"garbled bytes", QString::fromLatin1("\x01\xff-- 2024-0\n\n\t\t-----\n\xfe\xfe"), 3600, 3, true},
        {"truncated inside its first line", "2024-05-01 01:0", 3600, 0, true},
        // The tool's header line has no date at its start and is skipped.
        {"header only", "Filtering the log data using \"subsystem == \"powerd\"\" powerd:sleepWake] Entering Sleep state",
         3600, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        count = 0;
        total = 0;
        fw::Date end = session.startDateTime;
        end.setTotalSeconds(end.TotalSeconds() + c.sessionSeconds);
        setEnd(end);

        parse(c.log);

        expectStretches(host.stretches, {{"", 0, c.lastLine, c.sessionSeconds}});
        EXPECT_EQ(host.stretches[0].endReason, "");
        EXPECT_EQ(count, 1);
        EXPECT_EQ(total, c.sessionSeconds);
        EXPECT_TRUE(host.events.empty());
        if (c.warned) {
            ASSERT_EQ(host.notifications.size(), 1u);
            EXPECT_EQ(host.notifications[0].message,
                      "This Mac was unable to fall asleep for the last 1h. Click on \"Show\" to see why.");
            EXPECT_EQ(host.notifications[0].type, 5);
            EXPECT_EQ(host.notifications[0].sessionUUID, host.stretches[0].UUID);
            EXPECT_EQ(host.badSleeps, 1);
        } else {
            EXPECT_TRUE(host.notifications.empty());
            EXPECT_EQ(host.badSleeps, 0);
        }
    }
}

TEST_F(Parser, PreparationAndDarkWakesBecomeStretches)
{
    parse({other("01:00:01"), other("01:00:02"), other("01:00:03"), sleepEntry("01:00:40"), other("01:00:41"),
           other("02:00:00"), other("02:00:01"), other("02:00:02"), other("02:00:03"), other("02:59:59"),
           darkWake("03:00:00", "EC.LidOpen"), other("03:00:10"), sleepEntry("03:00:30")});

    expectStretches(host.stretches, {{"Preparing to Sleep", 0, 3, 40}, {"EC.LidOpen", 3, 12, 30}});
    EXPECT_EQ(host.stretches[0].endReason, "Maintenance Sleep");
    EXPECT_EQ(*host.stretches[0].startDateTime, session.startDateTime);
    EXPECT_EQ(host.stretches[0].powerSource, "AC Power");
    EXPECT_EQ(host.stretches[1].startDateTime->TotalSeconds(), at(3, 0, 0));
    EXPECT_EQ(host.stretches[1].endDateTime->TotalSeconds(), at(3, 0, 30));
    EXPECT_EQ(count, 2);
    EXPECT_EQ(total, 70);
    EXPECT_EQ(session.darkWakesTooLong, 0);
    EXPECT_EQ(session.darkWakesByBluetooth, 0);
    EXPECT_FALSE(session.hasError);
    EXPECT_TRUE(host.notifications.empty());
    EXPECT_EQ(host.badSleeps, 0);
}

TEST_F(Parser, LongAndBluetoothDarkWakesAreProblems)
{
    struct Case {
        const char* reason;
        const char* end;
        qint64 tooLong;
        qint64 bluetooth;
    };
    const Case cases[] = {
        {"EC.LidOpen", "03:10:01", 1, 0},
        {"EC.LidOpen", "03:10:00", 0, 0},
        {"wifibt bluetooth-pcie", "03:10:00", 0, 1},
        {"wifibt bluetooth-pcie", "03:10:01", 1, 0},
        {"EC.Bluetooth", "03:10:00", 0, 0},  // the test heeds letter case
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.reason) + " until " + c.end);
        host = {};
        session.darkWakesTooLong = session.darkWakesByBluetooth = 0;
        session.hasError = false;
        parse({sleepEntry("01:00:10"), darkWake("03:00:00", c.reason), sleepEntry(c.end)});
        EXPECT_EQ(session.darkWakesTooLong, c.tooLong);
        EXPECT_EQ(session.darkWakesByBluetooth, c.bluetooth);
        EXPECT_EQ(session.hasError, c.tooLong + c.bluetooth > 0);
        EXPECT_EQ(host.badSleeps, c.tooLong + c.bluetooth);
    }
}

TEST_F(Parser, AWakeTimerTurnsAMaintenanceWakeIntoAnAutomaticWake)
{
    const QString timer = entry("02:59:58", "wakeRequests", "Wake timer expired for com.apple.x");
    struct Case {
        const char* name;
        QStringList lines;
        const char* reason;
    };
    const Case cases[] = {
        {"timer before", {sleepEntry("01:00:10"), timer, darkWake("03:00:00", "NUB.SPMISw3IRQ rtc/Maintenance"),
                          sleepEntry("03:00:20")},
         "rtc/AutoWake"},
        {"no timer", {sleepEntry("01:00:10"), darkWake("03:00:00", "NUB.SPMISw3IRQ rtc/Maintenance"), sleepEntry("03:00:20")},
         "NUB.SPMISw3IRQ rtc/Maintenance"},
        // A sleep entry uses up the timer.
        {"timer used by an earlier sleep", {timer, sleepEntry("01:00:10"), darkWake("03:00:00", "rtc/Maintenance"),
                                            sleepEntry("03:00:20")},
         "rtc/Maintenance"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        parse(c.lines);
        ASSERT_EQ(host.stretches.size(), 2u);
        EXPECT_EQ(host.stretches[1].startReason, c.reason);
    }
}

TEST_F(Parser, AThermalEmergencySleepIsRecordedAtTheSleepsStart)
{
    parse({sleepEntry("01:00:10"), darkWake("03:00:00", "EC.LidOpen"),
           sleepWake("03:00:20", "Entering Sleep state due to 'Dark Wake THERMAL emergency sleep'")});

    ASSERT_EQ(host.events.size(), 1u);
    const QString message = "At May 1, 2024 at 1:00 AM, your Mac got too hot and had to take a break to cool down.";
    EXPECT_EQ(host.events[0].totalSeconds, session.startDateTime.TotalSeconds());
    EXPECT_EQ(host.events[0].type, 14);
    EXPECT_EQ(host.events[0].value, message);
    EXPECT_EQ(host.events[0].sessionUUID, "SLEEP-UUID");
    EXPECT_EQ(host.events[0].options, 0);
    ASSERT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.notifications[0].message, message);
    EXPECT_EQ(host.notifications[0].type, 14);
    EXPECT_EQ(host.notifications[0].sessionUUID, "SLEEP-UUID");
    EXPECT_EQ(host.badSleeps, 1);
    ASSERT_EQ(host.stretches.size(), 2u);
    EXPECT_EQ(host.stretches[1].endReason, "Dark Wake THERMAL emergency sleep");
}

TEST_F(Parser, BatteryReadingsAreStoredWhenTheChargeChanges)
{
    parse({entry("01:00:01", "battery", "Battery capacity change posted. Capacity:86 IsCharging:No"),
           entry("01:30:00", "battery", "Battery capacity change posted. Capacity:85 IsCharging:No"),
           entry("02:00:00", "battery", "Battery capacity change posted. Capacity:85 IsCharging:No"),
           entry("02:30:00", "battery", "Battery percentage last 85 now   84.0  "),
           sleepEntry("02:40:00"), darkWake("03:00:00", "EC.LidOpen"),
           entry("03:00:05", "battery", "Battery capacity change posted. Capacity:83% IsCharging:No"),
           sleepEntry("03:00:20")});

    ASSERT_EQ(host.events.size(), 3u);
    EXPECT_EQ(host.events[0].value, "85");
    EXPECT_EQ(host.events[0].totalSeconds, at(1, 30, 0));
    EXPECT_EQ(host.events[1].value, "84.0");
    EXPECT_EQ(host.events[2].value, "83%");
    for (const writtenEvent& e : host.events) {
        EXPECT_EQ(e.type, 0);
        EXPECT_EQ(e.sessionUUID, "");
    }
    ASSERT_EQ(host.stretches.size(), 2u);
    EXPECT_EQ(host.stretches[1].batteryChargeStart, 84);
    EXPECT_EQ(host.stretches[1].batteryChargeAfter, 83);
}

TEST_F(Parser, PowerSourceChangesAreStoredOnceTheyLeaveTheStartingSource)
{
    struct Case {
        const char* name;
        QStringList sources;
        QStringList values;
        const char* startAfter;
        const char* current;
    };
    const Case cases[] = {
        {"unplugged and plugged in", {"Batt", "Batt", "AC"}, {"Battery Power", "Battery Power", "AC Power"}, "", "AC Power"},
        {"same as at the start", {"AC"}, {}, "AC Power", "AC Power"},
        {"unknown source", {"USB"}, {}, "AC Power", "AC Power"},
        {"battery only", {"Batt"}, {"Battery Power"}, "", "Battery Power"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        session.powerSourceStart = "AC Power";
        QStringList lines;
        for (const QString& source : c.sources)
            lines << entry("01:30:00", "battery", "Power Source change. Source:" + source);
        lines << darkWake("03:00:00", "EC.LidOpen") << sleepEntry("03:00:20");
        parse(lines);

        QStringList values;
        for (const writtenEvent& e : host.events) {
            EXPECT_EQ(e.type, 1);
            values << e.value;
        }
        EXPECT_EQ(values, c.values);
        EXPECT_EQ(session.powerSourceStart, c.startAfter);
        ASSERT_FALSE(host.stretches.empty());
        EXPECT_EQ(host.stretches[0].powerSource, c.current);
    }
}

TEST_F(Parser, ASecondDarkWakeClosesTheOpenOneWhereItBegins)
{
    parse({sleepEntry("01:00:10"), darkWake("03:00:00", "EC.LidOpen"), other("03:00:05"),
           darkWake("03:00:20", "rtc"), sleepEntry("03:00:50")});

    expectStretches(host.stretches, {{"Preparing to Sleep", 0, 0, 10}, {"EC.LidOpen", 0, 3, 20}, {"rtc", 0, 4, 30}});
    EXPECT_EQ(host.stretches[1].endReason, "");
    EXPECT_EQ(count, 3);
    EXPECT_EQ(total, 60);
}

TEST_F(Parser, ADarkWakeWithoutASleepAfterItRunsToTheSessionsEnd)
{
    parse({darkWake("03:00:00", "EC.LidOpen"), other("03:00:05")});

    // The dark wake up to the end, and the whole session in which the Mac never slept.
    expectStretches(host.stretches, {{"EC.LidOpen", 0, 1, 5 * 3600}, {"", 0, 1, 7 * 3600}});
    EXPECT_EQ(count, 2);
    EXPECT_EQ(total, 12 * 3600);
    EXPECT_EQ(session.darkWakesTooLong, 1);
    EXPECT_EQ(host.notifications.size(), 1u);
    EXPECT_EQ(host.badSleeps, 2);
}

TEST_F(Parser, LinesWhoseDateCannotBeReadAreSkippedAndLogged)
{
    LogLines log;
    QString broken = darkWake("03:00:00", "EC.LidOpen");
    broken.replace(11, 2, "27");  // hour 27
    QString badBattery = entry("01:30:00", "battery", "Battery capacity change posted. Capacity:50 IsCharging:No");
    badBattery.replace(5, 2, "13");  // month 13
    parse({sleepEntry("01:00:10"), broken, badBattery, sleepEntry("03:00:30")});

    expectStretches(host.stretches, {{"Preparing to Sleep", 0, 0, 10}, {"Preparing to Sleep", 0, 3, 7230}});
    EXPECT_TRUE(host.events.empty());
    EXPECT_EQ(log.linesStartingWith("sessionTracker.processSleepLog skipped line ").size(), 2);
}

TEST_F(Parser, ReadsANightOfTheSimulatedMac)
{
    QString error;
    const auto plan = platform::NightPlan::fromArguments(
        {"--for", "8h", "--dark-wake", "1h,40s,EC.LidOpen", "--dark-wake", "3h,700s,RTC/Maintenance", "--wake-reason",
         "EC.LidOpen"},
        &error);
    ASSERT_TRUE(plan) << error.toStdString();
    const QDateTime start(QDate(2024, 5, 1), QTime(1, 0, 0));
    const QString log = plan->powerdLines(start, 80, 97).join(u'\n');
    session.startDateTime = fw::Date::fromQDateTime(start);
    setEnd(fw::Date::fromQDateTime(start.addSecs(8 * 3600)));
    session.batteryChargeStart = 80;

    parse(log);

    ASSERT_EQ(host.stretches.size(), 3u);
    EXPECT_EQ(host.stretches[0].startReason, "Preparing to Sleep");
    EXPECT_EQ(host.stretches[1].startReason, "EC.LidOpen");
    EXPECT_EQ(host.stretches[1].duration(), 40);
    EXPECT_EQ(host.stretches[2].startReason, "RTC/Maintenance");
    EXPECT_EQ(host.stretches[2].duration(), 700);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(session.darkWakesTooLong, 1);
    EXPECT_EQ(host.badSleeps, 1);
    EXPECT_EQ(shChartScreenEvent::discoverWakeReason_jun22(plan->wakeReason, log), "Laptop lid");
}

}
