// The record info window: its form, one window per record row id opened from the history
// window's calendar, a window that outlives the history window, closing, and a screenshot.
#include "history/infopanel/recordInfoWindow.h"

#include "controls/integration/NSScrollView.h"
#include "history/infopanel/Infopanel.h"
#include "history/window/historyApplication.h"
#include "history/window/sleepHistoryViewer.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"
#include "historyWindowScope.h"

#include <QApplication>
#include <QDir>
#include <QPointer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Fixed clock time handed to historyWindowScope for every test in this file, so each run sees the
// same "now".
const fw::Date kRecordInfoNow(2024, 6, 16, 12, 0, 0);

// Application whose tracker counts as present exactly when live points at a database, and whose
// battery is always reported present; trackerDatabase simply returns live.
class recordInfoApplication : public historyApplication {
public:
    bool hasTracker() const override { return live != nullptr; }
    nocturoDatabase* trackerDatabase() const override { return live; }
    bool hasBattery() const override { return true; }
    nocturoDatabase* live = nullptr;
};

// Gathers every open window that is a recordInfoWindow, in the order openWindows gives them; the
// tests count and find info windows through this instead of keeping pointers.
QList<recordInfoWindow*> recordInfoWindows()
{
    QList<recordInfoWindow*> found;
    for (fw::Window* window : fw::Window::openWindows()) {
        if (auto* info = dynamic_cast<recordInfoWindow*>(window))
            found << info;
    }
    return found;
}

// Members are built in declaration order, so the temporary home and UTC zone exist before the
// fixture database, and app exists before scope, which takes it by reference; they are torn down
// in reverse. SetUp fills the database, points the app at it and shows a history viewer as the
// main window.
class RecordInfoWindow : public testing::Test {
protected:
    void SetUp() override
    {
        // Written before the viewer is created, so the viewer already finds the flag set when it
        // starts.
        scope.userDefaults.defaults->setBool(true, sleepHistoryViewer::kHasSeenWelcomeWindowKey);
        addDenseHistory(live);
        // The database is filled first, so the app never hands out an empty tracker.
        app.live = &live.database();
        history = fw::Window::create<sleepHistoryViewer>();
        history->makeMainWindow();
        app.setMainWindow(history);
        history->show();
        // Lets the shown window handle its pending events before a test acts on it.
        QApplication::processEvents();
    }

    // Calls the calendar's double-click handler directly with the item, as a user double-click
    // would, then flushes events so any window it opens is already shown when the test looks.
    void doubleClick(const std::shared_ptr<shchartItem>& item)
    {
        history->calendarView1_doubleClicked(*history->calendarView1(), item);
        QApplication::processEvents();
    }

    testsupport::TempHome home;
    testsupport::TimeZoneScope zone{"UTC"};
    testsupport::HistoryFixture live;
    recordInfoApplication app;
    historyWindowScope scope{app, kRecordInfoNow};
    // A QPointer turns null when the viewer is deleted, which the closing test relies on.
    QPointer<sleepHistoryViewer> history;
};

TEST_F(RecordInfoWindow, ANewWindowIsHiddenWithThePanelInItsScrollView)
{
    auto* window = fw::Window::create<recordInfoWindow>();
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Untitled"));
    // Height of the window chrome above the content. The expected sizes add it to the content
    // height, for example 500 + chrome for the default size.
    const int chrome = window->contentOrigin().y();
    EXPECT_EQ(window->size(), QSize(300, 500 + chrome));
    EXPECT_EQ(window->minimumSize(), QSize(64, 64 + chrome));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
    EXPECT_TRUE(window->MenuBar());
    EXPECT_EQ(window->sidebarScroller()->documentView(), window->Infopanel1());
    EXPECT_FALSE(window->Infopanel1()->chartItem());
    EXPECT_FALSE(window->Infopanel1()->isMacBook);

    window->sidebarScroller_scrollerStyleChanged(*window->sidebarScroller());
    // With overlay scrollers the panel takes the full 300 width; otherwise it gets 285, leaving 15
    // for the scroller.
    EXPECT_EQ(window->Infopanel1()->width(), NSScrollView::overlaysContent() ? 300 : 285);

    // Animations are off: the close menu item closes the window at once.
    const QPointer<recordInfoWindow> closing(window);
    EXPECT_TRUE(window->menuHandlers().call(QStringLiteral("FileClose")));
    QApplication::processEvents();
    // Deletion is posted as a DeferredDelete event, which processEvents does not run on its own,
    // so it is sent explicitly before checking that the QPointer has gone null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(closing);
}

TEST_F(RecordInfoWindow, OneWindowPerRecordFoundAgainAfterAReload)
{
    calendarViewLTR* calendar = history->calendarView1();
    // Needs two different sleep groups, so that the second double-click can open a second window.
    ASSERT_GE(calendar->screenOff.size(), 2u);
    const std::shared_ptr<shChartGroup> first = calendar->screenOff.front();
    const std::shared_ptr<shChartGroup> second = calendar->screenOff.back();

    doubleClick(first);
    ASSERT_EQ(recordInfoWindows().size(), 1);
    recordInfoWindow* window = recordInfoWindows().front();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Infopanel1()->chartItem(), first);
    EXPECT_TRUE(window->Infopanel1()->isMacBook);
    EXPECT_EQ(window->Infopanel1()->overviewData, calendar->overviewData);
    EXPECT_EQ(window->windowTitle(), calendarViewBase::displayDateTime(*first->startDate));

    // The reload makes new items; the window is found by the record's row id and keeps
    // the item it was given.
    history->updateList();
    const auto reloaded = std::find_if(calendar->screenOff.begin(), calendar->screenOff.end(),
                                       [&](const auto& item) { return item->rowid == first->rowid; });
    ASSERT_NE(reloaded, calendar->screenOff.end());
    // Makes sure the reload really replaced the object; otherwise the lookup below would pass on
    // pointer identity alone.
    ASSERT_NE(*reloaded, first);
    // Hidden first, so the next double-click has to find the existing window and show it again.
    window->hide();
    doubleClick(*reloaded);
    EXPECT_EQ(recordInfoWindows().size(), 1);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Infopanel1()->chartItem(), first);

    doubleClick(second);
    ASSERT_EQ(recordInfoWindows().size(), 2);
    QStringList titles;
    for (recordInfoWindow* each : recordInfoWindows())
        titles << each->windowTitle();
    EXPECT_TRUE(titles.contains(calendarViewBase::displayDateTime(*second->startDate)));

    // A note opens nothing.
    ASSERT_FALSE(calendar->notes.empty());
    // Double-clicking a note must not open a window, so the count stays at 2.
    doubleClick(calendar->notes.front());
    EXPECT_EQ(recordInfoWindows().size(), 2);
}

TEST_F(RecordInfoWindow, StaysOpenAfterTheHistoryWindowCloses)
{
    const std::shared_ptr<shChartGroup> sleep = history->calendarView1()->screenOff.back();
    doubleClick(sleep);
    ASSERT_EQ(recordInfoWindows().size(), 1);
    const QPointer<recordInfoWindow> window(recordInfoWindows().front());

    history->close();
    // Closing posts the deletion; flushing it lets the QPointer to the viewer turn null while the
    // info window survives.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(history);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->Infopanel1()->chartItem(), sleep);

    // Content height 420 plus the chrome, so the screenshot has a fixed size.
    window->resize(300, 420 + window->contentOrigin().y());
    QApplication::processEvents();
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    EXPECT_TRUE(window->grab().save(folder + QStringLiteral("/recordInfoWindow.png")));
}

}
