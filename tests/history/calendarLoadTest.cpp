// Loading the calendar's period from a history file: the period's bounds and day range,
// the chart items made from its rows, the derived notes and the period's statistics.
#include "history/calendar/calendarViewLTR.h"
#include "history/rows/infoPanelWakeReasonView.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "fw/UserDefaults.h"
#include "support/StandardDefaultsScope.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/sleepTrackerDatabase.h"

#include <QDateTime>
#include <QDir>
#include <QTimeZone>
#include <QLocale>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace {

using testsupport::sleepDetails;

// Builds a date from wall-clock fields. The tests wrap the load in a TimeZoneScope, so the same
// fields can mean different instants in different zones.
fw::Date at(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return fw::Date(year, month, day, hour, minute, second);
}

// Returns a shifted copy and leaves the argument untouched. Negative seconds move it earlier, as
// the newest-session setup does with -3600.
fw::Date secondsAfter(const fw::Date& date, double seconds)
{
    fw::Date later = date;
    later.setTotalSeconds(date.TotalSeconds() + seconds);
    return later;
}

// The view options a case can switch on. All default to off, which is the state apply({}) restores
// before and after each test.
struct viewPreferences {
    bool ignoreAutomatedWakes = false;
    bool ignoreNotificationWakes = false;
    bool ignoreNocturoUpdates = false;
    bool showBatteryAsmAh = false;
    bool showBluetoothScreenWakes = false;
    bool showOriginalReasons = false;
};

// Each test builds a fresh fixture file and loads a calendar from it. The view options, rolling
// flag, locale and clock provider are process-wide, so SetUp and TearDown put them back and one
// test's settings cannot leak into the next.
class CalendarLoad : public testing::Test {
protected:
    void SetUp() override
    {
        // A fixed locale keeps the week start and the number and duration formats in the expected
        // strings the same on every machine.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        apply({});
        calendarViewLTR::setIsRollingView(false);
    }
    // Clearing the now provider matters after the empty-history test, which pins the clock; later
    // tests would otherwise see its frozen day.
    void TearDown() override
    {
        apply({});
        calendarViewLTR::setIsRollingView(false);
        QLocale::setDefault(QLocale::c());
        fw::Date::setNowProvider({});
    }

    // Every field is written, not only those a case set, so a call with designated initializers
    // also turns off whatever an earlier case turned on.
    static void apply(const viewPreferences& p)
    {
        calendarViewBase::setIgnoreAutomatedWakes(p.ignoreAutomatedWakes);
        calendarViewBase::setIgnoreNotificationWakes(p.ignoreNotificationWakes);
        calendarViewBase::setIgnoreNocturoUpdates(p.ignoreNocturoUpdates);
        calendarViewBase::setShowBatteryAsmAh(p.showBatteryAsmAh);
        calendarViewBase::setShowBluetoothScreenWakes(p.showBluetoothScreenWakes);
        infoPanelWakeReasonView::showOriginalReasons = p.showOriginalReasons;
    }

    // A calendar over the fixture's file, loaded as the history window loads it.
    std::unique_ptr<calendarViewLTR> load(testsupport::HistoryFixture& history, qint64 dataVersion = 11,
                                          bool isMacBook = true)
    {
        // The data version is set before loading because the load reads it: the old-file and
        // sleep-reason cases give different reasons and overview lines for versions 7 and 9.
        history.database().dataVersion = dataVersion;
        auto calendar = std::make_unique<calendarViewLTR>(nullptr);
        calendar->database = &history.database();
        // This flag decides whether the power and battery lines appear in a session's overview, as
        // the no-battery case shows.
        calendar->isMacBook = isMacBook;
        // Loading the period comes first because calculateDailyAverages reads the items it
        // produced; swapping the two calls would leave the day sums without items.
        calendar->showLast14Days();
        calendar->calculateDailyAverages();
        return calendar;
    }

    // Scope over the standard user defaults, so the rolling-view flag written during a load can be
    // read back through its store and does not outlive the test.
    testsupport::StandardDefaultsScope userDefaults;
};

// The start date is the newest instant shown and the end date the oldest. So expectedLast is
// compared with calendarStartDate and expectedFirst with calendarEndDate.
TEST_F(CalendarLoad, PeriodRunsFromThreeOClockFourteenDaysBackToTheEndOfTheNewestDay)
{
    struct Case {
        const char* what;
        const char* zone;
        std::optional<fw::Date> newestStart, newestSessionEnd;
        const char* expectedLast;
        const char* expectedFirst;
    };
    // First case: the last day is 10 March 2023, so the period starts at 03:00 on 24 February,
    // fourteen days earlier (four February days plus ten March days).
    const Case cases[] = {
        {"a note on 10 March", "UTC", at(2023, 3, 10, 8), std::nullopt, "2023-03-10 23:59:59", "2023-02-24 03:00:00"},
        {"into the previous year", "UTC", at(2025, 1, 5, 8), std::nullopt, "2025-01-05 23:59:59",
         "2024-12-22 03:00:00"},
        {"a session ending on the next day", "UTC", at(2024, 6, 10, 23), at(2024, 6, 11, 7), "2024-06-11 23:59:59",
         "2024-05-28 03:00:00"},
        {"across the change to summer time", "Europe/Berlin", at(2024, 4, 2, 8), std::nullopt, "2024-04-02 23:59:59",
         "2024-03-19 03:00:00"},
        {"across the change to winter time", "America/New_York", at(2024, 11, 10, 8), std::nullopt,
         "2024-11-10 23:59:59", "2024-10-27 03:00:00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::TimeZoneScope zone(c.zone);
        testsupport::HistoryFixture history;
        // The session starts an hour before the note, so the note stays the newest start, while
        // the session's end on the next day moves the last day forward to 11 June.
        if (c.newestSessionEnd)
            history.addSleep(secondsAfter(*c.newestStart, -3600), *c.newestSessionEnd);
        history.addNote(*c.newestStart, QStringLiteral("newest"));
        const auto calendar = load(history);
        EXPECT_EQ(calendar->calendarStartDate->SQLDateTime(), c.expectedLast);
        EXPECT_EQ(calendar->calendarEndDate->SQLDateTime(), c.expectedFirst);
        // Wall-clock days, whatever the clocks did in between.
        EXPECT_EQ(calendar->calendarStartDate->TotalSeconds() - calendar->calendarEndDate->TotalSeconds(),
                  14 * 86400 + 20 * 3600 + 59 * 60 + 59);
    }
}

TEST_F(CalendarLoad, EmptyHistoryShowsTheFourteenDaysUpToToday)
{
    testsupport::TimeZoneScope zone("UTC");
    // With no rows there is no newest day, so the period ends on the current day and the clock is
    // pinned to 11 December 15:30 UTC.
    fw::Date::setNowProvider([] { return QDateTime(QDate(2024, 12, 11), QTime(15, 30), QTimeZone::utc()).toMSecsSinceEpoch(); });
    testsupport::HistoryFixture history;
    const auto calendar = load(history);
    EXPECT_EQ(calendar->calendarStartDate->SQLDateTime(), "2024-12-11 23:59:59");
    EXPECT_EQ(calendar->calendarEndDate->SQLDateTime(), "2024-11-27 03:00:00");
    EXPECT_FALSE(calendar->hasItems());
    // With no row read, the row-id bounds keep their starting values: the minimum high, the
    // maximum zero.
    EXPECT_EQ(calendar->rowIDMinimum, 100000000);
    EXPECT_EQ(calendar->rowIDMaximum, 0);
    EXPECT_TRUE(calendar->overviewData->insomniaWakeReasons.isEmpty());
    EXPECT_TRUE(calendar->overviewData->screenWakeReasons.isEmpty());
    // The period still gets one daily average per day when every day is empty.
    EXPECT_EQ(calendar->overviewData->dailyAverages.size(), 14);
    // The day index is the whole days since the epoch, floor(seconds / 86400), of the pinned
    // current time.
    EXPECT_EQ(calendar->todayDayInTime, qint64(std::floor(at(2024, 12, 11, 15, 30).TotalSeconds() / 86400)));
}

TEST_F(CalendarLoad, DayRangeEndsAtTheNewestDayOrCoversTwoCalendarWeeks)
{
    testsupport::TimeZoneScope zone("UTC");
    struct Case {
        const char* what;
        const char* locale;
        bool rolling;
        fw::Date newest;
        qint64 weekStart;
        const char* leftMostDay;
    };
    // Rolling shows fourteen days ending on the newest day, 28 November to 11 December. Otherwise
    // the range starts on the first day of the week before the newest day's week: Wednesday 11
    // December gives Sunday 1 December with Sunday weeks and Monday 2 December with Monday weeks.
    const Case cases[] = {
        {"rolling", "en_US", true, at(2024, 12, 11, 8), 1, "2024-11-28"},
        {"weeks from Sunday, a Wednesday", "en_US", false, at(2024, 12, 11, 8), 1, "2024-12-01"},
        {"weeks from Monday, a Wednesday", "de_DE", false, at(2024, 12, 11, 8), 2, "2024-12-02"},
        {"weeks from Monday, a Sunday", "de_DE", false, at(2024, 12, 15, 8), 2, "2024-12-02"},
        {"weeks from Sunday, a Sunday", "en_US", false, at(2024, 12, 15, 8), 1, "2024-12-08"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QLocale::setDefault(QLocale(QString::fromLatin1(c.locale)));
        calendarViewLTR::setIsRollingView(c.rolling);
        testsupport::HistoryFixture history;
        // The note alone sets the newest day, 11 or 15 December.
        history.addNote(c.newest, QStringLiteral("newest"));
        const auto calendar = load(history);
        // The week start follows the locale: 1 for en_US, whose weeks begin on Sunday, and 2 for
        // de_DE, whose weeks begin on Monday.
        EXPECT_EQ(calendar->weekStartsOnDay, c.weekStart);
        EXPECT_EQ(calendar->leftMostDay->SQLDate(), c.leftMostDay);
        // The anchor's day index is the left-most day's whole days since the epoch.
        EXPECT_EQ(calendar->anchor.dayInTime, std::floor(calendar->leftMostDay->TotalSeconds() / 86400));
        // The day range leaves the period alone.
        EXPECT_EQ(calendar->calendarStartDate->SQLDate(), c.newest.SQLDate());
        // The rolling flag set before the load is stored in the user defaults under this key as a
        // boolean.
        EXPECT_EQ(userDefaults.store->objectForKey(QStringLiteral("nocturo.calendarView.isRollingView")), QVariant(c.rolling));
    }
}

// The newest row ends on 13 December, so the period's first instant is 29 November 03:00:00. Rows
// at that instant are loaded as items; the note one second earlier is not.
TEST_F(CalendarLoad, RowsAtThePeriodsFirstInstantAreShownButNotRanked)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    const QString sleep = history.addSleep(at(2024, 12, 13, 1), at(2024, 12, 13, 7));
    history.addNote(at(2024, 11, 29, 3), QStringLiteral("at the first instant"));
    history.addNote(at(2024, 11, 29, 2, 59, 59), QStringLiteral("before it"));
    // This dark wake sits exactly at the first instant, so it is among the items but left out of
    // the reason ranking.
    history.addDarkWake(sleep, at(2024, 11, 29, 3), at(2024, 11, 29, 3, 1), QStringLiteral("RTC"));
    for (int i = 0; i < 2; ++i)
        history.addDarkWake(sleep, at(2024, 12, 13, 2, i), at(2024, 12, 13, 2, i, 30), QStringLiteral("RTC"));
    // Five dark wakes with one start. Only the EC.LidOpen one reaches the ranking; both case
    // variants of the sleep-preparation reason and the empty reason stay out of it.
    for (const char* reason : {"EC.LidOpen", "Preparing to Sleep", "preparing to sleep", "", "Preparing to Sleep"})
        history.addDarkWake(sleep, at(2024, 12, 13, 3), at(2024, 12, 13, 3, 0, 30), QString::fromLatin1(reason));

    const auto calendar = load(history);
    ASSERT_EQ(calendar->notes.size(), 1u);
    EXPECT_EQ(calendar->notes[0]->message, "at the first instant");
    // Eight dark-wake items: the one at the first instant, the two RTC ones and the five with
    // mixed reasons.
    EXPECT_EQ(calendar->darkWakes.size(), 8u);

    const aggregatedDataObject& data = *calendar->overviewData;
    // Two reasons, ranked by count with the largest first: RTC with 2 ahead of EC.LidOpen with 1.
    ASSERT_EQ(data.insomniaWakeReasons.size(), 2);
    EXPECT_EQ(data.insomniaWakeReasons[0].first.toLongLong(), 2);  // the one at the first instant is not counted
    EXPECT_EQ(data.insomniaWakeReasons[0].second.toString(), "RTC");
    EXPECT_EQ(data.insomniaWakeReasons[1].second.toString(), "EC.LidOpen");

    // The kept condition takes its bounds as parameters.
    EXPECT_FALSE(data.SQLSelectTimeRange.contains(u'\''));
    EXPECT_EQ(data.SQLSelectTimeRange.count(u'?'), 2);
    const fw::DatabaseValues bounds{qint64(at(2024, 11, 29, 3).TotalSeconds()), qint64(at(2024, 11, 29, 3).TotalSeconds())};
    EXPECT_EQ(data.SQLSelectTimeRangeValues, bounds);
}

// Each case loads one session and checks its list and title. The pairs on either side of a
// boundary (14 vs 15 seconds, 20 vs 21 dark wakes in two hours, 5 in an hour vs 6 in half an hour)
// mark where the classification changes.
TEST_F(CalendarLoad, SessionsAreClassifiedIntoTheirLists)
{
    testsupport::TimeZoneScope zone("UTC");
    struct Case {
        const char* what;
        double seconds;
        qint64 darkWakes;
        const char* title;
        bool ofInterest;
    };
    // A session under 15 seconds is an insta-wake whatever its dark-wake count. A negative count
    // is not rejected: the session is plain screen-off and the total below keeps -30.
    const Case cases[] = {
        {"14 seconds", 14, 30, "Insta-wake", true},
        {"15 seconds, quiet", 15, 0, "Screen Off", false},
        {"half an hour, 6 dark wakes", 1800, 6, "Unusual Insomnia", true},
        {"two hours, 20 dark wakes", 7200, 20, "Unusual Insomnia", true},
        {"two hours, 21 dark wakes", 7200, 21, "Excessive Insomnia", true},
        {"an hour, 5 dark wakes", 3600, 5, "Screen Off", false},
        {"a negative count", 3600, -30, "Screen Off", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HistoryFixture history;
        const fw::Date start = at(2024, 12, 13, 1);
        history.addSleep(start, secondsAfter(start, c.seconds), {.darkWakeCount = c.darkWakes});
        const auto calendar = load(history);
        // The expected list must hold the item and the other must be empty, so the session is in
        // exactly one of the two lists.
        const auto& list = c.ofInterest ? calendar->itemsOfInterest : calendar->screenOff;
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ((c.ofInterest ? calendar->screenOff : calendar->itemsOfInterest).size(), 0u);
        EXPECT_EQ(list[0]->Title, c.title);
        EXPECT_NE(std::dynamic_pointer_cast<shChartScreenEvent>(list[0]), nullptr);
        // Totals take the count as stored.
        EXPECT_EQ(calendar->overviewData->wakeUpsTotalCount, c.darkWakes);
        // The screen-off total is the session's length in seconds, e.g. 7200 for the two-hour
        // cases.
        EXPECT_EQ(calendar->overviewData->screenOffTimeTotal, c.seconds);
    }
}

TEST_F(CalendarLoad, DarkWakesAreTitledByLengthSessionAndReasonAndOverheatingAddsANote)
{
    testsupport::TimeZoneScope zone("UTC");
    struct Case {
        const char* what;
        double sessionSeconds;  // 0: no session before the dark wake
        double seconds;
        const char* reason;
        qint64 options;
        const char* title;  // nullptr: no item
        bool ofInterest;
        bool thermalNote;
    };
    // A dark wake longer than its session, or with no session before it, is DID NOT SLEEP; one
    // exactly as long as its session (180 of 180) stays Insomnia. The reason changes the title
    // only when written in lower case, so that match is case-sensitive.
    const Case cases[] = {
        {"longer than its short session", 150, 200, "RTC", 0, "DID NOT SLEEP", true, false},
        {"inside a three-hour session", 3 * 3600, 200, "RTC", 0, "Insomnia", false, false},
        {"180 seconds, as long as its session", 180, 180, "RTC", 0, "Insomnia", false, false},
        {"600 seconds", 3 * 3600, 600, "RTC", 0, "Insomnia", false, false},
        {"long, with bluetooth", 3 * 3600, 650, "bluetooth hid", 0, "Long Insomnia", true, false},
        {"lower-case bluetooth", 3 * 3600, 100, "bluetooth hid", 0, "Bluetooth Ache", true, false},
        {"capital Bluetooth", 3 * 3600, 100, "Bluetooth", 0, "Insomnia", false, false},
        {"before any session", 0, 200, "RTC", 0, "DID NOT SLEEP", true, false},
        {"overheated", 3 * 3600, 100, "RTC", 1, "Insomnia", false, true},
        {"overheated, another flag too", 3 * 3600, 100, "RTC", 3, "Insomnia", false, true},
        {"no end", 3 * 3600, -1, "RTC", 1, nullptr, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::HistoryFixture history;
        const fw::Date sleepStart = at(2024, 12, 13, 1);
        // Without a session the dark wake is filed under an id that matches no row, which is why
        // the before-any-session case has no screen event.
        QString sleep = QStringLiteral("none");
        if (c.sessionSeconds > 0)
            sleep = history.addSleep(sleepStart, secondsAfter(sleepStart, c.sessionSeconds));
        const fw::Date start = secondsAfter(sleepStart, 60);
        // A negative length adds a bare dark-wake event with no end, and such a row yields no
        // item.
        if (c.seconds < 0)
            history.addEvent(start, sleepTrackerDatabase::kTypeDarkWake, QString::fromLatin1(c.reason), {}, c.options);
        else
            history.addDarkWake(sleep, start, secondsAfter(start, c.seconds), QString::fromLatin1(c.reason), 0, 0,
                                c.options);
        const auto calendar = load(history);

        std::shared_ptr<shChartDarkWake> item;
        // The item lands in either list depending on its title, so both are searched; the last
        // dark wake found is kept.
        for (const auto& list : {calendar->darkWakes, calendar->itemsOfInterest})
            for (const auto& group : list)
                if (auto darkWake = std::dynamic_pointer_cast<shChartDarkWake>(group))
                    item = darkWake;
        if (!c.title) {
            EXPECT_EQ(item, nullptr);
        } else {
            ASSERT_NE(item, nullptr);
            EXPECT_EQ(item->Title, c.title);
            const auto& list = c.ofInterest ? calendar->itemsOfInterest : calendar->darkWakes;
            EXPECT_NE(std::find(list.begin(), list.end(), item), list.end());
            // The dark wake is tied to a screen event exactly when a session was added before it.
            EXPECT_EQ(item->screenEvent() != nullptr, c.sessionSeconds > 0);
        }
        // Options 1 and 3 both give the thermal note, so one flag bit triggers it whatever else is
        // set; a dark wake without an end gives no note even with that bit.
        ASSERT_EQ(calendar->notes.size(), c.thermalNote ? 1u : 0u);
        if (c.thermalNote) {
            const shChartNote& note = *calendar->notes[0];
            EXPECT_EQ(note.type, sleepTrackerDatabase::kTypeThermalEmergency);
            EXPECT_EQ(note.message, "Computer got too hot during insomnia, had to go back to sleep.");
            // The thermal note sits at the dark wake's end: one minute after the session start
            // plus the wake's length.
            EXPECT_EQ(note.startDate->TotalSeconds(), start.TotalSeconds() + c.seconds);
            // Derived notes are not editable, unlike notes read from stored rows.
            EXPECT_FALSE(note.editable);
        }
    }
}

TEST_F(CalendarLoad, WakeNotesFollowTheWakeReasonTheFlagAndThePreferences)
{
    testsupport::TimeZoneScope zone("UTC");
    struct Case {
        const char* what;
        qint64 options;
        const char* discovered;
        const char* raw;
        viewPreferences preferences;
        qint64 noteType;  // 0: none
        const char* message;
        bool linked;
        const char* shownReason;
    };
    // With options 2, the note's type and text follow the classified reason: a Wi-Fi match ignores
    // letter case, but the bare classified name falls to the unclear note. With options 0, only a
    // Bluetooth wake gets a note, and only when that preference is on.
    const Case cases[] = {
        {"automated notification wake", 2, "Notification Wake", "rtc", {}, 11,
         "Woke the Mac up to display a notification on the screen.", true, "Notification Wake"},
        {"ignored notification wake", 2, "notification wake", "rtc", {.ignoreNotificationWakes = true}, 0, "", false,
         "notification wake"},
        {"automated charger wake", 2, "AC Adaptor", "", {}, 12,
         "Woke the Mac up because the AC Adaptor was connected and to play a sound.", true, "AC Adaptor"},
        {"Wi-Fi activity, letter case ignored", 2, "wifibt wlan", "", {}, 10, "Mac woke up because of Wi-Fi activity",
         true, "wifibt wlan"},
        {"the classified Wi-Fi name", 2, "Wi-Fi", "", {}, 10, "Reason for wake unclear", true, "Wi-Fi"},
        {"Siri", 2, "Hey Siri", "", {}, 17, "Your Mac beleived it heard \"Hey Siri\", causing it to wake.", true,
         "Hey Siri"},
        {"no reason at all", 2, "", "", {}, 10, "Reason for wake unclear", true, "Unknown"},
        {"automation ignored, charger", 2, "AC Adaptor", "", {.ignoreAutomatedWakes = true}, 12,
         "Woke the Mac up because the AC Adaptor was connected", true, "AC Adaptor"},
        {"automation ignored, unclear", 2, "Something", "", {.ignoreAutomatedWakes = true}, 0, "", false, "Something"},
        {"user wake by Bluetooth, shown", 0, "Bluetooth Keyboard", "", {.showBluetoothScreenWakes = true}, 15,
         "Your Mac woke because a Bluetooth device connected to it", false, "Bluetooth Keyboard"},
        {"user wake by Bluetooth, not shown", 0, "Bluetooth Keyboard", "", {}, 0, "", false, "Bluetooth Keyboard"},
        {"user wake by keyboard", 0, "Keyboard, Trackpad or Mouse", "", {}, 0, "", false,
         "Keyboard, Trackpad or Mouse"},
        {"raw reason only", 0, "", "EC.LidOpen", {}, 0, "", false, "EC.LidOpen"},
        {"original reasons shown, note from the classified one", 2, "Notification Wake", "", {.showOriginalReasons = true},
         11, "Woke the Mac up to display a notification on the screen.", true, "Unknown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preferences are applied before the load because notes and shown reasons are decided
        // while loading.
        apply(c.preferences);
        testsupport::HistoryFixture history;
        const fw::Date start = at(2024, 12, 13, 1);
        const fw::Date end = at(2024, 12, 13, 7);
        history.addSleep(start, end,
                         {.wakeReason = QString::fromLatin1(c.raw), .wakeReasonDiscovered = QString::fromLatin1(c.discovered),
                          .options = c.options});
        const auto calendar = load(history);
        ASSERT_EQ(calendar->screenOff.size(), 1u);
        const auto sleep = std::dynamic_pointer_cast<shChartScreenEvent>(calendar->screenOff[0]);
        // With neither reason stored, the shown reason is Unknown; a raw reason alone is shown as
        // it is. With original reasons shown, Unknown is displayed while the note still comes from
        // the classified reason.
        EXPECT_EQ(sleep->wakeReason, c.shownReason);
        // The shown reason is also the last line of the session's overview text.
        EXPECT_TRUE(sleep->overview.endsWith(QStringLiteral("\nWoken by: ") + QString::fromLatin1(c.shownReason)));
        if (c.noteType == 0) {
            EXPECT_TRUE(calendar->notes.empty());
            continue;
        }
        ASSERT_EQ(calendar->notes.size(), 1u);
        const shChartNote& note = *calendar->notes[0];
        EXPECT_EQ(note.type, c.noteType);
        EXPECT_EQ(note.message, c.message);
        // Wake notes sit at the session's end and carry its row id.
        EXPECT_EQ(note.startDate->TotalSeconds(), end.TotalSeconds());
        EXPECT_EQ(note.rowid, sleep->rowid);
        // Only notes from options-2 wakes have the session as parent; the Bluetooth note for a
        // user wake carries the row id but no parent.
        EXPECT_EQ(note.parent, c.linked ? sleep : nullptr);
        EXPECT_FALSE(note.editable);
    }
}

TEST_F(CalendarLoad, StoredNotesAreShownByTypeAndUpdatesCanBeHidden)
{
    testsupport::TimeZoneScope zone("UTC");
    for (const bool hideUpdates : {false, true}) {
        SCOPED_TRACE(hideUpdates ? "updates hidden" : "updates shown");
        apply({.ignoreNocturoUpdates = hideUpdates});
        testsupport::HistoryFixture history;
        int minute = 0;
        // Eleven stored event types, one per minute from 09:00; only some of them become notes.
        for (const qint64 type : {0, 1, 3, 6, 7, 8, 9, 13, 14, 15, 16})
            history.addEvent(at(2024, 12, 13, 9, minute++), type, QStringLiteral("type %1").arg(type));
        const auto calendar = load(history);
        std::vector<qint64> shown;
        for (const auto& note : calendar->notes) {
            shown.push_back(note->type);
            EXPECT_EQ(note->message, QStringLiteral("type %1").arg(note->type));
            EXPECT_TRUE(note->editable);
        }
        // Hiding updates drops 6 and 8 and keeps the other shown types in the same order.
        const std::vector<qint64> expected =
            hideUpdates ? std::vector<qint64>{7, 13, 14, 16} : std::vector<qint64>{6, 7, 8, 13, 14, 16};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(calendar->rowIDMaximum - calendar->rowIDMinimum, 10);  // every row widens the range
    }
}

// A screen row with no end becomes an error note at its start, carrying the row id the fixture
// returned, instead of a screen-off item.
TEST_F(CalendarLoad, SleepWithoutAnEndGivesAWarningNoteInsteadOfAnItem)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    const fw::Date start = at(2024, 12, 13, 1);
    const qint64 noSession = history.addEvent(start, sleepTrackerDatabase::kTypeScreen, QStringLiteral("0"),
                                              QStringLiteral("LOST-UUID"));
    const auto calendar = load(history);
    EXPECT_TRUE(calendar->screenOff.empty());
    EXPECT_TRUE(calendar->itemsOfInterest.empty());
    ASSERT_EQ(calendar->notes.size(), 1u);
    const shChartNote& note = *calendar->notes[0];
    EXPECT_EQ(note.type, sleepTrackerDatabase::kTypeError);
    // The text is compared word for word, including the double space and its spelling, so it must
    // change together with the code that builds it.
    EXPECT_EQ(note.message, QStringLiteral("Screen event  / %1 is corrupted and is missing it's end date and time. "
                                           "Please contact Kelvane.")
                                .arg(noSession));
    EXPECT_EQ(note.startDate->TotalSeconds(), start.TotalSeconds());
    EXPECT_FALSE(note.editable);
}

TEST_F(CalendarLoad, OverviewTextListsPowerBatteryInsomniaAndReasons)
{
    testsupport::TimeZoneScope zone("UTC");
    // Durations go through the same formatter the overview uses, so the expected strings follow
    // its output instead of fixing a wording.
    const QString halfHour = Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        1800, Foundation::NSDateComponentsFormatterUnitsStyleShort, false, false);
    const QString nothing = Foundation::NSDateComponentsFormatter_localizedStringFromSeconds(
        0, Foundation::NSDateComponentsFormatterUnitsStyleShort, false, false);
    // A four-hour battery sleep with 12 dark wakes totalling half an hour and a 200 mAh drop, from
    // 5000 to 4800, on a 4000 mAh capacity.
    const sleepDetails onBattery{.powerSourceBefore = QStringLiteral("Battery Power"),
                                 .wakeReasonDiscovered = QStringLiteral("Lid"),
                                 .sleepReason = QStringLiteral("Idle Sleep"),
                                 .darkWakeCount = 12,
                                 .darkWakeTotalTime = 1800,
                                 .mAhBefore = 5000,
                                 .mAhAfter = 4800,
                                 .mAhCapacity = 4000};
    struct Case {
        const char* what;
        sleepDetails details;
        double seconds;
        bool isMacBook;
        qint64 dataVersion;
        viewPreferences preferences;
        QString overview;
        QString batteryInfo;
    };
    // 12 dark wakes in 4 hours is 3.0 per hour, and 1800 of 14400 seconds is 12.5%.
    const QString insomnia = QStringLiteral("Insomnia: 12 count (3.0 per hour).\n: ") + halfHour + QStringLiteral(" (12.5%)");
    const QString reasons = QStringLiteral("\nWoken by: Lid\nSleep by: Idle Sleep");
    // The 200 mAh drop is 5.0% of the 4000 mAh capacity, which over four hours is 1.25% per hour,
    // shown to one decimal as 1.3%.
    const QString battery = QStringLiteral("Power: Battery Power\nBattery: -5.0% (-1.3% per hour).\n");
    // Copies the details and applies one change, so each case differs from the battery sleep in a
    // single field.
    auto with = [](sleepDetails d, auto change) {
        change(d);
        return d;
    };
    // With mAh preferred or no capacity, the drop shows as -200 mAh and -50.00 per hour. Mixed or
    // adapter power names the source with no battery line. Without a battery the power part is
    // left out and batteryInfo is empty, and data version 9 omits the Sleep by line.
    const Case cases[] = {
        {"battery in percent", onBattery, 4 * 3600, true, 11, {}, battery + insomnia + reasons, battery},
        {"battery in mAh", onBattery, 4 * 3600, true, 11, {.showBatteryAsmAh = true},
         QStringLiteral("Power: Battery Power\nBattery: -200 mAh (-50.00 per hour).\n") + insomnia + reasons,
         QStringLiteral("Power: Battery Power\nBattery: -200 mAh (-50.00 per hour).\n")},
        {"no capacity", with(onBattery, [](sleepDetails& d) { d.mAhCapacity = 0; }), 4 * 3600, true, 11, {},
         QStringLiteral("Power: Battery Power\nBattery: -200 mAh (-50.00 per hour).\n") + insomnia + reasons,
         QStringLiteral("Power: Battery Power\nBattery: -200 mAh (-50.00 per hour).\n")},
        {"mixed power", with(onBattery, [](sleepDetails& d) { d.powerSourceMixed = true; }), 4 * 3600, true, 11, {},
         QStringLiteral("Power: Mixed\n") + insomnia + reasons, QStringLiteral("Power: Mixed\n")},
        {"on the adapter", with(onBattery, [](sleepDetails& d) { d.powerSourceBefore = QStringLiteral("AC Power"); }),
         4 * 3600, true, 11, {}, QStringLiteral("Power: AC Power\n") + insomnia + reasons,
         QStringLiteral("Power: AC Power\n")},
        {"no battery in the Mac", onBattery, 4 * 3600, false, 11, {}, insomnia + reasons, QString()},
        {"a file without sleep reasons", onBattery, 4 * 3600, false, 9, {}, insomnia + QStringLiteral("\nWoken by: Lid"),
         QString()},
        {"no dark wakes, a short sleep",
         with(onBattery, [](sleepDetails& d) { d.darkWakeCount = 0, d.darkWakeTotalTime = 0, d.mAhAfter = 5000; }), 20,
         true, 11, {},
         QStringLiteral("Power: Battery Power\nBattery: +0.0% (+0.0% per hour).\nInsomnia: 0 count (0.0 per hour).\n: ")
             + nothing + QStringLiteral(" (0.0%)") + reasons,
         QStringLiteral("Power: Battery Power\nBattery: +0.0% (+0.0% per hour).\n")},
        {"no change, no capacity",
         with(onBattery, [](sleepDetails& d) { d.darkWakeCount = 0, d.darkWakeTotalTime = 0, d.mAhAfter = 5000, d.mAhCapacity = 0; }),
         20, true, 11, {},
         QStringLiteral("Power: Battery Power\nBattery: +0 mAh (+0.00 per hour).\nInsomnia: 0 count (0.0 per hour).\n: ")
             + nothing + QStringLiteral(" (0.0%)") + reasons,
         QStringLiteral("Power: Battery Power\nBattery: +0 mAh (+0.00 per hour).\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        apply(c.preferences);
        testsupport::HistoryFixture history;
        const fw::Date start = at(2024, 12, 13, 1);
        const QString uuid = history.addSleep(start, secondsAfter(start, c.seconds), c.details);
        const auto calendar = load(history, c.dataVersion, c.isMacBook);
        // The session may be classified into either list, so the test takes whichever holds it.
        const auto& list = calendar->screenOff.empty() ? calendar->itemsOfInterest : calendar->screenOff;
        ASSERT_EQ(list.size(), 1u);
        const auto sleep = std::dynamic_pointer_cast<shChartScreenEvent>(list[0]);
        EXPECT_EQ(sleep->overview, c.overview);
        EXPECT_EQ(sleep->batteryInfo, c.batteryInfo);
        EXPECT_EQ(sleep->UUID, uuid);
        // With zero dark wakes, zero change or zero capacity, the ratios must still print as
        // numbers, here +0.0% or +0 mAh.
        for (const char* notANumber : {"NAN", "INF"})
            EXPECT_FALSE(sleep->overview.contains(QString::fromLatin1(notANumber)));
    }
}

// For data version 7, the shown reason is derived again from the raw reason with an empty log. The
// stored discovered reason is ignored and no sleep reason is shown.
TEST_F(CalendarLoad, OldFilesClassifyTheWakeReasonFromTheStoredReasonAndLog)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    const fw::Date start = at(2024, 12, 13, 1);
    history.addSleep(start, at(2024, 12, 13, 7),
                     {.wakeReason = QStringLiteral("EC.LidOpen"), .wakeReasonDiscovered = QStringLiteral("Stored"),
                      .sleepReason = QStringLiteral("Idle Sleep")});
    const auto calendar = load(history, 7);
    ASSERT_EQ(calendar->screenOff.size(), 1u);
    const auto sleep = std::dynamic_pointer_cast<shChartScreenEvent>(calendar->screenOff[0]);
    // The expectation calls the classifier itself and falls back to the raw reason when it returns
    // nothing, rather than fixing a result.
    QString expected = shChartScreenEvent::discoverWakeReason_jun22(QStringLiteral("EC.LidOpen"), QString());
    if (expected.isEmpty())
        expected = QStringLiteral("EC.LidOpen");
    EXPECT_EQ(sleep->wakeReason, expected);
    EXPECT_FALSE(sleep->overview.contains(QStringLiteral("Sleep by:")));
}

TEST_F(CalendarLoad, PeriodStatisticsAverageTheInsomniaAndRankTheWakeReasons)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    struct Sleep {
        double darkWakeSeconds;
        const char* reason;
    };
    // Ten-hour sleeps; the last two stay out of the average (no dark-wake time, all of it).
    const Sleep sleeps[] = {{3600, "Keyboard, Trackpad or Mouse"}, {3 * 3600, "Unknown"},
                            {0, "keyboard, trackpad or mouse"}, {10 * 3600, "Keyboard, Trackpad or Mouse"}};
    // Each sleep starts at midnight on its own day, from 5 to 8 December.
    int day = 5;
    for (const Sleep& s : sleeps) {
        const fw::Date start = at(2024, 12, day++, 0);
        history.addSleep(start, secondsAfter(start, 10 * 3600),
                         {.wakeReasonDiscovered = QString::fromLatin1(s.reason), .darkWakeTotalTime = s.darkWakeSeconds});
    }
    const auto calendar = load(history);
    const aggregatedDataObject& data = *calendar->overviewData;
    // The dark-wake shares are 0.1, 0.3, 0 and 1.0. Leaving out 0 and 1.0, the average is (0.1 +
    // 0.3) / 2 = 0.2, and each counted share lies 0.1 from it.
    EXPECT_DOUBLE_EQ(data.wakeupTimeAveragePercent, 0.2);
    EXPECT_DOUBLE_EQ(data.wakeupTimeAverageRadius, 0.1);
    EXPECT_DOUBLE_EQ(data.screenOffTimeTotal, 4 * 10 * 3600);

    // Reasons are grouped ignoring letter case, so the lower-case spelling joins the capitalised
    // group: 3 items, ahead of Unknown's 1.
    ASSERT_EQ(data.screenWakeReasons.size(), 2);
    EXPECT_EQ(data.screenWakeReasons[0].first.toString(), "Keyboard, Trackpad or Mouse");
    EXPECT_EQ(data.screenWakeReasons[0].second.value<calendarViewLTR::screenItemCollection>().size(), 3);
    EXPECT_EQ(data.screenWakeReasons[1].first.toString(), "Unknown");
    EXPECT_EQ(data.screenWakeReasons[1].second.value<calendarViewLTR::screenItemCollection>().size(), 1);

    // The day sums read the loaded items.
    double screenOff = 0;
    for (const auto& dayPair : data.dailyAverages)
        screenOff += dayPair.first.toDouble();
    // The day sums add up to the four sleeps' 40 hours of screen-off time.
    EXPECT_DOUBLE_EQ(screenOff, 4 * 10 * 3600);
}

TEST_F(CalendarLoad, OneCountedSessionHasItsShareAsAverageAndNoRadius)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    const fw::Date start = at(2024, 12, 13, 0);
    history.addSleep(start, secondsAfter(start, 4 * 3600), {.darkWakeTotalTime = 3600});
    history.addSleep(at(2024, 12, 12, 0), at(2024, 12, 12, 1), {.darkWakeTotalTime = 600});  // exactly an hour
    const auto calendar = load(history);
    // Only the four-hour session counts, 3600 of 14400 seconds = 0.25; the one-hour session stays
    // out. With a single counted share the radius is 0.
    EXPECT_DOUBLE_EQ(calendar->overviewData->wakeupTimeAveragePercent, 0.25);
    EXPECT_DOUBLE_EQ(calendar->overviewData->wakeupTimeAverageRadius, 0);
    // The first screen-off item is the one-hour session, which still gets its own share, 600 /
    // 3600, though it is not averaged.
    EXPECT_DOUBLE_EQ(std::dynamic_pointer_cast<shChartScreenEvent>(calendar->screenOff[0])->insomniaPercent, 600.0 / 3600);
}

TEST_F(CalendarLoad, SelectionFollowsItsRowAcrossAReloadOrIsDropped)
{
    testsupport::TimeZoneScope zone("UTC");
    testsupport::HistoryFixture history;
    history.addSleep(at(2024, 12, 12, 1), at(2024, 12, 12, 7));
    const qint64 early = history.addNote(at(2024, 12, 1, 9), QStringLiteral("early"));
    const auto calendar = load(history);
    // The selection holds the item pointer itself.
    calendar->setSelectedItem(calendar->screenOff[0]);
    const auto old = calendar->screenOff[0];

    // Reloading the same rows builds new items; the selection moves to the new item for the same
    // row instead of keeping the old pointer.
    calendar->showLast14Days();
    ASSERT_NE(calendar->selectedItem(), nullptr);
    EXPECT_NE(calendar->selectedItem(), old);
    EXPECT_EQ(calendar->selectedItem(), calendar->screenOff[0]);

    calendar->setSelectedItem(calendar->findTimedItemViaRowID(early));
    ASSERT_NE(calendar->selectedItem(), nullptr);
    // A note on 20 December moves the period's start to 6 December 03:00. The 1 December note is
    // no longer loaded, so the selection pointing at it is cleared along with its highlight path.
    history.addNote(at(2024, 12, 20, 9), QStringLiteral("newer, so the early note drops out"));
    calendar->showLast14Days();
    EXPECT_EQ(calendar->selectedItem(), nullptr);
    EXPECT_FALSE(calendar->selectedItemHighlightPath.has_value());
}

}
