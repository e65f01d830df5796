// The history window: its frame and locks, the sidebar that follows the calendar's
// selection, the reload of the newest period and the notifications that reach only the
// window they concern. A dense main window is saved as a screenshot.
#include "history/window/sleepHistoryViewer.h"

#include "bridge/Foundation.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsUserDefaults.h"
#include "controls/dressing/asyncProgressWindow.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "controls/integration/NSScrollView.h"
#include "fw/Scheduler.h"
#include "fw/UserDefaults.h"
#include "fw/ui/DialogHost.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/ScriptedDialogs.h"
#include "fw/ui/SegmentedButton.h"
#include "history/infopanel/Infopanel.h"
#include "history/overview/overViewPanel.h"
#include "fw/ui/Label.h"
#include "history/rows/infoPanelInfoListItem.h"
#include "history/window/historyApplication.h"
#include "history/window/sleepHistoryToolbar.h"
#include "kit/KIVDialogs.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/aggregatedDataObject.h"
#include "tracking/items/shChartGroup.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTemporaryDir>
#include "historyWindowScope.h"

#include <gtest/gtest.h>

namespace {

// The fixed now handed to the scope, which turns it into milliseconds for the date provider; it
// falls on the day after the dense history's last night (ending 15 June at 06:50) and after the
// night added at 07:00 on the 16th in the reload test.
const fw::Date kHistoryWindowNow(2024, 6, 16, 12, 0, 0);

// The application as the window sees it: a tracker with the fixture's live history.
class testHistoryApplication : public historyApplication {
public:
    // Reports a tracker only while live is set, so setting live to nullptr drives the window into
    // its missing-tracker path.
    bool hasTracker() const override { return live != nullptr; }
    nocturoDatabase* trackerDatabase() const override { return live; }
    bool hasBattery() const override { return true; }
    // Counts each offer and always accepts, letting a test check that the main window offers the
    // welcome window at most once.
    bool showWelcomeWindow(fw::Window&) override
    {
        ++welcomeWindows;
        return true;
    }

    // Points at the database of the fixture's own live history; it is not owned here, and SetUp
    // fills it before any window is made.
    nocturoDatabase* live = nullptr;
    int welcomeWindows = 0;
};

// Members are built in declaration order and destroyed in reverse, so the scope is torn down
// before app and live: it deletes the open windows and uninstalls the application while both still
// exist, and home and zone are restored last.
class HistoryWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs after every member is built, so the scope has already installed app and fixed
        // now when the fourteen dense nights are written.
        addDenseHistory(live);
        app.live = &live.database();
    }

    // The window is made main before it is registered with app, then shown, and events are
    // processed so its layout has settled before a test reads any geometry.
    sleepHistoryViewer* mainWindow()
    {
        auto* window = fw::Window::create<sleepHistoryViewer>();
        window->makeMainWindow();
        app.setMainWindow(window);
        window->show();
        QApplication::processEvents();
        return window;
    }

    // A window showing another history, as opening a history file leaves it.
    sleepHistoryViewer* fileWindow(testsupport::HistoryFixture& file)
    {
        // The file's database is set on the calendar before updateList, so the reload reads the
        // file instead of the live history; the window is never made main, so app.mainWindow()
        // stays a different window.
        auto* window = fw::Window::create<sleepHistoryViewer>();
        window->calendarView1()->database = &file.database();
        window->updateList();
        window->overviewShow();
        window->show();
        QApplication::processEvents();
        return window;
    }

    // Where a control lies in the window's content, in content coordinates.
    static QRect contentRect(const QWidget& control, const fw::Window& window)
    {
        // mapTo gives the position from the window's top-left, including what lies above the
        // content; subtracting contentOrigin moves it into content coordinates, so a control at
        // (20, 80) in a window whose content starts at y 60 lands at (20, 20).
        return QRect(control.mapTo(&window, QPoint()) - window.contentOrigin(), control.size());
    }

    void deliver()
    {
        // Advances the manual clock one step and processes Qt events, so a notification sent just
        // before is handled before the checks that follow.
        clock.advance(1);
        QApplication::processEvents();
    }

    testsupport::TempHome home;
    // UTC keeps every fixture date on the calendar day it names, which the day checks below depend
    // on.
    testsupport::TimeZoneScope zone{"UTC"};
    fw::ManualClock clock;
    testsupport::HistoryFixture live;
    testHistoryApplication app;
    // Built from app and the fixed now; declared after both, so it is destroyed before they are.
    historyWindowScope scope{app, kHistoryWindowNow};
    // Records each dialog the window raises through the dialog host, so a test can count them and
    // read the last message.
    fw::ScriptedDialogs dialogs;
};

TEST_F(HistoryWindow, TheCalendarGrowsWithTheWindowAndTheSidebarStaysAtTheRight)
{
    sleepHistoryViewer* window = mainWindow();
    // The content needs 800 for the calendar plus 300 for the sidebar across, and 600 high, plus
    // the height above the content.
    EXPECT_EQ(window->minimumSize(), QSize(1100, 600 + window->contentOrigin().y()));
    EXPECT_EQ(contentRect(*window->calendarView1(), *window), QRect(0, 0, 800, 600));
    EXPECT_EQ(contentRect(window->sideBar()->widget(), *window), QRect(800, 0, 300, 600));
    EXPECT_EQ(contentRect(*window->progressView(), *window), QRect(20, 20, 270, 36));
    EXPECT_FALSE(window->progressView()->isVisible());
    EXPECT_FALSE(window->mfile);

    // Growing the window by 400 across and 200 down gives the calendar all of it (1200 by 800),
    // while the sidebar keeps its 300 width and the progress view keeps its place.
    window->resize(1500, window->height() + 200);
    QApplication::processEvents();
    EXPECT_EQ(contentRect(*window->calendarView1(), *window), QRect(0, 0, 1200, 800));
    EXPECT_EQ(contentRect(window->sideBar()->widget(), *window), QRect(1200, 0, 300, 800));
    EXPECT_EQ(window->sidebarScroller()->size(), QSize(300, 800));
    EXPECT_EQ(contentRect(*window->progressView(), *window), QRect(20, 20, 270, 36));

    // A smaller window than designed is refused.
    window->resize(900, 400);
    // Both sides below the minimum are clamped back to it.
    EXPECT_EQ(window->size(), window->minimumSize());
}

TEST_F(HistoryWindow, ButtonsShowOnlyInTheToolbar)
{
    testsupport::HistoryFixture file;
    addDenseHistory(file);
    struct Case {
        const char* role;
        sleepHistoryViewer* window;
        QStringList inToolbar;
    } cases[] = {
        {"main window", mainWindow(), {"settingsButton", "currentButton", "helpButton", "checkButton"}},
        {"file window", fileWindow(file), {"currentButton", "helpButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // The content area in content coordinates: the window's size less the height above the
        // content, starting at the origin.
        const QRect content(QPoint(), c.window->size() - QSize(0, c.window->contentOrigin().y()));
        const std::pair<QString, QWidget*> buttons[] = {
            {"settingsButton", c.window->settingsButton()},
            {"currentButton", c.window->currentButton()},
            {"helpButton", c.window->helpButton()},
            {"checkButton", c.window->checkButton()},
        };
        for (const auto& [name, button] : buttons) {
            SCOPED_TRACE(name.toStdString());
            ASSERT_TRUE(button);
            const bool placed = c.inToolbar.contains(name);
            EXPECT_EQ(c.window->toolie()->isAncestorOf(button), placed);
            if (placed)
                EXPECT_TRUE(button->isVisible());
            else
                EXPECT_FALSE(button->isVisible() && contentRect(*button, *c.window).intersects(content));
        }
    }
}

TEST_F(HistoryWindow, TheToolbarKeepsItsItemsInOrderWhateverTheyHold)
{
    testsupport::HistoryFixture file;
    addDenseHistory(file);
    // Names and captions are matched by index, so the toolbar's order is checked as well as its
    // contents.
    const QStringList names{"ToolItem1", "checkButton", "settings", "currentView", "help"};
    const QStringList captions{"Untitled", "Check", "Settings", "Current", "Help"};
    struct Case {
        const char* role;
        sleepHistoryViewer* window;
    } cases[] = {
        {"main window", mainWindow()},
        {"file window", fileWindow(file)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        sleepHistoryToolbar* toolbar = c.window->toolie();
        ASSERT_EQ(toolbar->Count(), 5);
        for (int index = 0; index < toolbar->Count(); ++index) {
            SCOPED_TRACE(index);
            EXPECT_EQ(toolbar->ItemName(index), names[index]);
            EXPECT_EQ(toolbar->Item(index)->text(), captions[index]);
            // An item left without a control of the window is hidden and takes no click.
            const bool empty = c.window != app.mainWindow() && (index == 1 || index == 2);
            EXPECT_EQ(toolbar->Item(index)->isVisible(), !empty);
            EXPECT_EQ(toolbar->Item(index)->isEnabled(), !empty);
        }
        EXPECT_EQ(KIV::itemIndexFromName(*toolbar, QStringLiteral("currentView")), 3);
        // A name that matches no toolbar item gives -1.
        EXPECT_EQ(KIV::itemIndexFromName(*toolbar, QStringLiteral("toolie")), -1);
        // The flexible space takes what is left, so the help button ends the toolbar.
        const QRect help(c.window->helpButton()->mapTo(toolbar, QPoint()), c.window->helpButton()->size());
        // The help button's right edge must lie within 50 of the toolbar's width, which holds only
        // if the flexible space before it has stretched.
        EXPECT_GT(help.right(), toolbar->width() - 50);
        EXPECT_GT(c.window->currentButton()->mapTo(toolbar, QPoint()).x(), toolbar->width() / 2);
    }
}

TEST_F(HistoryWindow, TheSidebarFollowsTheSelection)
{
    sleepHistoryViewer* window = mainWindow();
    calendarViewLTR* calendar = window->calendarView1();
    Infopanel* info = window->Infopanel1();
    overViewPanel* overview = window->overViewPanel1();
    auto expectOverview = [&] {
        EXPECT_TRUE(overview->isVisible());
        EXPECT_FALSE(info->isVisible());
        EXPECT_EQ(window->sidebarScroller()->documentView(), overview);
        EXPECT_FALSE(info->chartItem());
        EXPECT_FALSE(window->currentButton()->isEnabled());
    };
    auto expectRecord = [&](const std::shared_ptr<shChartTimedItem>& item) {
        EXPECT_FALSE(overview->isVisible());
        EXPECT_TRUE(info->isVisible());
        EXPECT_EQ(window->sidebarScroller()->documentView(), info);
        EXPECT_EQ(info->chartItem(), item);
        EXPECT_TRUE(window->currentButton()->isEnabled());
    };
    {
        SCOPED_TRACE("a new main window");
        expectOverview();
    }

    // The last sleep on the calendar; selecting it should switch the sidebar from the overview to
    // the record panel.
    const std::shared_ptr<shChartTimedItem> sleep = calendar->screenOff.back();
    calendar->setSelectedItem(sleep);
    {
        SCOPED_TRACE("a sleep selected");
        expectRecord(sleep);
        EXPECT_TRUE(info->summaryText().startsWith(sleep->Title));
    }

    // A pick from the group popover leaves the sidebar as it is.
    window->fromOverviewPanel = true;
    calendar->setSelectedItem(calendar->screenOff.front());
    calendar->setSelectedItem(nullptr);
    window->fromOverviewPanel = false;
    {
        SCOPED_TRACE("selections from the popover");
        expectRecord(sleep);
    }

    calendar->setSelectedItem(sleep);
    // Pressing the enabled Overview button must both clear the calendar's selection and bring back
    // the overview.
    window->currentButton()->press(0);
    {
        SCOPED_TRACE("Overview pressed");
        EXPECT_FALSE(calendar->selectedItem());
        expectOverview();
    }
}

TEST_F(HistoryWindow, UpdateListReloadsTheNewestPeriodAndOnlyTheMainWindowWritesItsStatistics)
{
    testsupport::HistoryFixture file;
    addDenseHistory(file);
    sleepHistoryViewer* document = fileWindow(file);
    // A file window's reload must not have written the live wake-up statistics.
    EXPECT_FALSE(scope.userDefaults.defaults->objectForKey(sleepHistoryViewer::kWakeupTimeAveragePercentKey));

    sleepHistoryViewer* window = mainWindow();
    calendarViewLTR* calendar = window->calendarView1();
    overViewPanel* overview = window->overViewPanel1();
    // QStringList::value gives an empty string past the end, so a text with too few lines fails
    // the comparison instead of crashing.
    EXPECT_EQ(overview->overviewText().split(QLatin1Char('\n')).value(3),
              overViewPanel::statisticLines(*calendar->overviewData).value(1));
    ASSERT_FALSE(overview->listItems().empty());
    // qobject_cast gives null unless the first row is a header, and the assert stops the test
    // there.
    auto* header = qobject_cast<infoListHeader*>(overview->listItems().front());
    ASSERT_TRUE(header);
    EXPECT_EQ(header->caption().QLabel::text(), overViewPanel::kHeaderItemsOfInterest());

    // A newer night while the user looks at an older week.
    calendarViewLTR::setShow14Days(false);
    calendar->prevWeekSelected = true;
    // Seeding both statistics with -1 shows that the reload below writes the real values.
    scope.userDefaults.defaults->setDouble(-1, sleepHistoryViewer::kWakeupTimeAveragePercentKey);
    scope.userDefaults.defaults->setDouble(-1, sleepHistoryViewer::kWakeUpTimeAverageRadiusKey);
    // With the older week in view, updateList still moves the calendar so it starts on the 16th
    // and ends with the new night that began on the 15th.
    live.addSleep(fw::Date(2024, 6, 15, 23, 0, 0), fw::Date(2024, 6, 16, 7, 0, 0));
    window->updateList();
    ASSERT_TRUE(calendar->calendarStartDate);
    EXPECT_EQ(calendar->calendarStartDate->Day(), 16);
    EXPECT_EQ(calendar->screenOff.back()->startDate->Day(), 15);
    EXPECT_DOUBLE_EQ(scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeupTimeAveragePercentKey),
                     calendar->overviewData->wakeupTimeAveragePercent);
    EXPECT_DOUBLE_EQ(scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeUpTimeAverageRadiusKey),
                     calendar->overviewData->wakeupTimeAverageRadius);

    // The file window's reload leaves the live statistics alone.
    scope.userDefaults.defaults->setDouble(-1, sleepHistoryViewer::kWakeupTimeAveragePercentKey);
    scope.userDefaults.defaults->setDouble(-1, sleepHistoryViewer::kWakeUpTimeAverageRadiusKey);
    // The same -1 values survive the file window's reload, so only the main window writes these
    // keys.
    document->updateList();
    EXPECT_DOUBLE_EQ(scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeupTimeAveragePercentKey), -1);
    EXPECT_DOUBLE_EQ(scope.userDefaults.defaults->doubleForKey(sleepHistoryViewer::kWakeUpTimeAverageRadiusKey), -1);
}

TEST(HistoryWindowGroups, ItemsOfInterestAreGroupedByTitleLastFirst)
{
    const fw::Date at(2024, 6, 1, 0, 0, 0);
    auto item = [&](const char* title, qint64 rowid) {
        // Start and end are the same instant, since grouping here goes by title and rowid alone.
        return std::make_shared<shChartGroup>(QString::fromUtf8(title), at, at, rowid, QString());
    };
    const std::vector<std::shared_ptr<shChartGroup>> items{item("A", 1), item("B", 2), item("A", 3)};
    const auto groups = sleepHistoryViewer::groupItemsOfInterest(items);
    // Rowids 1 and 3 share title A, so three items make two groups; A lists the later rowid first,
    // giving {3, 1}, and B gives {2}.
    ASSERT_EQ(groups.size(), 2);
    QMap<QString, QList<qint64>> rowids;
    for (const auto& group : groups) {
        for (const auto& each : group)
            rowids[group.first()->Title] << each->rowid;
    }
    EXPECT_EQ(rowids.value("A"), (QList<qint64>{3, 1}));
    EXPECT_EQ(rowids.value("B"), (QList<qint64>{2}));
    // No items give no groups.
    EXPECT_TRUE(sleepHistoryViewer::groupItemsOfInterest({}).isEmpty());
}

TEST_F(HistoryWindow, NotificationsReachOnlyTheWindowTheyConcern)
{
    testsupport::HistoryFixture file;
    addDenseHistory(file);
    sleepHistoryViewer* document = fileWindow(file);
    sleepHistoryViewer* window = mainWindow();
    const std::size_t liveNotes = window->calendarView1()->notes.size();
    const std::size_t fileNotes = document->calendarView1()->notes.size();

    // A note written to the file reloads the file's window only.
    const qint64 fileNote = file.addNote(fw::Date(2024, 6, 15, 9, 0, 0), QStringLiteral("file note"));
    live.addNote(fw::Date(2024, 6, 15, 9, 0, 0), QStringLiteral("live note"));
    klNotificationCenter::send(QStringLiteral("nocturo.note.written"), QVariant::fromValue(fileNote),
                               QVariant::fromValue(&file.database()));
    deliver();
    EXPECT_EQ(document->calendarView1()->notes.size(), fileNotes + 1);
    EXPECT_EQ(window->calendarView1()->notes.size(), liveNotes);

    // The busy overlay is the main window's alone; its hide reloads.
    klNotificationCenter::send(QStringLiteral("asyncProgressView.show"));
    deliver();
    EXPECT_TRUE(window->progressView()->isVisible());
    EXPECT_FALSE(document->progressView()->isVisible());
    klNotificationCenter::send(QStringLiteral("asyncProgressView.hide"));
    deliver();
    EXPECT_FALSE(window->progressView()->isVisible());
    // Hiding the overlay reloads the main window, which now picks up the live note written above.
    EXPECT_EQ(window->calendarView1()->notes.size(), liveNotes + 1);

    // A refresh reaches every open window; a closed one hears nothing more.
    file.addNote(fw::Date(2024, 6, 15, 10, 0, 0), QStringLiteral("after closing"));
    live.addNote(fw::Date(2024, 6, 15, 10, 0, 0), QStringLiteral("refreshed"));
    QPointer<sleepHistoryViewer> closed = document;
    document->close();
    klNotificationCenter::send(QStringLiteral("sleepHistoryViewer.calendarView-needsRefreshing"));
    // Only the clock is advanced, without processing Qt events, so the refresh runs while the
    // closed window still exists and the QPointer can still reach it.
    clock.advance(1);  // before the closed window is deleted
    EXPECT_EQ(window->calendarView1()->notes.size(), liveNotes + 2);
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->isOpen());
    // The closed window misses the refresh and so never sees the note added to the file after
    // closing.
    EXPECT_EQ(closed->calendarView1()->notes.size(), fileNotes + 1);
}

TEST_F(HistoryWindow, MainWindowSetUpReportsAMissingTrackerAndOffersTheWelcomeWindowOnce)
{
    // Without a tracker, making the main window raises one dialog and leaves it untitled, with the
    // settings button hidden.
    app.live = nullptr;
    auto* orphan = fw::Window::create<sleepHistoryViewer>();
    orphan->makeMainWindow();
    ASSERT_EQ(dialogs.requests().size(), 1u);
    EXPECT_EQ(dialogs.last().message, "Unable to show the main window");
    EXPECT_EQ(orphan->windowTitle(), "Untitled");
    EXPECT_FALSE(orphan->settingsButton()->isVisible());

    testsupport::HistoryFixture empty;
    app.live = &empty.database();
    // Each attempt uses the empty history: the first offers the welcome window and sets the seen
    // key in the scope's own defaults, so the second offers nothing and raises no further dialog.
    for (int attempt = 0; attempt < 2; ++attempt) {
        auto* window = fw::Window::create<sleepHistoryViewer>();
        window->makeMainWindow();
        EXPECT_EQ(app.welcomeWindows, 1);
        EXPECT_TRUE(scope.userDefaults.defaults->boolForKey(sleepHistoryViewer::kHasSeenWelcomeWindowKey));
        window->close();
    }
    EXPECT_EQ(dialogs.requests().size(), 1u);
}

TEST_F(HistoryWindow, DenseMainWindowScreenshot)
{
    sleepHistoryViewer* window = mainWindow();
    // 14 days are switched on before the reload so the screenshot shows two weeks of dense nights;
    // the setting is made on the class and is switched off at the end so it does not carry into
    // later tests.
    calendarViewLTR::setShow14Days(true);
    window->updateList();
    window->calendarView1()->setSelectedItem(window->calendarView1()->screenOff.back());
    QApplication::processEvents();
    // NOCTURO_BINARY_DIR comes from the build, and mkpath creates the folder if it is missing.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/historyWindowRecord.png")));
    // Clearing the selection brings back the overview for the second screenshot.
    window->calendarView1()->setSelectedItem(nullptr);
    QApplication::processEvents();
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/historyWindowOverview.png")));
    calendarViewLTR::setShow14Days(false);
}

}
