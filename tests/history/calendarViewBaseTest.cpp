/*
 * Tests calendarViewBase without a window. RecordingCalendar overrides the four event hooks and
 * logs each call as text, so a test can assert the order of invalidations, selection changes, Open
 * and icon updates. Small builders place notes and groups at fixed grid rectangles, so hit-testing
 * and rowid lookup can be checked against known coordinates. The fixture installs the host canvas
 * delegates and keeps user defaults in a scoped store. It also puts the global detailed-logging
 * flag back after each test. The preference tests all run over one table that holds each key, its
 * static getter and setter, and how false is stored.
 */
#include "history/calendar/calendarViewBase.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/UserDefaults.h"
#include "kit/KIVSystem.h"
#include "support/StandardDefaultsScope.h"
#include "support/LogLines.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"
#include "tracking/items/ui/shChartLabel.h"

#include <QDir>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

namespace {

// A calendar that writes down the events it raises, in order.
class RecordingCalendar : public calendarViewBase {
public:
    using calendarViewBase::calendarViewBase;

    // Holds one line per hook call, appended in call order. Tests clear it between steps, so each
    // assertion sees only the calls made by the latest step.
    QStringList events;
    // The selection as the invalidate hook saw it, for each call.
    std::vector<std::shared_ptr<shChartTimedItem>> selectionDuringInvalidate;
    // Set inside the Open hook from the inherited mverticalOrderNewestFirst. It shows whether the
    // preference was already loaded by the time the hook ran.
    bool newestFirstAtOpen = false;

protected:
    // Logs the rowid with the status bits as they stand when the hook runs. A test can then see
    // whether the selected bit was cleared or set before each invalidation.
    void Event_invalidateItem(shChartTimedItem& item) override
    {
        events << QStringLiteral("invalidate %1 status %2").arg(item.rowid).arg(item.status);
        // Captures selectedItem() at each invalidation. The selection test uses this to show that
        // the selection pointer moves between the old item's invalidation and the new item's.
        selectionDuringInvalidate.push_back(selectedItem());
    }
    void Event_selectionChanged() override { events << QStringLiteral("selectionChanged"); }
    void Event_Open() override
    {
        events << QStringLiteral("Open");
        newestFirstAtOpen = mverticalOrderNewestFirst;
    }
    void Event_updateIcons() override { events << QStringLiteral("updateIcons"); }
};

// One evening-to-morning span is shared by every built item, because these tests place items only
// by coordinates.
const fw::Date kCalendarEvening(2024, 12, 12, 22, 0, 0);
const fw::Date kCalendarMorning(2024, 12, 13, 6, 0, 0);

// A group with one piece at the given place of the grid.
template <class Group>
std::shared_ptr<Group> placedGroup(std::shared_ptr<Group> group, double x, double y, double width, double height)
{
    // Replaces whatever rects the group had with exactly one piece. The piece's position and size
    // are then taken from the arguments.
    group->rects = {shChartGroupRect(0, 0, 0)};
    group->rects[0].X = x;
    group->rects[0].Y = y;
    group->rects[0].width = width;
    group->rects[0].height = height;
    return group;
}

// Builds a sleep (screen event) group laid out as a single piece. The other builders follow the
// same pattern for dark wakes and items of interest.
std::shared_ptr<shChartGroup> sleepAt(qint64 rowid, double x, double y, double width, double height)
{
    return placedGroup(std::make_shared<shChartScreenEvent>(QStringLiteral("Sleep"), kCalendarEvening,
                                                              kCalendarMorning, rowid, QString()),
                       x, y, width, height);
}

std::shared_ptr<shChartGroup> darkWakeAt(qint64 rowid, double x, double y, double width, double height)
{
    // The dark wake constructor takes one extra trailing argument, passed here as nullptr.
    return placedGroup(std::make_shared<shChartDarkWake>(QStringLiteral("Dark wake"), kCalendarEvening,
                                                           kCalendarMorning, rowid, QString(), nullptr),
                       x, y, width, height);
}

std::shared_ptr<shChartGroup> interestAt(qint64 rowid, double x, double y, double width, double height)
{
    return placedGroup(std::make_shared<shChartItemOfInterest>(QStringLiteral("Problem"), kCalendarEvening,
                                                                 kCalendarMorning, rowid, QString()),
                       x, y, width, height);
}

std::shared_ptr<shChartNote> noteAt(qint64 rowid, double x, double y)
{
    // A note has no rects and is placed by its own X and Y with a fixed 16 by 16 size. For
    // example, noteAt(1, 210, 100) covers x 210 to 226 and y 100 to 116.
    auto note = std::make_shared<shChartNote>(QStringLiteral("note"), kCalendarEvening, rowid, 13, QImage());
    note->X = x;
    note->Y = y;
    note->width = 16;
    note->height = 16;
    return note;
}

class CalendarViewBase : public testing::Test {
protected:
    void SetUp() override
    {
        // The delegates are installed before any view work. The detailed-logging flag is global,
        // so its current value is saved here and restored in TearDown, because several tests turn
        // it on.
        HostCanvasDelegates::init();
        previousDetailedLogging = KIV::useDetailedLogging;
    }
    void TearDown() override
    {
        KIV::useDetailedLogging = previousDetailedLogging;
    }

    // Declared before calendar, so the calendar is built while the scoped defaults are in place
    // and is destroyed before they are.
    testsupport::StandardDefaultsScope userDefaults;
    bool previousDetailedLogging = false;
    // Has no parent and is never opened unless a test calls Open, so its hooks fire only from
    // direct calls.
    RecordingCalendar calendar{nullptr};
};

// Fourteen columns of 100 points with, in column 2, the items stacked as the layout adds
// them: a note, a dark wake, an item of interest and a sleep, each reaching further down.
void fillColumnTwo(calendarViewBase& calendar)
{
    // With dayWidth 100, column 2 spans x 200 to 300. The note reaches down to y 116, the dark
    // wake to 200, the item of interest to 300 and the sleep to 400, so each y below picks out a
    // different first match.
    calendar.dayWidth = 100;
    // Fourteen empty columns. Only column 2 is filled, so x 100 to 200 falls into the empty column
    // 1.
    calendar.columnLookups.assign(14, {});
    calendar.notes = {noteAt(1, 210, 100)};
    calendar.darkWakes = {darkWakeAt(2, 200, 100, 100, 100)};
    calendar.itemsOfInterest = {interestAt(3, 200, 100, 100, 200)};
    calendar.screenOff = {sleepAt(4, 200, 100, 100, 300)};
    auto& column = calendar.columnLookups[2];
    // The column order is the order in which the hit test is expected to prefer items. The first
    // item whose piece contains the point wins.
    column.push_back(calendar.notes[0]);
    column.push_back(calendar.darkWakes[0]);
    column.push_back(calendar.itemsOfInterest[0]);
    column.push_back(calendar.screenOff[0]);
}

TEST_F(CalendarViewBase, HitTestAnswersTheFirstItemOfTheColumnUnderThePoint)
{
    fillColumnTwo(calendar);
    // A static item in the column is passed over.
    calendar.columnLookups[2].insert(calendar.columnLookups[2].begin(),
                                     std::make_shared<shChartLabel>(QStringLiteral("x"), QString(), 13));
    // Detailed logging is on so that any out-of-bounds message would show up. The final check then
    // proves that in-bounds points log nothing.
    KIV::useDetailedLogging = true;
    struct Case {
        double x;
        double y;
        qint64 rowid; // 0: nothing
    };
    // Column index is floor(x / 100). For example, 215 lands in column 2, where the note (x 210 to
    // 226, y 100 to 116) holds (215, 105) and is the first non-static item. The point (250, 450)
    // lies below the sleep, which ends at y 400.
    const Case cases[] = {
        {215, 105, 1},  // the note lies over all four
        {250, 150, 2},  // the dark wake over the item of interest and the sleep
        {250, 250, 3},  // the item of interest over the sleep
        {250, 350, 4},  // only the sleep
        {250, 450, 0},  // inside the column, under nothing
        {150, 150, 0},  // a column whose collection is empty
    };
    // Collects the log lines written while it lives, for the empty check after the loop.
    LogLines log;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const auto found = calendar.findTimedItemAt(c.x, c.y);
        // Null maps to 0, so one comparison covers both the found and the not-found cases.
        EXPECT_EQ(found ? found->rowid : 0, c.rowid);
    }
    EXPECT_TRUE(log.lines().isEmpty()) << log.lines().join(u'\n').toStdString();
}

TEST_F(CalendarViewBase, HitTestOutsideTheColumnsAnswersNoneAndLogsOnlyWhenDetailed)
{
    struct Case {
        double dayWidth;
        size_t columns;
        double x;
        QString line; // empty: nothing logged
    };
    const QString prefix = QStringLiteral("calendarViewBase.findTimedItemAt out of bounds: ");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The logged text is floor(x / dayWidth), then the last valid index, which is the column count
    // minus one. For example, -0.5 / 100 floors to -1 and 1400 / 100 is 14, both outside 0 to 13.
    // With no width, 10 / 0 is inf, 0 / 0 is nan and -10 / 0 is -inf, and zero columns give the
    // bound -1.
    const Case cases[] = {
        {100, 14, -0.5, prefix + "-1 / 13"},
        {100, 14, 1400, prefix + "14 / 13"},
        {100, 14, 1e300, prefix + QString::number(std::floor(1e300 / 100), 'f', 0) + " / 13"},
        {100, 14, nan, prefix + "nan / 13"},
        {100, 7, 750, prefix + "7 / 6"},
        // Before the first layout: no width, no collections.
        {0, 0, 10, prefix + "inf / -1"},
        {0, 0, 0, prefix + "nan / -1"},
        {0, 0, -10, prefix + "-inf / -1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        calendar.dayWidth = c.dayWidth;
        // Every column holds one sleep spanning ±1e300. Any miss must therefore come from the
        // column bounds check, not from item geometry.
        calendar.columnLookups.assign(c.columns, {sleepAt(1, -1e300, -1e300, 2e300, 2e300)});
        // Each case runs quiet and then detailed. The answer is null both times, and the line is
        // logged only when detailed logging is on.
        for (bool detailed : {false, true}) {
            KIV::useDetailedLogging = detailed;
            LogLines log;
            EXPECT_EQ(calendar.findTimedItemAt(c.x, 10), nullptr);
            EXPECT_EQ(log.lines(), detailed ? QStringList{c.line} : QStringList{});
        }
    }
}

TEST_F(CalendarViewBase, RowIDSearchPrefersDarkWakesThenItemsOfInterestThenSleepsThenNotes)
{
    // Rowids 7 and 8 appear in several lists, and 8 appears twice among the dark wakes. This shows
    // which list is searched first and that the earlier match within a list wins.
    calendar.screenOff = {sleepAt(5, 0, 0, 1, 1), sleepAt(7, 0, 0, 1, 1), sleepAt(8, 0, 0, 1, 1)};
    calendar.notes = {noteAt(6, 0, 0), noteAt(7, 0, 0), noteAt(8, 0, 0), noteAt(9, 0, 0)};
    calendar.itemsOfInterest = {interestAt(6, 0, 0, 1, 1), interestAt(8, 0, 0, 1, 1)};
    calendar.darkWakes = {darkWakeAt(4, 0, 0, 1, 1), darkWakeAt(8, 0, 0, 1, 1), darkWakeAt(8, 0, 0, 1, 1)};
    struct Case {
        qint64 rowid;
        std::shared_ptr<shChartTimedItem> expected;
    };
    // 8 finds the first of the two rowid-8 dark wakes. 6 finds the item of interest ahead of the
    // note, 7 finds the sleep ahead of the note, 9 exists only as a note, and 3 is nowhere.
    const Case cases[] = {
        {8, calendar.darkWakes[1]},
        {6, calendar.itemsOfInterest[0]},
        {7, calendar.screenOff[1]},
        {9, calendar.notes[3]},
        {4, calendar.darkWakes[0]},
        {3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rowid);
        EXPECT_EQ(calendar.findTimedItemViaRowID(c.rowid), c.expected);
    }
}

TEST_F(CalendarViewBase, SelectionMovesTheSelectedBitAndRaisesItsEventsInOrder)
{
    const auto first = darkWakeAt(11, 10, 20, 30, 40);
    const auto second = noteAt(12, 5, 6);
    // The items start with other status bits set. The logged values show that selection adds bit 8
    // without touching them: 3 becomes 11 and 1 becomes 9.
    first->status = 1 | 2;
    second->status = 1;

    calendar.setSelectedItem(first);
    // Selecting from nothing invalidates only the new item, then raises the change.
    EXPECT_EQ(calendar.events, QStringList({"invalidate 11 status 11", "selectionChanged"}));
    ASSERT_TRUE(calendar.selectedItemHighlightPath);
    // The highlight path is built from the selected item's single piece, so its bounds equal the
    // dark wake's rect at 10, 20 with size 30 by 40.
    EXPECT_EQ(calendar.selectedItemHighlightPath->boundingRect(), QRectF(10, 20, 30, 40));

    calendar.events.clear();
    calendar.selectionDuringInvalidate.clear();
    calendar.setSelectedItem(second);
    // The old item is invalidated first with its bit cleared (11 back to 3). The new one follows
    // with its bit set (1 to 9), and then the change is raised once.
    EXPECT_EQ(calendar.events,
              QStringList({"invalidate 11 status 3", "invalidate 12 status 9", "selectionChanged"}));
    // The old item is still the selection while its invalidation runs.
    ASSERT_EQ(calendar.selectionDuringInvalidate.size(), 2u);
    EXPECT_EQ(calendar.selectionDuringInvalidate[0], first);
    EXPECT_EQ(calendar.selectionDuringInvalidate[1], second);
    EXPECT_EQ(calendar.selectedItem(), second);
    // The stored path is the new item's own highlight path. Notes have no rects, so this compares
    // against the note's path rather than a fixed rect.
    EXPECT_EQ(calendar.selectedItemHighlightPath, second->highlightPath());

    // The same item again: its bit goes off and on, two invalidations, one change.
    calendar.events.clear();
    calendar.setSelectedItem(second);
    EXPECT_EQ(calendar.events,
              QStringList({"invalidate 12 status 1", "invalidate 12 status 9", "selectionChanged"}));

    calendar.events.clear();
    // Clearing the selection invalidates only the old item and drops the highlight path.
    calendar.setSelectedItem(nullptr);
    EXPECT_EQ(calendar.events, QStringList({"invalidate 12 status 1", "selectionChanged"}));
    EXPECT_EQ(calendar.selectedItem(), nullptr);
    EXPECT_FALSE(calendar.selectedItemHighlightPath);
    // The first item keeps status 3 after leaving the selection, because only bit 8 was ever
    // changed on it.
    EXPECT_EQ(first->status, 3);

    // Nothing selected and none again: only the change is raised.
    calendar.events.clear();
    // Gives the path a value while nothing is selected. The check below then shows that a null
    // selection clears the path even in this case.
    calendar.selectedItemHighlightPath = QPainterPath();
    calendar.setSelectedItem(nullptr);
    EXPECT_EQ(calendar.events, QStringList({"selectionChanged"}));
    EXPECT_FALSE(calendar.selectedItemHighlightPath);
}

// Describes one persisted calendar preference: its user-defaults key, its static getter and
// setter, and whether writing false removes the key instead of storing false.
struct CalendarPreference {
    const char* key;
    bool (*read)();
    void (*write)(bool);
    bool removedWhenFalse;
};

// Six entries. The first four store false, while showing Bluetooth screen wakes and newest-first
// order remove their key when set false.
const CalendarPreference kCalendarPreferences[] = {
    {"nocturo.calendarView.ignoreAutomatedWakes", &calendarViewBase::ignoreAutomatedWakes,
     &calendarViewBase::setIgnoreAutomatedWakes, false},
    {"nocturo.calendarView.ignoreNotificationWakes", &calendarViewBase::ignoreNotificationWakes,
     &calendarViewBase::setIgnoreNotificationWakes, false},
    {"nocturo.calendarView.ignoreNocturoUpdates", &calendarViewBase::ignoreNocturoUpdates,
     &calendarViewBase::setIgnoreNocturoUpdates, false},
    {"nocturo.calendarView.showBatteryAsmAh", &calendarViewBase::showBatteryAsmAh,
     &calendarViewBase::setShowBatteryAsmAh, false},
    {"nocturo.calendarView.showBluetoothScreenWakes", &calendarViewBase::showBluetoothScreenWakes,
     &calendarViewBase::setShowBluetoothScreenWakes, true},
    {"nocturo.calendarView.verticalOrderNewestFirst", &calendarViewBase::verticalOrderNewestFirst,
     &calendarViewBase::setVerticalOrderNewestFirst, true},
};

TEST_F(CalendarViewBase, PreferenceWritesStoreTheValueAndTheUserDefault)
{
    for (const CalendarPreference& preference : kCalendarPreferences) {
        SCOPED_TRACE(preference.key);
        const QString key = QString::fromLatin1(preference.key);
        // Writing true updates both the static value and the stored default.
        preference.write(true);
        EXPECT_TRUE(preference.read());
        EXPECT_EQ(userDefaults.store->objectForKey(key), QVariant(true));

        preference.write(false);
        EXPECT_FALSE(preference.read());
        EXPECT_EQ(userDefaults.store->objectForKey(key), preference.removedWhenFalse ? QVariant() : QVariant(false));

        // Reads answer the stored value, not the user default.
        userDefaults.store->setBool(true, key);
        EXPECT_FALSE(preference.read());
    }
}

TEST_F(CalendarViewBase, OpeningLoadsEveryPreferenceBeforeRaisingOpen)
{
    // Starts from all false, so the first pass, which stores true, has to change every value.
    for (const CalendarPreference& preference : kCalendarPreferences)
        preference.write(false);
    // Each opening reads all six again, and a second calendar shares them.
    for (const bool value : {true, false}) {
        SCOPED_TRACE(value);
        for (const CalendarPreference& preference : kCalendarPreferences)
            userDefaults.store->setBool(value, QString::fromLatin1(preference.key));
        // A fresh calendar on each pass. Its Open re-reads the defaults, and the static getters
        // checked below show the loaded values.
        RecordingCalendar other(nullptr);
        other.Open();
        // Open raises its hook exactly once. newestFirstAtOpen matching the stored value shows the
        // preferences were loaded before the hook ran.
        EXPECT_EQ(other.events, QStringList{"Open"});
        EXPECT_EQ(other.newestFirstAtOpen, value);
        for (const CalendarPreference& preference : kCalendarPreferences) {
            SCOPED_TRACE(preference.key);
            EXPECT_EQ(preference.read(), value);
        }
        // Closed before the next pass builds another calendar against the same store.
        other.Close();
    }
    // Removed keys read false at the next opening; nothing is written back.
    for (const CalendarPreference& preference : kCalendarPreferences)
        userDefaults.store->removeObjectForKey(QString::fromLatin1(preference.key));
    calendar.Open();
    for (const CalendarPreference& preference : kCalendarPreferences) {
        SCOPED_TRACE(preference.key);
        EXPECT_FALSE(preference.read());
    }
    // An empty store after Open shows that missing keys are only read as false, not written back.
    EXPECT_TRUE(userDefaults.store->dictionaryRepresentation().isEmpty());
    calendar.Close();
}

TEST_F(CalendarViewBase, OpenRegistersTheViewHooksAndCloseRemovesThem)
{
    // Before Open, an appearance change reported through the host delegates leaves this calendar
    // untouched.
    QWidget* view = &calendar.widget();
    HostCanvasDelegates::handlerviewDidChangeEffectiveAppearance(view);
    EXPECT_FALSE(calendar.iconsNeedUpdating);

    // Open registers the widget with the delegates. Clearing the events drops the Open entry, so
    // only the events triggered through the delegates remain.
    calendar.Open();
    calendar.events.clear();
    // Once registered, the view answers true when asked about default clipping.
    EXPECT_TRUE(HostCanvasDelegates::handleWantsDefaultClipping(view));
    HostCanvasDelegates::handlerviewDidChangeEffectiveAppearance(view);
    EXPECT_TRUE(calendar.iconsNeedUpdating);
    EXPECT_EQ(calendar.events, QStringList{"updateIcons"});

    // After Close, the same appearance change no longer reaches the calendar, which the flag
    // staying false shows.
    calendar.Close();
    calendar.iconsNeedUpdating = false;
    HostCanvasDelegates::handlerviewDidChangeEffectiveAppearance(view);
    EXPECT_FALSE(calendar.iconsNeedUpdating);
}

TEST_F(CalendarViewBase, UpdateIconsMarksTheIconsAndRaisesItsEvent)
{
    // Sets iconsNeedUpdating and raises the updateIcons hook once.
    calendar.updateIcons();
    EXPECT_TRUE(calendar.iconsNeedUpdating);
    EXPECT_EQ(calendar.events, QStringList{"updateIcons"});
    // A backing-properties change here adds no second updateIcons event.
    calendar.viewDidChangeBackingProperties(&calendar.widget());
    EXPECT_EQ(calendar.events, QStringList{"updateIcons"});
}

TEST_F(CalendarViewBase, ResetEmptiesOnlyTheItemLists)
{
    // The selection, layout columns, labels, width and rowid range are all set before reset, so
    // each can be checked as kept afterwards.
    const auto selected = sleepAt(3, 0, 0, 1, 1);
    calendar.setSelectedItem(selected);
    calendar.notes = {noteAt(1, 0, 0)};
    EXPECT_TRUE(calendar.hasItems());
    fillColumnTwo(calendar);
    calendar.columnLabels = {std::make_shared<shChartColumnLabel>(QStringLiteral("Monday"), QString(), 13)};
    calendar.rowIDMinimum = 5;
    calendar.rowIDMaximum = 9;

    calendar.reset();

    EXPECT_FALSE(calendar.hasItems());
    EXPECT_TRUE(calendar.notes.empty() && calendar.darkWakes.empty() && calendar.itemsOfInterest.empty()
                && calendar.screenOff.empty());
    // The selected item survives reset even though it no longer sits in any list.
    EXPECT_EQ(calendar.selectedItem(), selected);
    EXPECT_EQ(calendar.columnLookups.size(), 14u);
    // columnLookups keeps its fourteen columns and the four shared pointers in column 2, although
    // those items are gone from the lists.
    EXPECT_EQ(calendar.columnLookups[2].size(), 4u);
    EXPECT_EQ(calendar.columnLabels.size(), 1u);
    EXPECT_EQ(calendar.dayWidth, 100);
    EXPECT_EQ(calendar.rowIDMinimum, 5);
    EXPECT_EQ(calendar.rowIDMaximum, 9);
}

TEST_F(CalendarViewBase, HasItemsLooksAtEachOfTheFourLists)
{
    EXPECT_FALSE(calendar.hasItems());
    // Column labels alone do not count as items.
    calendar.columnLabels = {std::make_shared<shChartColumnLabel>(QStringLiteral("Monday"), QString(), 13)};
    EXPECT_FALSE(calendar.hasItems());
    for (int list = 0; list < 4; ++list) {
        SCOPED_TRACE(list);
        // Reset before each pass, so exactly one of the four lists is non-empty when hasItems is
        // asked.
        calendar.reset();
        if (list == 0)
            calendar.screenOff = {sleepAt(1, 0, 0, 1, 1)};
        else if (list == 1)
            calendar.darkWakes = {darkWakeAt(1, 0, 0, 1, 1)};
        else if (list == 2)
            calendar.itemsOfInterest = {interestAt(1, 0, 0, 1, 1)};
        else
            calendar.notes = {noteAt(1, 0, 0)};
        EXPECT_TRUE(calendar.hasItems());
    }
}

TEST_F(CalendarViewBase, DisplayDateTimeShortensTheYear)
{
    // A fixed zone makes the local wall-clock text reproducible.
    testsupport::TimeZoneScope zone("Europe/Berlin");
    struct Case {
        fw::Date date;
        QString text;
    };
    const Case cases[] = {
        {fw::Date(2024, 12, 12, 21, 41, 7), "Dec 12, '24 at 9:41:07 PM"},
        // Summer time: the long time is the local wall clock.
        {fw::Date(2024, 7, 1, 0, 5, 0), "Jul 1, '24 at 12:05:00 AM"},
        {fw::Date(2000, 1, 2, 12, 0, 0), "Jan 2, '00 at 12:00:00 PM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // The text is the month abbreviation and day, an apostrophe with the two-digit year, then
        // 12-hour time with seconds. For example, the year 2000 shows as '00 and noon as 12:00:00
        // PM.
        EXPECT_EQ(calendarViewBase::displayDateTime(c.date), c.text);
    }
}

TEST_F(CalendarViewBase, DelegateAnswersAndCaptions)
{
    // A transparent 4 by 4 image records whether drawFocusRingMask paints anything. It answers
    // false, and pixel (1, 1) stays transparent.
    QImage mask(4, 4, QImage::Format_ARGB32);
    mask.fill(Qt::transparent);
    QPainter painter(&mask);
    EXPECT_FALSE(calendar.drawFocusRingMask(&calendar.widget(), painter));
    painter.end();
    EXPECT_EQ(mask.pixel(1, 1), QColor(Qt::transparent).rgba());
    // Bounds clipping is not disabled for the calendar's widget.
    EXPECT_FALSE(calendar.disableBoundsClipping(&calendar.widget()));
    // The four captions are fixed English texts.
    EXPECT_EQ(calendarViewBase::kDateYesterdayCaption(), "Yesterday");
    EXPECT_EQ(calendarViewBase::kDateTodayCaption(), "Today");
    EXPECT_EQ(calendarViewBase::kCaptionMidday(), "Midday");
    EXPECT_EQ(calendarViewBase::kCaptionMidnight(), "Midnight");
}

}
