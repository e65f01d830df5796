/*
 * Checks NightPlan. fromArguments reads the sleep verb's options into a plan or an error.
 * powerdLines turns a plan into timestamped powerd log lines for a night beginning at a given
 * time. applySleep and applyWake change a MacState as that night would. readNight parses the lines
 * back into awake stretches, battery readings and sleep counts, so the tests compare what a log
 * reader sees with what the plan asked for.
 */
#include "platform/NightPlan.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// When the caller does not want the error, a local string receives it, so fromArguments always
// gets somewhere to write.
std::optional<NightPlan> planFrom(const QStringList& arguments, QString* error = nullptr)
{
    QString ignored;
    return NightPlan::fromArguments(arguments, error ? error : &ignored);
}

// The night as the power log parser reads it: the stretches in which the Mac was awake,
// with their reasons and lengths, and the battery readings.
struct Stretch {
    // Either the text after ": due to " on a DarkWake line, or "Preparing to Sleep" for the
    // stretch before the first sleep.
    QString startReason;
    QString endReason;
    // Whole seconds from the stretch's opening to its "Entering Sleep state" line.
    qint64 seconds;
    bool operator==(const Stretch&) const = default;
};
struct Reading {
    std::vector<Stretch> stretches;
    QStringList batteryValues;
    // Counts every "Entering Sleep state" line, including one that closes the stretch before the
    // first sleep.
    int sleepEntries = 0;
};

// Opens a stretch on each DarkWake line and closes it on the next sleep line. A sleep line with no
// open stretch closes one that began at sessionStart.
Reading readNight(const QStringList& lines, const QDateTime& sessionStart)
{
    Reading reading;
    std::optional<Stretch> open;
    QDateTime openedAt;
    bool wakeTimer = false;
    for (const QString& line : lines) {
        // Character 4 of a "yyyy-MM-dd" timestamp is the dash, so this checks that each line
        // starts with a date.
        EXPECT_EQ(line.at(4), QLatin1Char('-')) << line.toStdString();
        // Only the first 19 characters are parsed, so the milliseconds are dropped and lengths
        // come out in whole seconds.
        const QDateTime at = QDateTime::fromString(line.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        // A wake timer line marks the next stretch to close: if its start reason contains
        // rtc/Maintenance, it is reported as rtc/AutoWake.
        if (line.contains(QLatin1String(":wakeRequests] Wake timer expired for"))) {
            wakeTimer = true;
        } else if (line.contains(QLatin1String("Battery capacity change posted"))) {
            reading.batteryValues << line.section(QStringLiteral("Capacity:"), 1).section(' ', 0, 0);
        } else if (line.contains(QLatin1String("powerd:sleepWake]"))) {
            if (line.contains(QLatin1String("DarkWake from "))) {
                open = Stretch{line.section(QStringLiteral(": due to "), 1), {}, 0};
                openedAt = at;
            } else if (line.contains(QLatin1String("Entering Sleep state"))) {
                ++reading.sleepEntries;
                if (!open) {
                    open = Stretch{QStringLiteral("Preparing to Sleep"), {}, 0};
                    openedAt = sessionStart;
                }
                // Offset 9 skips " due to " (8 characters) and the opening quote, and the length
                // drops the closing quote. For example, "... due to 'Idle Sleep'" yields Idle
                // Sleep, provided the line ends with that quote.
                const qsizetype p = line.indexOf(QLatin1String(" due to "));
                open->endReason = line.mid(p + 9, line.size() - (p + 9) - 1);
                open->seconds = openedAt.secsTo(at);
                if (wakeTimer && open->startReason.contains(QLatin1String("rtc/Maintenance")))
                    open->startReason = QStringLiteral("rtc/AutoWake");
                // The wake timer is cleared at every sleep, so it affects one stretch at most.
                wakeTimer = false;
                reading.stretches.push_back(*open);
                open.reset();
            }
        }
    }
    return reading;
}

const QDateTime kStart(QDate(2026, 12, 13), QTime(23, 0));

}

TEST(NightPlan, ReadsTheSleepVerbsArguments)
{
    QString error;
    // The reason is everything after the second comma, so "rtc/Maintenance, extra" stays whole.
    // The dark wakes come back ordered by time, which puts the one given first, at 5h, second.
    const std::optional<NightPlan> plan =
        planFrom({"--for", "8h", "--dark-wake", "5h,30s,EC.LidOpen", "--dark-wake", "2h,45s,rtc/Maintenance, extra",
                  "--wake-reason", "EC.PowerButton", "--wake-type", "Maintenance", "--sleep-reason", "Idle Sleep",
                  "--battery-drop", "6", "--no-user-wake", "--thermal"},
                 &error);
    ASSERT_TRUE(plan) << error.toStdString();
    EXPECT_EQ(plan->durationSeconds, 8 * 3600);
    ASSERT_EQ(plan->darkWakes.size(), 2u);
    EXPECT_EQ(plan->darkWakes[0].atSeconds, 2 * 3600);
    EXPECT_EQ(plan->darkWakes[0].lengthSeconds, 45);
    EXPECT_EQ(plan->darkWakes[0].reason, "rtc/Maintenance, extra");
    EXPECT_EQ(plan->darkWakes[1].reason, "EC.LidOpen");
    EXPECT_EQ(plan->wakeReason, "EC.PowerButton");
    EXPECT_EQ(plan->wakeType, "Maintenance");
    EXPECT_EQ(plan->sleepReason, "Idle Sleep");
    EXPECT_EQ(plan->batteryDrop, 6);
    EXPECT_FALSE(plan->userWake);
    EXPECT_TRUE(plan->thermal);
    // slept holds unless --no-sleep is given.
    EXPECT_TRUE(plan->slept);
}

TEST(NightPlan, RefusesImpossibleNights)
{
    struct Case {
        QStringList arguments;
        const char* message;
    };
    // A dark wake at 0s is refused as overlapping. 2h,2h runs until 4h, so a wake at 3h overlaps
    // it. 50m + 10m reaches the end of a 1h night.
    const Case cases[] = {
        {{}, "--for"},
        {{"--for", "0s"}, "--for"},
        {{"--for", "eight hours"}, "--for"},
        {{"--for"}, "needs a value"},
        {{"--for", "8h", "--dark-wake", "2h,45s"}, "AT,LENGTH,REASON"},
        {{"--for", "8h", "--dark-wake", "2h,0s,rtc"}, "AT,LENGTH,REASON"},
        {{"--for", "8h", "--dark-wake", "2h,45s,"}, "AT,LENGTH,REASON"},
        {{"--for", "8h", "--dark-wake", "0s,45s,rtc"}, "overlaps"},
        {{"--for", "8h", "--dark-wake", "2h,2h,rtc", "--dark-wake", "3h,1m,lid"}, "overlaps"},
        {{"--for", "1h", "--dark-wake", "50m,10m,rtc"}, "must end before"},
        {{"--for", "8h", "--battery-drop", "101"}, "--battery-drop"},
        {{"--for", "8h", "--no-sleep", "--dark-wake", "2h,45s,rtc"}, "--no-sleep"},
        {{"--for", "8h", "--no-sleep", "--thermal"}, "--no-sleep"},
        {{"--for", "8h", "--snore"}, "unknown option --snore"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        QString error;
        EXPECT_FALSE(planFrom(c.arguments, &error));
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST(NightPlan, TheNightsLinesReadBackAsItsSleepsAndDarkWakes)
{
    const std::optional<NightPlan> plan =
        planFrom({"--for", "8h", "--dark-wake", "2h,45s,rtc/Maintenance", "--dark-wake", "5h,30s,wifibt bluetooth-pcie",
                  "--battery-drop", "8", "--sleep-reason", "Idle Sleep"});
    ASSERT_TRUE(plan);
    // 321 shows up as the powerd process in every line. 90 is the battery level the night starts
    // from: readings fall by the 8-point drop to 90 − 8 = 82.
    const QStringList lines = plan->powerdLines(kStart, 90, 321);

    QDateTime previous;
    for (const QString& line : lines) {
        const QDateTime at = QDateTime::fromString(line.left(23), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        // Timestamps must never go backwards.
        EXPECT_TRUE(!previous.isValid() || previous <= at) << line.toStdString();
        EXPECT_TRUE(line.contains(QLatin1String(" powerd[321:"))) << line.toStdString();
        previous = at;
    }
    EXPECT_TRUE(lines.first().contains("Entering Sleep state due to 'Idle Sleep'"));
    // The first sleep comes one second after the start, which makes the "Preparing to Sleep"
    // stretch 1 second long.
    EXPECT_TRUE(lines.first().startsWith("2026-12-13 23:00:01"));
    // The closing wake comes 8h after 23:00, at the end of the --for duration.
    EXPECT_TRUE(lines.filter("] Wake from Deep Idle").first().startsWith("2026-12-14 07:00:00"));

    const Reading reading = readNight(lines, kStart);
    // The 2h dark wake reads as rtc/AutoWake because a wake timer line comes before its sleep.
    // Each dark wake lasts its given length and ends in Maintenance Sleep.
    const std::vector<Stretch> expected = {
        {"Preparing to Sleep", "Idle Sleep", 1},
        {"rtc/AutoWake", "Maintenance Sleep", 45},
        {"wifibt bluetooth-pcie", "Maintenance Sleep", 30},
    };
    EXPECT_EQ(reading.stretches, expected);
    EXPECT_EQ(reading.batteryValues, QStringList({"88", "85", "82"}));
}

TEST(NightPlan, ThermalEmergenciesAndSleeplessNights)
{
    struct Case {
        const char* name;
        QStringList arguments;
        std::vector<QString> endReasons;
        int sleepEntries;
    };
    // With dark wakes, the first sleep ends as Clamshell Sleep and --thermal ends the last dark
    // wake. Without dark wakes, it ends the first sleep. sleepEntries is one more than the number
    // of dark wakes, or 0 for --no-sleep.
    const Case cases[] = {
        {"thermal without dark wakes", {"--for", "1h", "--thermal"}, {"Thermal Emergency Sleep"}, 1},
        {"thermal ends the last dark wake",
         {"--for", "3h", "--thermal", "--dark-wake", "1h,1m,rtc/Maintenance", "--dark-wake", "2h,1m,EC.LidOpen"},
         {"Clamshell Sleep", "Maintenance Sleep", "Dark Wake Thermal Emergency"},
         3},
        {"never slept", {"--for", "40m", "--no-sleep"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<NightPlan> plan = planFrom(c.arguments);
        ASSERT_TRUE(plan);
        // No starting battery level is given here, so the night writes no battery lines.
        const Reading reading = readNight(plan->powerdLines(kStart, std::nullopt, 321), kStart);
        std::vector<QString> endReasons;
        for (const Stretch& stretch : reading.stretches)
            endReasons.push_back(stretch.endReason);
        EXPECT_EQ(endReasons, c.endReasons);
        EXPECT_EQ(reading.sleepEntries, c.sleepEntries);
        EXPECT_TRUE(reading.batteryValues.isEmpty());
    }
}

TEST(NightPlan, TheMacWakesWithTheNightsRegistryBatteryAndClock)
{
    const std::optional<NightPlan> plan = planFrom(
        {"--for", "8h", "--battery-drop", "10", "--wake-reason", "EC.PowerButton", "--wake-type", "Notification",
         "--no-user-wake"});
    ASSERT_TRUE(plan);
    MacState state = MacState::defaultProfile(QDateTime::currentDateTimeUtc());
    state.setBatteryPercent(80);
    state.setClockOffsetMilliseconds(1000);

    plan->applySleep(state);
    EXPECT_EQ(state.value({"registry", "IOPMrootDomain", "Last Sleep Reason"}).toString(), "Clamshell Sleep");
    EXPECT_TRUE(state.value({"registry", "IOPMrootDomain", "AppleClamshellState"}).toBool());

    // applyWake moves the clock by the night's 8h and takes the 10-point drop from the 80 passed
    // in, giving 70.
    plan->applyWake(state, 80);
    EXPECT_EQ(state.clockOffsetMilliseconds(), 1000 + 8 * 3600 * 1000LL);
    EXPECT_EQ(state.batteryPercent(), 70);
    EXPECT_EQ(state.value({"registry", "IOPMrootDomain", "Wake Reason"}).toString(), "EC.PowerButton");
    EXPECT_EQ(state.value({"registry", "IOPMrootDomain", "Wake Type"}).toString(), "Notification");
    // The default of true means the check passes only if the key is present and false.
    EXPECT_FALSE(state.value({"registry", "IOPMrootDomain", "IOPMUserTriggeredFullWake"}).toBool(true));
    EXPECT_FALSE(state.value({"registry", "IOPMrootDomain", "AppleClamshellState"}).toBool(true));

    // A Mac that never slept keeps its last sleep and wake reasons; its clock and battery move.
    const std::optional<NightPlan> sleepless = planFrom({"--for", "1h", "--no-sleep", "--battery-drop", "4"});
    ASSERT_TRUE(sleepless);
    sleepless->applySleep(state);
    sleepless->applyWake(state, 70);
    EXPECT_EQ(state.value({"registry", "IOPMrootDomain", "Wake Reason"}).toString(), "EC.PowerButton");
    EXPECT_EQ(state.batteryPercent(), 66);
}
