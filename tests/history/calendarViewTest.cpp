// The whole calendar in a window: a dense period loaded from a history, laid out by the
// real layout, hit by the pointer and drawn; screenshots go to the build folder.
#include "history/calendar/calendarViewLTR.h"

#include "bridge/AppKitFunctions.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "fw/ui/SegmentedButton.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVAppearance.h"
#include "support/HistoryFixture.h"
#include "support/TempHome.h"
#include "support/TimeZoneScope.h"
#include "tracking/items/shChartGroup.h"
#include "tracking/items/shChartNote.h"

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QPointer>
#include <QTest>
#include "historyWindowScope.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class CalendarView : public testing::Test {
protected:
    // Fills the history with a dense period, then builds an 800 by 600 window whose calendar is
    // locked to all four edges and reads that history's database. runOpenEvents runs before show,
    // so the calendar is opened before it is first drawn.
    CalendarView()
    {
        HostCanvasDelegates::init();
        // An en_US default locale keeps date and caption texts stable. The destructor resets it to
        // C.
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        addDenseHistory(history);

        window = fw::Window::create<fw::Window>();
        window->resize(800, 600);
        calendar = new calendarViewLTR(window);
        calendar->setBounds(0, 0, 800, 600);
        calendar->setLocks(true, true, true, true);
        calendar->database = &history.database();
        calendar->isMacBook = true;
        window->runOpenEvents();
        window->show();
        QApplication::processEvents();
    }
    ~CalendarView() override
    {
        // The calendar was created with the window as parent and is not deleted on its own. The
        // 14-day setting is static, so it is reset here for the next test.
        delete window;
        calendarViewLTR::setShow14Days(false);
        QLocale::setDefault(QLocale::c());
    }

    // What the history window does on a reload.
    void reload()
    {
        calendar->showLast14Days();
        calendar->updateLayout();
        calendar->calculateDailyAverages();
        // Lets the queued layout and paint work run before the test reads positions.
        QApplication::processEvents();
    }

    void screenshot(const QString& name, bool dark)
    {
        // The appearance name and window palette are set together. The header column and icons are
        // then rebuilt, so the grab shows the chosen theme.
        window->setProperty(AppKit::kAppearanceNameProperty,
                            dark ? QStringLiteral("NSAppearanceNameDarkAqua") : QStringLiteral("NSAppearanceNameAqua"));
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, dark ? QColor(30, 30, 30) : QColor(246, 246, 246));
        window->setPalette(palette);
        calendar->updateHeaderColumn();
        calendar->updateIcons();
        QApplication::processEvents();
        // Screenshots go to a screenshots folder under the build directory, which is created if it
        // is absent.
        const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
        QDir().mkpath(folder);
        EXPECT_TRUE(window->grab().save(folder + QLatin1Char('/') + name));
    }

    testsupport::TempHome home;
    testsupport::TimeZoneScope zone{"UTC"};
    testsupport::HistoryFixture history;
    // A QPointer, so the destructor's delete becomes a no-op if the window is already gone.
    QPointer<fw::Window> window;
    calendarViewLTR* calendar = nullptr;
};

TEST_F(CalendarView, APressOnALaidOutSleepSelectsItInBothViews)
{
    // Each mode reloads first, so piece positions match the current day count.
    for (const bool fourteen : {true, false}) {
        SCOPED_TRACE(fourteen ? "14 days" : "7 days");
        calendarViewLTR::setShow14Days(fourteen);
        reload();
        ASSERT_EQ(calendar->dayCount, fourteen ? 14 : 7);
        ASSERT_FALSE(calendar->screenOff.empty());
        // The newest night is in view in both modes; press the middle of its last piece.
        const auto night = calendar->screenOff.back();
        const shChartGroupRect& piece = night->rects.back();
        // The press point must lie inside the grid horizontally, or the click would land outside
        // it.
        ASSERT_GE(piece.X, 0);
        ASSERT_LT(piece.X + piece.width / 2, calendar->calendarGrid()->width());
        // The centre of the piece, truncated to whole pixels for the simulated click.
        const QPoint middle(int(piece.X + piece.width / 2), int(piece.Y + piece.height / 2));
        QTest::mouseClick(calendar->calendarGrid(), Qt::LeftButton, Qt::NoModifier, middle);
        EXPECT_EQ(calendar->selectedItem(), night);
        // Empty grid above the captions clears it.
        QTest::mouseClick(calendar->calendarGrid(), Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        EXPECT_EQ(calendar->selectedItem(), nullptr);
    }
}

TEST_F(CalendarView, TheSwitcherPagesTheSevenDayViewToTheEarlierWeek)
{
    calendarViewLTR::setShow14Days(false);
    reload();
    ASSERT_TRUE(calendar->pageSwitcher()->isVisible());
    // The X of the newest sleep's last piece before paging. Paging to the earlier week shifts it
    // right by exactly one grid width.
    const double laterX = calendar->screenOff.back()->rects.back().X;
    // Segment 0 of the switcher is the earlier week.
    calendar->pageSwitcher_Pressed(*calendar->pageSwitcher(), 0);
    EXPECT_TRUE(calendar->prevWeekSelected);
    EXPECT_DOUBLE_EQ(calendar->screenOff.back()->rects.back().X, laterX + calendar->calendarGrid()->width());
    // The first column now shows the period's first day.
    const double firstDay = calendar->anchor.dayInTime;
    for (const auto& night : calendar->screenOff)
        for (const shChartGroupRect& piece : night->rects)
            if (piece.dayInTime == firstDay)
                EXPECT_NEAR(piece.X, 0, calendar->dayWidth);
}

TEST_F(CalendarView, ScreenshotsOfTheDensePeriod)
{
    calendarViewLTR::setShow14Days(true);
    reload();
    // The third-newest sleep is selected, so its highlight appears in the screenshots.
    calendar->setSelectedItem(calendar->screenOff[calendar->screenOff.size() - 3]);
    screenshot(QStringLiteral("calendarView14Light.png"), false);
    screenshot(QStringLiteral("calendarView14Dark.png"), true);
    calendarViewLTR::setShow14Days(false);
    // The 7-day shots are taken after viewModeChanged, without another reload.
    calendar->viewModeChanged();
    screenshot(QStringLiteral("calendarView7Dark.png"), true);
    screenshot(QStringLiteral("calendarView7Light.png"), false);
    // Zoom factor 2 makes the grid taller than the calendar, which the last check confirms.
    calendar->zoomChart(2);
    screenshot(QStringLiteral("calendarView7Zoomed.png"), false);
    EXPECT_GT(calendar->calendarGrid()->height(), calendar->height());
}

}
