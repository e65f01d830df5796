// The calendar's pointer handling (hover, press, drag, release, double click) and its
// context menu: the items offered for each kind of chart item, the date of a new note,
// the details and selection commands and the removal of a note.
#include "history/calendar/calendarViewLTR.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/UserDefaults.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/TextArea.h"
#include "fw/ui/Window.h"
#include "history/notes/manualNoteEntry.h"
#include "kit/KIVDialogs.h"
#include "fw/ui/DialogHost.h"
#include "support/StandardDefaultsScope.h"
#include "support/HistoryFixture.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartDarkWake.h"
#include "tracking/items/shChartNote.h"
#include "tracking/items/shChartScreenEvent.h"

#include <QAction>
#include <QDateTimeEdit>
#include <QDir>
#include <QMenu>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include "support/noteWrittenRecorder.h"
#include "support/OpenWindows.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The fixed "now" for every test in this file; it is given to the now provider in milliseconds.
const fw::Date kPointerNow(2024, 12, 12, 12, 0, 0);

// A calendar that writes down each repaint it asks for ("inv <rowid>"), each repaint the
// selection asks for ("sel <rowid>") and each layout.
class PointerCalendar : public calendarViewLTR {
public:
    using calendarViewLTR::calendarViewLTR;

    QStringList log;
    int layouts = 0;

    // Counts layout requests instead of laying anything out, so removal tests can check how many
    // layouts ran.
    void updateLayout() override { ++layouts; }

protected:
    void invalidateItem(shchartItem& item) override
    {
        // The reference cast throws std::bad_cast for any item that is not a shChartTimedItem.
        log << QStringLiteral("inv %1").arg(dynamic_cast<shChartTimedItem&>(item).rowid);
    }
    void Event_invalidateItem(shChartTimedItem& item) override { log << QStringLiteral("sel %1").arg(item.rowid); }
};

// The grid canvas as the frame wires it: its pointer and menu events go to the calendar.
class PointerGridCanvas : public fw::Canvas {
public:
    PointerGridCanvas(QWidget* parent, calendarViewLTR& calendar) : fw::Canvas(parent), calendar_(calendar) {}
    // Returns the calendar's own answer to the press.
    bool MouseDown(int x, int y) override { return calendar_.calendarGrid_MouseDown(*this, x, y); }
    void MouseDrag(int x, int y) override { calendar_.calendarGrid_MouseDrag(*this, x, y); }
    void MouseUp(int x, int y) override { calendar_.calendarGrid_MouseUp(*this, x, y); }
    void MouseMove(int x, int y) override { calendar_.calendarGrid_MouseMove(*this, x, y); }
    void DoubleClick(int x, int y) override { calendar_.calendarGrid_DoubleClick(*this, x, y); }

private:
    calendarViewLTR& calendar_;
};

class CalendarPointer : public testing::Test {
protected:
    void SetUp() override
    {
        // Clears every listener, so registrations left by an earlier test receive nothing here.
        klNotificationCenter::resetForTesting();
        // Sends dialogs through DialogHost, where ScriptedDialogs can answer them. The previous
        // runner is put back in TearDown.
        previousRunner = KIV::setDialogRunner([](const fw::DialogRequest& request) { return fw::DialogHost::run(request); });
        userDefaults.defaults->setBool(true, QStringLiteral("animationDisabledForThisApplication"));
        // The clock is fixed at kPointerNow, in milliseconds, so "last 14 days" always covers the
        // same dates.
        fw::Date::setNowProvider([] { return qint64(kPointerNow.unixSeconds()) * 1000; });
        calendarViewBase::setVerticalOrderNewestFirst(false);

        // One night with a dark wake, and a user note, loaded as the window loads them.
        const QString sleep = history.addSleep(fw::Date(2024, 12, 10, 23, 0, 0), fw::Date(2024, 12, 11, 7, 0, 0));
        history.addDarkWake(sleep, fw::Date(2024, 12, 11, 2, 0, 0), fw::Date(2024, 12, 11, 2, 30, 0),
                            QStringLiteral("RTC"));
        history.addNote(fw::Date(2024, 12, 11, 12, 0, 0), QStringLiteral("Dentist"));
        calendar.database = &history.database();
        calendar.showLast14Days();
        ASSERT_EQ(calendar.screenOff.size(), 1u);
        // A dark wake is filed as insomnia or as an item of interest by its length.
        ASSERT_EQ(calendar.darkWakes.size() + calendar.itemsOfInterest.size(), 1u);
        ASSERT_EQ(calendar.notes.size(), 1u);
        this->sleep = std::dynamic_pointer_cast<shChartScreenEvent>(calendar.screenOff[0]);
        darkWake = std::dynamic_pointer_cast<shChartDarkWake>(
            calendar.darkWakes.empty() ? calendar.itemsOfInterest[0] : calendar.darkWakes[0]);
        note = calendar.notes[0];
        ASSERT_TRUE(this->sleep && darkWake);

        // The layout by hand: 100 points a day, a minute a point below a 70-point header.
        calendar.dayWidth = 100;
        calendar.gridRect = QRectF(0, 70, 700, 1440);
        calendar.gridRectVerticalScale = 1440.0 / 86400;
        calendar.leftMostDay = fw::Date(2024, 12, 2, 23, 59, 59);
        // The anchor is the whole-day number of leftMostDay in UTC, placed at x = 0, so the first
        // column is December 2.
        calendar.anchor = {std::floor(calendar.leftMostDay->TotalSeconds() / 86400), 0};
        // The sleep covers x 10–70 and y 100–300. The dark wake covers x 20–60 and y 150–180,
        // inside the sleep. The note covers x 10–26 and y 400–416.
        place(*this->sleep, 10, 100, 60, 200);
        place(*darkWake, 20, 150, 40, 30);
        note->X = 10;
        note->Y = 400;
        note->width = 16;
        note->height = 16;
        // Only column 0 holds items. They are listed note, dark wake, sleep, and the point (30,
        // 160), which both the dark wake and the sleep cover, is expected to find the dark wake.
        calendar.columnLookups.assign(14, {});
        calendar.columnLookups[0] = {note, darkWake, this->sleep};
        for (auto* item : {static_cast<shchartItem*>(this->sleep.get()), static_cast<shchartItem*>(darkWake.get()),
                           static_cast<shchartItem*>(note.get())})
            item->status = 0;

        window = fw::Window::create<fw::Window>();
        // 1520 tall leaves room below the grid's bottom edge at 1510.
        window->resize(700, 1520);
        grid = new PointerGridCanvas(window, calendar);
        // Calls QWidget's setGeometry explicitly, by base-class name.
        grid->QWidget::setGeometry(0, 0, 700, 1520);
        notesWritten = std::make_unique<noteWrittenRecorder>();
        klNotificationCenter::listen(notesWritten.get(), {manualNoteEntry::kNoteWrittenMessage});
    }
    void TearDown() override
    {
        // Sheets are children of the window: deleting it may delete them.
        testsupport::deleteOpenWindows();
        klNotificationCenter::resetForTesting();
        fw::Date::setNowProvider({});
        KIV::setDialogRunner(previousRunner);
    }

    // Replaces any rectangles loaded from the database with a single piece at the given place.
    static void place(shChartGroup& group, double x, double y, double width, double height)
    {
        group.rects = {shChartGroupRect(0, 0, 0)};
        group.rects[0].X = x;
        group.rects[0].Y = y;
        group.rects[0].width = width;
        group.rects[0].height = height;
    }

    // A row id of 0 stands for "none" in the selection and hover checks.
    qint64 selectedRowID() const { return calendar.selectedItem() ? calendar.selectedItem()->rowid : 0; }
    qint64 hoverRowID() const { return calendar.lastMouseOver ? calendar.lastMouseOver->rowid : 0; }

    // The menu for the item under (x, y), as the press leaves it, one line per item:
    // "caption|tag", "-" for a separator, " (off)" for a disabled one.
    QStringList menuAt(const std::shared_ptr<shChartTimedItem>& under, int x, int y)
    {
        // Sets the hovered item the way a press would leave it, since building the menu reads it.
        calendar.lastMouseOver = under;
        menu = std::make_unique<QMenu>();
        EXPECT_TRUE(calendar.calendarGrid_ConstructContextualMenu(*grid, *menu, x, y));
        QStringList lines;
        for (QAction* action : menu->actions()) {
            if (action->isSeparator()) {
                lines << QStringLiteral("-");
                continue;
            }
            // Date-valued actions are tagged "date" instead of their text value. The caption is
            // cut at " at " so the time shown in "New note at …" does not enter the comparison.
            const QString tag = action->data().metaType() == QMetaType::fromType<fw::Date>()
                                    ? QStringLiteral("date")
                                    : action->data().toString();
            lines << action->text().section(QStringLiteral(" at "), 0, 0) + "|" + tag +
                         (action->isEnabled() ? QString() : QStringLiteral(" (off)"));
        }
        return lines;
    }

    // Chooses the menu item with that tag (built for the item under the point).
    bool choose(const std::shared_ptr<shChartTimedItem>& under, const QString& tag)
    {
        // The menu is built at (300, 30), above the grid, where "New note" is not offered, so only
        // the commands for the item remain.
        menuAt(under, 300, 30);
        for (QAction* action : menu->actions()) {
            if (action->data().toString() == tag)
                return calendar.calendarGrid_ContextualMenuAction(*grid, *action);
        }
        ADD_FAILURE() << "no item tagged " << tag.toStdString();
        return false;
    }

    qint64 rowsWithID(qint64 rowid)
    {
        // Asks the database directly, without going through the calendar's lists.
        fw::RowSet rows = history.database().SelectSQL(QStringLiteral("SELECT count(*) FROM events WHERE rowid = ?"), rowid);
        return rows.ColumnAt(0).IntegerValue();
    }

    testsupport::TimeZoneScope zone{"UTC"};
    // The removal tests advance this clock by one before checking the dialog requests.
    fw::ManualClock clock;
    testsupport::StandardDefaultsScope userDefaults;
    KIV::DialogRunner previousRunner;
    testsupport::HistoryFixture history;
    // Declared after the history fixture, so it is destroyed first, while the database it points
    // to still exists.
    PointerCalendar calendar{nullptr};
    std::shared_ptr<shChartScreenEvent> sleep;
    std::shared_ptr<shChartDarkWake> darkWake;
    std::shared_ptr<shChartNote> note;
    // A QPointer becomes null if the window is deleted elsewhere.
    QPointer<fw::Window> window;
    // The grid's parent is the window, so deleting the window deletes the grid.
    PointerGridCanvas* grid = nullptr;
    std::unique_ptr<QMenu> menu;
    std::unique_ptr<noteWrittenRecorder> notesWritten;
};

TEST_F(CalendarPointer, PressDragReleaseSequences)
{
    enum Op { Move, Down, Drag, Up };
    struct Step {
        Op op;
        int x, y;
    };
    struct Case {
        const char* what;
        bool startWithNoteSelected;
        std::vector<Step> steps;
        qint64 selected;
        qint64 hover;
        QStringList log;
        qint64 sleepStatus;
    };
    const QString sl = QString::number(sleep->rowid);
    const QString dw = QString::number(darkWake->rowid);
    const QString nt = QString::number(note->rowid);
    const qint64 sleepID = sleep->rowid;
    const qint64 noteID = note->rowid;
    // Per case: the expected selection, the expected hover, the exact repaint log and the status
    // left on the sleep. A completed click leaves 8, a press still held leaves 4, and a case that
    // never presses the sleep leaves 0.
    const Case cases[] = {
        {"press and release on a sleep selects it", false, {{Down, 30, 120}, {Up, 30, 120}}, sleepID, sleepID,
         {"inv " + sl, "inv " + sl, "sel " + sl}, 8},
        {"drag out and back in, then release, still selects", false,
         {{Down, 30, 120}, {Drag, 200, 120}, {Drag, 31, 121}, {Up, 31, 121}}, sleepID, sleepID,
         {"inv " + sl, "inv " + sl, "inv " + sl, "inv " + sl, "sel " + sl}, 8},
        {"a drag within the item repaints nothing", false, {{Down, 30, 120}, {Drag, 35, 125}}, 0, sleepID,
         {"inv " + sl}, 4},
        {"release outside keeps the selection and ends the hover", true,
         {{Move, 30, 120}, {Down, 30, 120}, {Drag, 200, 120}, {Up, 200, 120}}, noteID, 0,
         {"inv " + sl, "inv " + sl, "inv " + sl, "inv " + sl}, 0},
        {"a press on empty grid clears the selection at once", true, {{Down, 300, 120}}, 0, 0, {"sel " + nt}, 0},
        {"a press below the day columns clears it too", true, {{Down, 1500, 120}}, 0, 0, {"sel " + nt}, 0},
        {"hover moves from item to item and off", false,
         {{Move, 30, 120}, {Move, 35, 125}, {Move, 30, 160}, {Move, 300, 120}}, 0, 0,
         {"inv " + sl, "inv " + sl, "inv " + dw, "inv " + dw}, 0},
        {"a press on the dark wake tracks the dark wake", false, {{Down, 30, 160}, {Up, 30, 160}},
         darkWake->rowid, darkWake->rowid, {"inv " + dw, "inv " + dw, "sel " + dw}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases share one fixture, so selection, hover, statuses and log are reset before each
        // case.
        calendar.setSelectedItem(c.startWithNoteSelected ? std::shared_ptr<shChartTimedItem>(note) : nullptr);
        calendar.lastMouseOver = nullptr;
        sleep->status = 0;
        darkWake->status = 0;
        calendar.log.clear();
        for (const Step& step : c.steps) {
            switch (step.op) {
            case Move: calendar.calendarGrid_MouseMove(*grid, step.x, step.y); break;
            case Down: calendar.calendarGrid_MouseDown(*grid, step.x, step.y); break;
            case Drag: calendar.calendarGrid_MouseDrag(*grid, step.x, step.y); break;
            case Up: calendar.calendarGrid_MouseUp(*grid, step.x, step.y); break;
            }
        }
        EXPECT_EQ(selectedRowID(), c.selected);
        EXPECT_EQ(hoverRowID(), c.hover);
        EXPECT_EQ(calendar.log, c.log);
        EXPECT_EQ(sleep->status, c.sleepStatus);
    }
}

TEST_F(CalendarPointer, ContextualPressAndDoubleClickThroughTheCanvas)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));

    // A contextual press on an item only records it for the menu.
    calendar.log.clear();
    // Sends real Qt events into the canvas, which forwards them to the calendar.
    QTest::mousePress(grid, Qt::RightButton, {}, QPoint(30, 120));
    QTest::mouseRelease(grid, Qt::RightButton, {}, QPoint(30, 120));
    EXPECT_EQ(hoverRowID(), sleep->rowid);
    EXPECT_EQ(sleep->status, 0);
    EXPECT_EQ(selectedRowID(), 0);
    EXPECT_TRUE(calendar.log.isEmpty());
    // The press also gives the grid keyboard focus.
    EXPECT_TRUE(grid->hasFocus());

    std::vector<std::shared_ptr<shchartItem>> reported;
    calendar.doubleClicked = [&](const std::shared_ptr<shchartItem>& item) { reported.push_back(item); };
    for (const QPoint at : {QPoint(30, 120), QPoint(300, 120)})
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, grid->mapTo(window.data(), at));
    ASSERT_EQ(reported.size(), 2u);
    EXPECT_EQ(reported[0], sleep);
    EXPECT_EQ(reported[1], nullptr);
    EXPECT_EQ(selectedRowID(), 0);  // the second press was on empty grid
}

TEST_F(CalendarPointer, DisabledCalendarIgnoresMoves)
{
    // With the calendar disabled a move sets no hover and no status.
    calendar.setEnabled(false);
    calendar.calendarGrid_MouseMove(*grid, 30, 120);
    EXPECT_EQ(hoverRowID(), 0);
    EXPECT_EQ(sleep->status, 0);
}

TEST_F(CalendarPointer, MenuItemsForEachKindOfItem)
{
    // A kind-12 note with rowid 999, which the menu must offer only as a disabled "not editable"
    // line.
    auto fixedNote = std::make_shared<shChartNote>(QStringLiteral("Charger wake"), kPointerNow, 999, 12, QImage());
    struct Case {
        const char* what;
        std::shared_ptr<shChartTimedItem> under;
        int y;
        QStringList expected;
    };
    // The grid spans y 70 to 1510 and both edges count as outside it. On an edge no menu items are
    // built, while one point inside offers "New note".
    const Case cases[] = {
        {"dark wake inside the grid", darkWake, 300,
         {"View Insomnia details...|log", "-", "Select Screen Off event|swp", "View Screen Off details...|pLog", "-",
          "New note|date"}},
        {"dark wake above the grid", darkWake, 30,
         {"View Insomnia details...|log", "-", "Select Screen Off event|swp", "View Screen Off details...|pLog"}},
        {"sleep", sleep, 300, {"View Screen Off details...|log", "-", "New note|date"}},
        {"editable note", note, 300, {"Edit Note|editNote", "-", "Remove Note|removeNote"}},
        {"note that is not editable", fixedNote, 300, {"Note is not editable| (off)"}},
        {"empty grid", nullptr, 300, {"New note|date"}},
        {"empty grid on the grid's top edge", nullptr, 70, {}},
        {"empty grid one point inside the top", nullptr, 71, {"New note|date"}},
        {"empty grid on the grid's bottom edge", nullptr, 1510, {}},
        {"empty grid one point inside the bottom", nullptr, 1509, {"New note|date"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(menuAt(c.under, 250, c.y), c.expected);
    }
}

TEST_F(CalendarPointer, NewNoteDateFromTheClick)
{
    struct Case {
        const char* what;
        bool newestFirst;
        double anchorX;
        int x, y;
        const char* expected;
    };
    // The table puts y = 71 at 00:00:59, y = 1509 at 23:58:59 and y = 790 at 11:59:59, that is (y
    // − 70) minutes into the day less one second. With anchor.x -700, x = 50 falls in column (50 +
    // 700) / 100 = 7, which is December 9.
    const Case cases[] = {
        {"top of the third column", false, 0, 250, 71, "2024-12-04 00:00:59"},
        {"bottom of the third column", false, 0, 250, 1509, "2024-12-04 23:58:59"},
        {"newest first: top is the end of the day", true, 0, 250, 71, "2024-12-04 23:58:59"},
        {"newest first: bottom is the start", true, 0, 250, 1509, "2024-12-04 00:00:59"},
        {"first column left of the canvas", false, -700, 50, 71, "2024-12-09 00:00:59"},
        {"midday of the first column", false, 0, 0, 70 + 720, "2024-12-02 11:59:59"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendarViewBase::setVerticalOrderNewestFirst(c.newestFirst);
        calendar.anchor.x = c.anchorX;
        calendar.lastMouseOver = nullptr;
        QMenu built;
        calendar.calendarGrid_ConstructContextualMenu(*grid, built, c.x, c.y);
        ASSERT_EQ(built.actions().size(), 1);
        const fw::Date date = built.actions()[0]->data().value<fw::Date>();
        EXPECT_EQ(date.SQLDateTime(), c.expected);
        EXPECT_EQ(built.actions()[0]->text(),
                  QStringLiteral("New note at ") + calendarViewBase::displayDateTime(date) + QStringLiteral("..."));
    }
    // Puts the static order back, since the cases leave it newest first.
    calendarViewBase::setVerticalOrderNewestFirst(false);
}

TEST_F(CalendarPointer, DetailsAndSelectionCommands)
{
    struct Case {
        const char* what;
        std::shared_ptr<shChartTimedItem> under;
        const char* tag;
        bool result;
        std::shared_ptr<shChartTimedItem> detailed;  // nil: no details raised
        qint64 selected;
    };
    // "swp" selects the sleep and returns false; the details commands return true and pass the
    // item on.
    const Case cases[] = {
        {"insomnia details of a dark wake", darkWake, "log", true, darkWake, 0},
        {"screen-off details of a dark wake show its sleep", darkWake, "pLog", true, sleep, 0},
        {"select the dark wake's sleep", darkWake, "swp", false, nullptr, sleep->rowid},
        {"screen-off details of a sleep", sleep, "log", true, sleep, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.setSelectedItem(nullptr);
        std::vector<std::shared_ptr<shchartItem>> shown;
        calendar.showDetailedInfo = [&](const std::shared_ptr<shchartItem>& item) { shown.push_back(item); };
        EXPECT_EQ(choose(c.under, c.tag), c.result);
        if (c.detailed) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], c.detailed);
            // Showing details must load the item's collected data first.
            EXPECT_TRUE(c.detailed->hasCollectedData());
        } else {
            EXPECT_TRUE(shown.empty());
        }
        EXPECT_EQ(selectedRowID(), c.selected);
    }

    // A dark wake whose sleep is not loaded: nothing happens.
    darkWake->parentRecordRowID = 987654;
    std::vector<std::shared_ptr<shchartItem>> shown;
    calendar.showDetailedInfo = [&](const std::shared_ptr<shchartItem>& item) { shown.push_back(item); };
    EXPECT_FALSE(choose(darkWake, QStringLiteral("pLog")));
    EXPECT_FALSE(choose(darkWake, QStringLiteral("swp")));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(selectedRowID(), 0);
}

TEST_F(CalendarPointer, RemovingANoteAsksFirst)
{
    struct Case {
        const char* what;
        fw::DialogButton answer;
        bool rowGone;
    };
    const Case cases[] = {
        {"cancelled", fw::DialogButton::Cancel, false},
        {"confirmed", fw::DialogButton::Action, true},
    };
    // A confirmed removal deletes the row from the database, drops the note from the list, clears
    // the selection, asks for one layout and posts one note-written message with the rowid and the
    // database. A cancelled one changes none of these.
    const qint64 rowid = note->rowid;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        calendar.setSelectedItem(note);
        calendar.layouts = 0;
        fw::ScriptedDialogs dialogs;
        dialogs.press(c.answer);
        // The command returns false whether the removal is confirmed or cancelled.
        EXPECT_FALSE(choose(note, QStringLiteral("removeNote")));
        clock.advance(1);
        ASSERT_EQ(dialogs.requests().size(), 1u);
        EXPECT_EQ(dialogs.last().cancelCaption, QStringLiteral("Cancel"));
        EXPECT_EQ(rowsWithID(rowid), c.rowGone ? 0 : 1);
        EXPECT_EQ(calendar.notes.empty(), c.rowGone);
        EXPECT_EQ(selectedRowID(), c.rowGone ? 0 : rowid);
        EXPECT_EQ(calendar.layouts, c.rowGone ? 1 : 0);
        EXPECT_EQ(notesWritten->rowids, c.rowGone ? std::vector<qint64>{rowid} : std::vector<qint64>{});
        if (c.rowGone)
            EXPECT_EQ(notesWritten->databases[0], &history.database());
    }
}

TEST_F(CalendarPointer, RemovingANoteWhoseRowIsGoneSaysSo)
{
    // The row is deleted behind the calendar's back, so the confirmed removal finds nothing to
    // delete.
    history.database().ExecuteSQL(QStringLiteral("DELETE FROM events WHERE rowid = ?"), note->rowid);
    fw::ScriptedDialogs dialogs;
    dialogs.press(fw::DialogButton::Action);
    EXPECT_TRUE(choose(note, QStringLiteral("removeNote")));
    clock.advance(1);
    // Two dialogs: the confirmation, then the error. The note stays in the list, no layout runs
    // and no note-written message is sent.
    ASSERT_EQ(dialogs.requests().size(), 2u);
    EXPECT_EQ(dialogs.last().message, QStringLiteral("Unable to delete the Note"));
    EXPECT_TRUE(dialogs.last().explanation.startsWith(QStringLiteral("The note doesn't exist")));
    EXPECT_EQ(calendar.notes.size(), 1u);
    EXPECT_EQ(calendar.layouts, 0);
    EXPECT_TRUE(notesWritten->rowids.empty());
}

TEST_F(CalendarPointer, NoteCommandsOpenTheSheet)
{
    window->show();
    // A new note at the time under the pointer.
    menuAt(nullptr, 250, 71);
    ASSERT_EQ(menu->actions().size(), 1);
    EXPECT_TRUE(calendar.calendarGrid_ContextualMenuAction(*grid, *menu->actions()[0]));
    manualNoteEntry* sheet = nullptr;
    for (fw::Window* open : fw::Window::openWindows()) {
        if (auto* found = dynamic_cast<manualNoteEntry*>(open))
            sheet = found;
    }
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->database, &history.database());
    // A rowid of -1 marks a sheet for a new note.
    EXPECT_EQ(sheet->rowid, -1);
    EXPECT_EQ(sheet->DateTimePicker1()->dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2024-12-04 00:00:59"));
    // The sheet is a child of the window. It is deleted here so the edit step below finds only its
    // own sheet.
    EXPECT_EQ(sheet->parentWidget(), window.data());
    delete sheet;

    // Editing the note.
    EXPECT_FALSE(choose(note, QStringLiteral("editNote")));
    sheet = nullptr;
    for (fw::Window* open : fw::Window::openWindows()) {
        if (auto* found = dynamic_cast<manualNoteEntry*>(open))
            sheet = found;
    }
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->rowid, note->rowid);
    EXPECT_EQ(sheet->noteMessage()->toPlainText(), QStringLiteral("Dentist"));
    EXPECT_EQ(sheet->groupTitle()->text(), QStringLiteral("Edit an existing note"));
    EXPECT_TRUE(sheet->saveButton()->isEnabled());
}

}
