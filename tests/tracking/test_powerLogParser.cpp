/*
 * Drives powerLogParser::processSleepLog over hand-built powerd log lines and checks what it
 * reports through a recording host, the session it updates and the count and total it adds to. The
 * Parser fixture fixes the Europe/Berlin zone and a seven-hour session starting at 01:00, and each
 * parse call joins its lines with line feeds. Helper functions build lines in the log tool's
 * compact style, so each test states only times, categories and messages. Larger tests read a
 * generated night across a clock change, compared with stored findings text, and a simulated Mac's
 * log.
 */
#include "foreignNightFindings.h"
#include "trackingTestSupport.h"
#include "kit/KIVSystem.h"
#include "platform/NightPlan.h"
#include "tracking/powerLogParser.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QTimeZone>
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
    double gmtOffset;
};

struct notification {
    QString message;
    qint64 type;
    QString sessionUUID;
};

// Stores each call the parser makes so tests can inspect them afterwards; assigning host = {}
// clears all four records between cases.
class recordingHost : public powerLogParser::host {
public:
    void writeEvent(const fw::Date& date, qint64 type, const QString& value, const QString& sessionUUID,
                    qint64 options) override
    {
        // Keeps the date as total seconds and GMT offset, the two parts the tests compare.
        events.push_back({date.TotalSeconds(), type, value, sessionUUID, options, date.GMTOffset()});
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
    // The milliseconds are fixed at .417; only the time of day, category and message vary.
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

// Seconds of a time of day on the session's day, for comparing stretch and event dates.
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
        // The duration is kept in step with the end date, as tests that move the end rely on both.
        session.sessionDuration = end.TotalSeconds() - session.startDateTime.TotalSeconds();
    }
    void parse(const QStringList& lines) { parse(lines.join(u'\n')); }
    void parse(const QString& log) { powerLogParser::processSleepLog(log, session, host, count, total); }

    TimeZoneScope zone{"Europe/Berlin"};
    powerLogParser::session session;
    recordingHost host;
    // count and total accumulate across calls: the number of stretches stored and their summed
    // seconds, as pairs such as 2 and 70 below show.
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
    // Sizes must match before indexing, so ASSERT stops the check early.
    ASSERT_EQ(found.size(), expected.size());
    for (std::size_t i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].startReason, expected[i].startReason);
        EXPECT_EQ(found[i].startLinePosition, expected[i].startLine);
        EXPECT_EQ(found[i].endLinePosition, expected[i].endLine);
        // Durations are compared exactly; whole-second times give whole-second durations.
        EXPECT_EQ(found[i].duration(), expected[i].duration);
        EXPECT_EQ(found[i].sleepSessionUUID, "SLEEP-UUID");
        // 36 characters is the length of a hyphenated UUID string, so each stretch gets its own
        // identifier.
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
    // lastLine is the number of line feeds in the log: 2 for the two other lines ending in one, 3
    // for the garbled bytes. A 600-second session ends without a warning while an hour does.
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
        // Each case starts from fresh outputs and its own session length, since the parser adds to
        // them.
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
            // The notification points at the new stretch, not at the session's UUID.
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
    // From 03:00:00, an end at 03:10:01 is 601 s and too long while 03:10:00, 600 s, is not; a too
    // long Bluetooth wake counts only as too long.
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
        // The session counters survive a parse, so each case zeroes them.
        session.darkWakesTooLong = session.darkWakesByBluetooth = 0;
        session.hasError = false;
        parse({sleepEntry("01:00:10"), darkWake("03:00:00", c.reason), sleepEntry(c.end)});
        EXPECT_EQ(session.darkWakesTooLong, c.tooLong);
        EXPECT_EQ(session.darkWakesByBluetooth, c.bluetooth);
        // Each problem sets the error flag and raises one bad sleep.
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
    // A wake timer between the sleep entry and a maintenance dark wake replaces the whole reason
    // with rtc/AutoWake.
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

    // One event for the whole session, dated at the session's start rather than at the dark wake,
    // with the same text sent as a notification.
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
    // The sleep entry's full quoted reason becomes the dark wake's end reason.
    EXPECT_EQ(host.stretches[1].endReason, "Dark Wake THERMAL emergency sleep");
}

TEST_F(Parser, AThermalEmergencySleepIsFoundInAnyLetterCase)
{
    struct Case {
        const char* reason;
        bool thermal;
    };
    // The match folds letter case, so the long s counts as an s, but a Greek rho is not a p and a
    // hyphen is not a space.
    const Case cases[] = {
        {"Thermal Emergency Sleep", true},
        {"thermal EMERGENCY sleep", true},
        {"Thermal Emergency ſleep", true},  // the long s is an s in any letter case
        {"Thermal Emergency Sleeρ", false},
        {"Thermal-Emergency Sleep", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        host = {};
        parse({sleepEntry("01:00:10"), darkWake("03:00:00", "EC.LidOpen"),
               sleepWake("03:00:20", "Entering Sleep state due to '" + QString::fromUtf8(c.reason) + "'")});
        EXPECT_EQ(host.events.size(), c.thermal ? 1u : 0u);
        EXPECT_EQ(host.notifications.size(), c.thermal ? 1u : 0u);
    }
}

TEST_F(Parser, BatteryReadingsAreStoredWhenTheChargeChanges)
{
    // The first reading equals the session's starting 86 and the third repeats 85, so neither is
    // stored; the percentage value is taken without its spaces and 83% keeps its percent sign.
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
    // The dark wake's stretch starts from the last charge before it, 84, and ends with the reading
    // inside it, 83.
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
    // Batt stands for Battery Power and AC for AC Power; once a change leaves the starting source,
    // the start is cleared to empty, and in the first case both Batt lines and the AC after them
    // are stored, while USB or the starting source alone store nothing.
    const Case cases[] = {
        {"unplugged and plugged in", {"Batt", "Batt", "AC"}, {"Battery Power", "Battery Power", "AC Power"}, "", "AC Power"},
        {"same as at the start", {"AC"}, {}, "AC Power", "AC Power"},
        {"unknown source", {"USB"}, {}, "AC Power", "AC Power"},
        {"battery only", {"Batt"}, {"Battery Power"}, "", "Battery Power"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host = {};
        // The parse changes powerSourceStart, so each case restores it.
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
        // The first stretch carries the source current at that point, whether or not the start was
        // cleared.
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
    // The dark wake at 03:00 has no sleep entry after it, so it runs to the session's 08:00.
    parse({darkWake("03:00:00", "EC.LidOpen"), other("03:00:05")});

    // The dark wake up to the end, and the whole session in which the Mac never slept.
    expectStretches(host.stretches, {{"EC.LidOpen", 0, 1, 5 * 3600}, {"", 0, 1, 7 * 3600}});
    EXPECT_EQ(count, 2);
    // 5 h and 7 h add up to 12 h across the two stretches.
    EXPECT_EQ(total, 12 * 3600);
    EXPECT_EQ(session.darkWakesTooLong, 1);
    EXPECT_EQ(host.notifications.size(), 1u);
    // One bad sleep for the too long dark wake and one for the session without sleep, whose
    // warning is the single notification.
    EXPECT_EQ(host.badSleeps, 2);
}

TEST_F(Parser, LinesWhoseDateCannotBeReadAreSkippedAndLogged)
{
    LogLines log;
    QString broken = darkWake("03:00:00", "EC.LidOpen");
    // Offsets 11 and 12 hold the hour, and 5 and 6 the month, in the date at the line's start.
    broken.replace(11, 2, "27");  // hour 27
    QString badBattery = entry("01:30:00", "battery", "Battery capacity change posted. Capacity:50 IsCharging:No");
    badBattery.replace(5, 2, "13");  // month 13
    parse({sleepEntry("01:00:10"), broken, badBattery, sleepEntry("03:00:30")});

    // With the dark wake skipped, the second sleep entry makes another preparation stretch from
    // the session's start: 01:00:00 to 03:00:30 is 7230 s.
    expectStretches(host.stretches, {{"Preparing to Sleep", 0, 0, 10}, {"Preparing to Sleep", 0, 3, 7230}});
    EXPECT_TRUE(host.events.empty());
    // One log line for each of the two skipped lines.
    EXPECT_EQ(log.linesStartingWith("sessionTracker.processSleepLog skipped line ").size(), 2);
}

// A night in Berlin across the autumn clock change, long enough to be read in several
// pieces, with text in other scripts, broken UTF-16, CR LF endings, a line longer than a
// piece, dates in the spring gap and the kinds' texts at every byte offset.
QString foreignNight()
{
    // The night starts at 23:00 the evening before the autumn change, and 2600 steps of 11 s cover
    // 28600 s, about eight hours, past it.
    const QTimeZone berlin("Europe/Berlin");
    const QDateTime start(QDate(2024, 10, 26), QTime(23, 0), berlin);
    const QString loneSurrogate(QChar(0xD83D));
    const QString names[] = {"Müller's Mäc", "蓝牙键盘", "🔋 Akku", "x", "Ωmega" + loneSurrogate, ""};
    const char* wakeReasons[] = {"EC.LidOpen", "NUB.SPMISw3IRQ rtc/Maintenance", "wifibt bluetooth-pcie",
                                 "Bluetooth-Tastatur „Müller“", "蓝牙 🔋"};
    const QString sleepReasons[] = {"'THERMAL emergency SLEEP'", "'Dark Wake Thermal Emergency'", "'Müde' ü",
                                    "ßleep'", "'Maintenance Sleep'\r"};
    QStringList lines{"Filtering the log data using \"subsystem == \"powerd\"\" powerd:sleepWake] Entering Sleep "
                      "state"};
    const auto line = [&](qint64 seconds, const QString& category, const QString& message) {
        const QString time = start.addSecs(seconds).toString("yyyy-MM-dd HH:mm:ss.zzz");
        lines << time + " Df powerd[97:2f1e] [com.apple.powerd:" + category + "] " + message;
    };
    int charge = 90;
    for (int i = 0; i < 2600; ++i) {
        const qint64 at = i * 11;
        // Each name gets up to 40 copies of a letter, so the same messages land at many different
        // offsets.
        const QString name = names[i % 6] + QString(i % 41, QChar(u'a' + i % 26));
        line(at, "assertions", "Process dasd.110 Created BackgroundTask \"" + name + "\" age:00:00:00 id:" +
                                   QString::number(51539637 + i));
        switch (i % 7) {
        case 1:
            // i % 98 == 1 implies i % 7 == 1, so the charge drops once each 98 steps and repeats
            // on the other battery lines.
            line(at + 1, "battery", QString("Battery capacity change posted. Capacity:%1 IsCharging:No")
                                        .arg(i % 98 == 1 ? --charge : charge));
            break;
        case 3:
            if (i % 98 == 3)
                line(at + 2, "battery", QStringList{"Power Source change. Source:Batt", "Power Source change. Source:AC",
                                                "Power Source change. Source:ÄC",
                                                "Power Source change. Source:AC Source:Batt"}[i / 98 % 4]);
            break;
        case 5:
            if (i % 4 == 1)
                line(at + 3, "wakeRequests", "Wake timer expired for com.apple.powerd.maintenance");
            break;
        }
        if (i % 53 == 7)
            line(at + 4, "sleepWake", QString("DarkWake from Deep Idle [CDN] : due to %1").arg(wakeReasons[i / 53 % 5]));
        // In block k of 53 steps the dark wake comes at step 7 and the sleep at 9 + k % 30, always
        // after it: block 0 sleeps at step 9, block 1 at 53 + 10 = 63.
        if (i % 53 == 9 + i / 53 % 30)
            line(at + 5, "sleepWake", "Entering Sleep state due to " + sleepReasons[i / 53 % 5]);
        if (i % 211 == 100)
            line(at + 6, "sleepWake", "DarkWake from Standby due to Nürnberg");
        if (i % 307 == 200)
            line(at + 6, "sleepWake", "DarkWake from Ünknown");
        if (i % 401 == 300)
            lines << "";
    }
    // The closing lines hold a year with a non-digit, month 13, times around the spring gap, a
    // capacity with a space or a lone surrogate, a 70000-character line quoting a sleepWake tag in
    // another category, and a full-width digit.
    lines << "20€4-10-27 02:30:00.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from x : due to €"
          << "2024-13-27 02:30:00.000 Df powerd[97:2f1e] [com.apple.powerd:sleepWake] DarkWake from x : due to y"
          << "2024-03-31 02:30:00.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery percentage last 9 now 12"
          << "2024-03-31 01:59:59.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery percentage last 9 now 13 "
          << "2024-03-31 03:00:00.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery capacity change posted. "
             "Capacity: 14"
          << "2024-10-27 02:30:00.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery capacity change posted. "
             "Capacity:7" + loneSurrogate + " IsCharging:No"
          << "2024-10-27 06:59:00.000 Df powerd[97:2f1e] [com.apple.powerd:assertions] Process x Created \"" +
                 QString(70000, u'é') + "\" powerd:sleepWake] DarkWake from y : due to long"
          << "2024-10-27 06:59:30.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery percentage last 8 now ８";
    // The last line has no line feed after it.
    return lines.join(u'\n') + "\n2024-10-27 06:59:59.000 Df powerd[97:2f1e] [com.apple.powerd:battery] Battery "
                                "percentage last 8 now 6";
}

// The parser's findings in a form that can be compared as text; stretches are numbered
// in the order they were stored.
QString findings(const recordingHost& host, const powerLogParser::session& session, qint64 count, double total)
{
    // 17 significant digits write a double so that it reads back exactly, so any change in seconds
    // shows in the comparison.
    const auto number = [](double value) { return QString::number(value, 'g', 17); };
    // Stretch UUIDs are generated on each run, so notifications refer to stretches by their
    // storage index; any other UUID is written as it stands.
    const auto stretchName = [&](const QString& uuid) {
        for (std::size_t i = 0; i < host.stretches.size(); ++i) {
            if (host.stretches[i].UUID == uuid)
                return QString("#%1").arg(i);
        }
        return uuid;
    };
    const auto date = [&](const std::optional<fw::Date>& d) {
        return d ? number(d->TotalSeconds()) + "/" + number(d->GMTOffset()) : QString("none");
    };
    QStringList out;
    for (const writtenEvent& e : host.events)
        out << QStringList{"event", number(e.totalSeconds) + "/" + number(e.gmtOffset), QString::number(e.type), e.value, e.sessionUUID,
                           QString::number(e.options)}
                   .join(u'\t');
    // A stretch's own UUID is left out of its line for the same reason.
    for (const darkWakeStretch& s : host.stretches)
        out << QStringList{"stretch", s.startReason, s.endReason, QString::number(s.startLinePosition),
                           QString::number(s.endLinePosition), date(s.startDateTime), date(s.endDateTime),
                           number(s.batteryChargeStart), number(s.batteryChargeAfter), s.powerSource,
                           s.sleepSessionUUID}
                   .join(u'\t');
    for (const notification& n : host.notifications)
        out << QStringList{"notification", n.message, QString::number(n.type), stretchName(n.sessionUUID)}.join(u'\t');
    out << QStringList{"result", QString::number(count), number(total), QString::number(host.badSleeps),
                       session.powerSourceStart, QString::number(session.darkWakesTooLong),
                       QString::number(session.darkWakesByBluetooth), session.hasError ? "error" : "fine"}
               .join(u'\t');
    return out.join(u'\n') + u'\n';
}

TEST_F(Parser, ANightWithForeignTextAndAClockChangeReadsAsBefore)
{
    const QString log = foreignNight();
    // The session is fitted to the generated night and its starting charge of 90.
    session.startDateTime = fw::Date(2024, 10, 26, 23, 0, 0);
    setEnd(fw::Date(2024, 10, 27, 7, 0, 0));
    session.batteryChargeStart = 90;
    LogLines skipped;

    parse(log);

    // Everything the parse produced must match the stored findings text character for character.
    EXPECT_EQ(findings(host, session, count, total), QString::fromUtf8(kForeignNightFindings));
    EXPECT_EQ(skipped.linesStartingWith("sessionTracker.processSleepLog skipped line ").size(), 1);
}

TEST_F(Parser, DetailedLoggingGivesTheLogsLengthInUTF8Bytes)
{
    LogLines log;
    // Detailed logging is on only around the parse, so other tests run without it.
    KIV::useDetailedLogging = true;
    // Longer than a piece the parser reads at a time, with two-byte, four-byte and broken text.
    const QString text = QString(300000, u'é') + "\n" + other("01:00:05") + "🔋\n" + QChar(0xD83D);
    parse(text);
    KIV::useDetailedLogging = false;

    // The byte count is logged with a comma between thousands.
    EXPECT_EQ(log.linesStartingWith("sessionTracker.processSleepLog data to process: "),
              QStringList{"sessionTracker.processSleepLog data to process: 600,141"});
    EXPECT_EQ(text.toUtf8().size(), 600141);
}

TEST_F(Parser, ReadsANightOfTheSimulatedMac)
{
    QString error;
    // Plans an eight-hour night whose two dark wakes last 40 s and 700 s, the durations checked
    // below.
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
    // 700 s is over 600 s, so the second dark wake is the single problem.
    EXPECT_EQ(session.darkWakesTooLong, 1);
    EXPECT_EQ(host.badSleeps, 1);
    // The plan's wake reason, EC.LidOpen, found in the log, maps to the text Laptop lid.
    EXPECT_EQ(shChartScreenEvent::discoverWakeReason_jun22(plan->wakeReason, log), "Laptop lid");
}

}
