/*
 * Exercises the left-to-right calendar's event handling: key navigation by rowid, Shift steps that
 * stop only on sleeps, real key presses and their propagation, and zoom commands with their menu
 * enabling. It also covers loading the shared preferences on Open, layout on resize, selection
 * notifications and repaint areas. EventsCalendar replaces the layout, zoom, scroll, header and
 * invalidation calls with counters and lists, so each test reads what the calendar asked for. The
 * fixture scopes the user defaults, and on teardown it removes the eight preference keys and opens
 * a fresh calendar, so the shared static preferences are reloaded as a fresh start reads them.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/nsUserDefaults.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/UserDefaults.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Window.h"
#include "kit/ui/MainMenuBar.h"
#include "support/StandardDefaultsScope.h"
#include "support/LogLines.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QRegion>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A calendar whose layout and grid are replaced by a record of the calls the events make
// to them.
class EventsCalendar : public calendarViewLTR {
public:
    using calendarViewLTR::calendarViewLTR;
    using calendarViewLTR::Event_Resizing;

    // Records the rowids the calendar invalidates instead of repainting them.
    void Event_invalidateItem(shChartTimedItem& item) override { invalidated.push_back(item.rowid); }

    void updateLayout() override { ++layouts; }
    // The new factor is also stored as chartScale, so the next zoom command and EnableMenuItems
    // see the scale it would have set.
    void zoomChart(double factor) override
    {
        zooms.push_back(factor);
        chartScale = factor;
    }
    void scrollToItem(const std::shared_ptr<shChartTimedItem>& item) override { scrolledTo.push_back(item); }
    void updateHeaderColumn() override { ++headerColumnBuilds; }

    std::vector<qint64> invalidated;
    int layouts = 0;
    int headerColumnBuilds = 0;
    std::vector<double> zooms;
    std::vector<std::shared_ptr<shChartTimedItem>> scrolledTo;
};

// Every item shares these two moments, so only rowids tell them apart in the navigation tests.
const fw::Date kEventsEvening(2024, 12, 12, 22, 0, 0);
const fw::Date kEventsMorning(2024, 12, 13, 6, 0, 0);

std::shared_ptr<shChartGroup> eventsSleep(qint64 rowid)
{
    return std::make_shared<shChartScreenEvent>(QStringLiteral("Sleep"), kEventsEvening, kEventsMorning, rowid,
                                                QString());
}

std::shared_ptr<shChartGroup> eventsDarkWake(qint64 rowid)
{
    return std::make_shared<shChartDarkWake>(QStringLiteral("Dark wake"), kEventsEvening, kEventsMorning, rowid,
                                             QString(), nullptr);
}

std::shared_ptr<shChartNote> eventsNote(qint64 rowid)
{
    return std::make_shared<shChartNote>(QStringLiteral("note"), kEventsEvening, rowid, 13, QImage());
}

// The order here must match eventsSharedPreferences, since the Open test compares the two index by
// index.
const QStringList kEventsPreferenceKeys = {
    "nocturo.calendarView.ignoreAutomatedWakes", "nocturo.calendarView.ignoreNotificationWakes",
    "nocturo.calendarView.ignoreNocturoUpdates", "nocturo.calendarView.showBatteryAsmAh",
    "nocturo.calendarView.showBluetoothScreenWakes", "nocturo.calendarView.verticalOrderNewestFirst",
    "nocturo.calendarView.isRollingView", "nocturo.calendarView.show14Days",
};

std::vector<bool> eventsSharedPreferences()
{
    return {calendarViewBase::ignoreAutomatedWakes(),     calendarViewBase::ignoreNotificationWakes(),
            calendarViewBase::ignoreNocturoUpdates(),     calendarViewBase::showBatteryAsmAh(),
            calendarViewBase::showBluetoothScreenWakes(), calendarViewBase::verticalOrderNewestFirst(),
            calendarViewLTR::isRollingView(),             calendarViewLTR::show14Days()};
}

class CalendarEvents : public testing::Test {
protected:
    void SetUp() override
    {
        HostCanvasDelegates::init();
    }
    void TearDown() override
    {
        // The preferences are shared by every calendar: leave them as a fresh start has them.
        for (const QString& key : kEventsPreferenceKeys)
            userDefaults.defaults->removeObjectForKey(key);
        // Open reloads the static preferences from the now absent keys, so the next test starts
        // with the values a fresh start reads.
        EventsCalendar fresh(nullptr);
        fresh.Open();
    }

    // Rowids 10 to 18 of a loaded period; 11, 14, 16 and 17 are rows without an item.
    void loadItems()
    {
        calendar.screenOff = {eventsSleep(10), eventsSleep(15)};
        calendar.notes = {eventsNote(12), eventsNote(18)};
        calendar.darkWakes = {eventsDarkWake(13)};
        calendar.rowIDMinimum = 10;
        calendar.rowIDMaximum = 18;
    }

    testsupport::StandardDefaultsScope userDefaults;
    EventsCalendar calendar{nullptr};
};

qint64 eventsSelectedRowID(const calendarViewBase& calendar)
{
    // 0 stands for no selection, matching the convention of the cases.
    return calendar.selectedItem() ? calendar.selectedItem()->rowid : 0;
}

TEST_F(CalendarEvents, KeysMoveTheSelectionByRowIDWithinTheLoadedRows)
{
    // Event_KeyDown is given the key's text; these control characters are what it reads as Home,
    // End, Up and Down.
    const QString home(QChar(1)), end(QChar(4)), up(QChar(30)), down(QChar(31));
    struct Case {
        const char* what;
        qint64 selected; // 0: nothing selected
        QString key;
        bool newestFirst;
        bool result;
        qint64 expected; // 0: nothing selected
        qint64 minimum = 10;
        qint64 maximum = 18;
    };
    // Trace with items at 10, 12, 13, 15 and 18: Up from 12 tries 11, finds nothing and selects
    // 10, and Down from 13 skips 14 and selects 15. Home and End look only at rowIDMaximum and
    // rowIDMinimum, so bounds of 20 or 9 leave the selection at 13. A minimum above the maximum
    // means no rows are loaded: the key is still handled and nothing is selected.
    const Case cases[] = {
        {"arrows need a selection", 0, up, false, false, 0},
        {"arrows need a selection", 0, down, true, false, 0},
        {"Home: largest rowid", 0, home, false, true, 18},
        {"End: smallest rowid", 15, end, true, true, 10},
        {"Home finds no item at the maximum", 13, home, false, true, 13, 10, 20},
        {"End finds no item at the minimum", 13, end, false, true, 13, 9, 18},
        {"no rows loaded", 0, home, false, true, 0, 100000000, 0},
        {"no rows loaded", 0, end, false, true, 0, 100000000, 0},
        {"up goes older", 13, up, false, true, 12},
        {"up skips a rowid without item", 12, up, false, true, 10},
        {"no wrap at the oldest", 10, up, false, true, 10},
        {"down goes newer, skipping", 13, down, false, true, 15},
        {"no wrap at the newest", 18, down, false, true, 18},
        {"newest first: down goes older", 13, down, true, true, 12},
        {"newest first: up goes newer", 15, up, true, true, 18},
        {"stops at the minimum", 13, up, false, true, 13, 13, 18},
        {"stops at the maximum", 15, down, false, true, 15, 10, 17},
        {"another key", 13, QStringLiteral("a"), false, false, 13},
        {"no key text", 13, QString(), false, false, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.what << ", from " << c.selected);
        // Each case starts unselected with fresh items, then applies its own bounds and order
        // before selecting.
        calendar.setSelectedItem(nullptr);
        loadItems();
        calendar.rowIDMinimum = c.minimum;
        calendar.rowIDMaximum = c.maximum;
        calendar.setVerticalOrderNewestFirst(c.newestFirst);
        if (c.selected)
            calendar.setSelectedItem(calendar.findTimedItemViaRowID(c.selected));
        // The scroll record is cleared after the selection is set, so only the effect of the key
        // is checked.
        calendar.scrolledTo.clear();

        EXPECT_EQ(calendar.Event_KeyDown(c.key), c.result);
        EXPECT_EQ(eventsSelectedRowID(calendar), c.expected);
        // A step never scrolls, even to an item out of view.
        EXPECT_TRUE(calendar.scrolledTo.empty());
    }
}

TEST_F(CalendarEvents, ShiftArrowsStopOnlyOnSleepsAndTheNewerStepLogsItsMove)
{
    QWidget focus;
    focus.show();
    // Event_KeyDown receives only the key's text, so Shift is held through a real key press on a
    // shown window, where the calendar can read the modifier state.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&focus));
    loadItems();
    struct Case {
        qint64 selected;
        Qt::Key key;
        qint64 expected;
        QStringList log;
    };
    // Items: sleeps at 10 and 15, notes at 12 and 18, a dark wake at 13. With Shift, Up from 15
    // skips 13 and 12 to reach the sleep at 10, while Down from 15 finds only the note at 18, so
    // the selection stays.
    const Case cases[] = {
        {15, Qt::Key_Up, 10, {}},   // past the dark wake and the note
        {13, Qt::Key_Up, 10, {}},   // past the note
        {15, Qt::Key_Down, 15, {}}, // only a note is newer: no move
        {12, Qt::Key_Down, 15, {}}, // past the dark wake, without a log line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        calendar.setSelectedItem(calendar.findTimedItemViaRowID(c.selected));
        LogLines log;
        QTest::keyPress(focus.windowHandle(), Qt::Key_Shift, Qt::ShiftModifier);
        EXPECT_TRUE(calendar.Event_KeyDown(QString(QChar(c.key == Qt::Key_Up ? 30 : 31))));
        QTest::keyRelease(focus.windowHandle(), Qt::Key_Shift, Qt::NoModifier);
        EXPECT_EQ(eventsSelectedRowID(calendar), c.expected);
        EXPECT_EQ(log.lines(), c.log);
    }

    // Without Shift the newer step names the first rowid it tried and the one it found.
    calendar.setSelectedItem(calendar.findTimedItemViaRowID(13));
    LogLines log;
    EXPECT_TRUE(calendar.Event_KeyDown(QString(QChar(31))));
    EXPECT_EQ(eventsSelectedRowID(calendar), 15);
    EXPECT_EQ(log.lines(), QStringList{"calendarViewLTR.KeyDown rowID: 14 newitem: 15 l: 15"});
}

TEST_F(CalendarEvents, KeyPressesReachTheCalendarAndUnusedOnesGoOn)
{
    QWidget window;
    window.resize(400, 300);
    auto* view = new EventsCalendar(&window);
    view->setFocusPolicy(Qt::StrongFocus);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    view->setFocus();
    // With a sleep at 10, a note at 12 and a sleep at 15: End selects 10, Shift+Down skips the
    // note to reach 15, and plain Up stops on the note at 12.
    view->screenOff = {eventsSleep(10), eventsSleep(15)};
    view->notes = {eventsNote(12)};
    view->rowIDMinimum = 10;
    view->rowIDMaximum = 15;

    QTest::keyClick(view, Qt::Key_End);
    EXPECT_EQ(eventsSelectedRowID(*view), 10);
    QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(eventsSelectedRowID(*view), 15);
    QTest::keyClick(view, Qt::Key_Up);
    EXPECT_EQ(eventsSelectedRowID(*view), 12);

    // A key the calendar does not use goes on to the window.
    struct KeyRecorder : QObject {
        // The filter sits on the window only, so it counts the key presses the calendar passed on
        // to its parent and lets them continue.
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == parent() && event->type() == QEvent::KeyPress)
                keys << static_cast<QKeyEvent*>(event)->key();
            return false;
        }
        QList<int> keys;
    } recorder;
    recorder.setParent(&window);
    window.installEventFilter(&recorder);
    QTest::keyClick(view, Qt::Key_Left);
    QTest::keyClick(view, Qt::Key_Home);
    // Left reaches the window; Home is used by the calendar, which selects the maximum rowid 15,
    // and so goes no further.
    EXPECT_EQ(recorder.keys, QList<int>{Qt::Key_Left});
    EXPECT_EQ(eventsSelectedRowID(*view), 15);
    recorder.setParent(nullptr);
}

TEST_F(CalendarEvents, ZoomCommandsDoubleHalveAndResetTheScale)
{
    struct CalendarWindow : fw::Window {
        // Created with the window as its parent in the member initializer, so the window's menu
        // handlers can reach it.
        EventsCalendar* view = new EventsCalendar(this);
    };
    auto* window = fw::Window::create<CalendarWindow>();
    EventsCalendar* view = window->view;
    const fw::MenuHandlers& handlers = window->menuHandlers();

    struct Step {
        const char* item;
        double scale;
    };
    // Zoom In doubles the scale up to 16 and Zoom Out halves it down to 1. At 1, Zoom Out still
    // calls zoomChart once with 1, and Zoom to Fit sets 1. Each command makes exactly one
    // zoomChart call.
    const Step steps[] = {
        {"ViewZoomIn", 2},  {"ViewZoomIn", 4},  {"ViewZoomIn", 8},    {"ViewZoomIn", 16}, {"ViewZoomOut", 8},
        {"ViewZoomOut", 4}, {"ViewZoomOut", 2}, {"ViewZoomOut", 1},   {"ViewZoomOut", 1}, {"ViewZoomIn", 2},
        {"ViewZoomIn", 4},  {"ViewZoomtoFit", 1}, {"ViewZoomtoFit", 1},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.item << " to " << s.scale);
        view->zooms.clear();
        EXPECT_TRUE(handlers.call(QString::fromLatin1(s.item)));
        EXPECT_EQ(view->zooms, std::vector<double>{s.scale});
    }

    // A command for a calendar that has gone is not handled.
    delete view;
    EXPECT_FALSE(handlers.call(QStringLiteral("ViewZoomIn")));
    window->close();
}

TEST_F(CalendarEvents, ZoomItemsAreEnabledByTheScale)
{
    struct Case {
        double scale;
        bool fit;
        bool out;
        bool in;
    };
    // At scale 1 only Zoom In is enabled, at 16 Zoom In is off, and at 2 all three items are on.
    const Case cases[] = {{1, false, false, true}, {2, true, true, true}, {16, true, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        calendar.chartScale = c.scale;
        calendar.EnableMenuItems();
        EXPECT_EQ(ViewZoomtoFit()->Enabled(), c.fit);
        EXPECT_EQ(ViewZoomOut()->Enabled(), c.out);
        EXPECT_EQ(ViewZoomIn()->Enabled(), c.in);
    }
}

TEST_F(CalendarEvents, OpenLoadsTheEightPreferencesAndBuildsTheHourLabels)
{
    const std::vector<std::vector<bool>> patterns = {
        {true, false, true, false, true, false, true, false},
        {false, true, false, true, false, true, false, true},
        {true, true, true, true, true, true, true, true},
    };
    // Each pattern turns a key on by setting it true and off by removing it, so an absent key must
    // read as false.
    for (const std::vector<bool>& pattern : patterns) {
        SCOPED_TRACE(testing::PrintToString(pattern));
        for (int i = 0; i < kEventsPreferenceKeys.size(); ++i) {
            if (pattern[i])
                userDefaults.defaults->setBool(true, kEventsPreferenceKeys[i]);
            else
                userDefaults.defaults->removeObjectForKey(kEventsPreferenceKeys[i]);
        }
        EventsCalendar view(nullptr);
        view.Open();
        EXPECT_EQ(eventsSharedPreferences(), pattern);
        // Open builds the hour label column once per calendar.
        EXPECT_EQ(view.headerColumnBuilds, 1);
        // Reading writes nothing back: absent keys stay absent.
        for (int i = 0; i < kEventsPreferenceKeys.size(); ++i)
            EXPECT_EQ(bool(userDefaults.defaults->objectForKey(kEventsPreferenceKeys[i])), pattern[i]) << i;
    }
}

TEST_F(CalendarEvents, ResizesLayOutOnlyOnceOpen)
{
    QWidget window;
    window.resize(400, 300);
    auto* view = new EventsCalendar(&window);
    view->resize(300, 200);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Resizes before Open must not lay out.
    view->resize(320, 200);
    EXPECT_EQ(view->layouts, 0);

    view->Open();
    view->resize(340, 220);
    EXPECT_EQ(view->layouts, 1);
    // The same size again sends no resize event, so there is no layout; a direct Event_Resizing
    // call still lays out.
    view->resize(340, 220);
    EXPECT_EQ(view->layouts, 1);
    view->Event_Resizing();
    EXPECT_EQ(view->layouts, 2);
}

TEST_F(CalendarEvents, SelectionChangesReachTheHostOnlyWhenItListens)
{
    loadItems();
    // The first selection is made before the callback is set and so is not counted. Selecting the
    // same item again and clearing the selection each still raise the callback.
    calendar.setSelectedItem(calendar.findTimedItemViaRowID(10));
    int raised = 0;
    calendar.selectionChanged = [&] { ++raised; };
    calendar.setSelectedItem(calendar.findTimedItemViaRowID(12));
    calendar.setSelectedItem(calendar.findTimedItemViaRowID(12));
    calendar.setSelectedItem(nullptr);
    EXPECT_EQ(raised, 3);
}

// Records the areas each paint of a widget covers.
class EventsPaintRecorder : public QObject {
public:
    // Unites every paint region the widget receives and passes the event on untouched.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted += static_cast<QPaintEvent*>(event)->region();
        return QObject::eventFilter(watched, event);
    }
    QRegion painted;
};

TEST_F(CalendarEvents, ItemChangesRepaintTheirGrownAreasAndIconChangesTheWholeGrid)
{
    calendarViewLTR calendar(nullptr);
    calendar.resize(900, 700);
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    fw::Canvas* grid = calendar.calendarGrid();
    if (!grid)
        GTEST_SKIP() << "the calendar has no grid canvas yet";

    // Fractional positions check how an item's area grows. The first rect, at 100.7,120.2 with
    // size 30.9 by 40.5, is expected as 90,110 with size 50 by 60, ten out on each side with
    // fractions dropped. The note's expected area is 36 by 45.
    auto sleep = eventsSleep(20);
    sleep->rects.resize(2);
    sleep->rects[0].X = 100.7;
    sleep->rects[0].Y = 120.2;
    sleep->rects[0].width = 30.9;
    sleep->rects[0].height = 40.5;
    sleep->rects[1].X = 200;
    sleep->rects[1].Y = 80;
    sleep->rects[1].width = 30;
    sleep->rects[1].height = 10;
    auto note = eventsNote(21);
    note->X = 300.5;
    note->Y = 200;
    note->width = 16;
    note->height = 16;

    EventsPaintRecorder recorder;
    grid->installEventFilter(&recorder);
    // The first full paint is let through and then forgotten, so only the repaints from the
    // selection changes are counted.
    QApplication::processEvents();
    recorder.painted = {};

    // Both items' areas are expected in the repaint after the two selections, each clipped to the
    // grid.
    calendar.setSelectedItem(sleep);
    calendar.setSelectedItem(note);
    QApplication::processEvents();
    const QRegion items = QRegion(90, 110, 50, 60) + QRegion(190, 70, 50, 30) + QRegion(290, 190, 36, 45);
    EXPECT_EQ(recorder.painted, items & grid->rect());

    recorder.painted = {};
    calendar.updateIcons();
    QApplication::processEvents();
    // Changing the icons repaints all of the grid that is visible.
    EXPECT_EQ(recorder.painted, QRegion(grid->rect()) & grid->visibleRegion());
}

}
