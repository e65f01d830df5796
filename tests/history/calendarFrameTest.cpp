/*
 * Checks the calendar view's frame: the controls it is designed with, how opening moves the grid
 * into the scroll view, and how paging and the note ripple react to the animation setting. The
 * first test builds a bare view with no parent. The fixture tests open it in a 500×300 window. The
 * fixture turns animations off before building and back on after tearing down. A manual clock
 * drives every timed step, so a test moves time only by calling advance.
 */
#include "history/calendar/calendarViewLTR.h"

#include "bridge/nsUserDefaults.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "controls/integration/NSScrollView.h"
#include "fw/Scheduler.h"
#include "fw/ui/SegmentedButton.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVAppearance.h"
#include "support/TempHome.h"
#include "tracking/items/shChartNote.h"

#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The stored flag is the inverse of the argument: passing true stores false under the disabling
// key, so animations are allowed.
void setCalendarAnimations(bool on)
{
    ns::UserDefaults::standardUserDefaults()->setBool(!on, QStringLiteral("animationDisabledForThisApplication"));
}

// Clicks the middle of one segment of the switcher, as a user does.
void clickSegment(fw::SegmentedButton& button, int index)
{
    // Each of the two segments is half the button wide, so segment i is centred at width/4 +
    // i·width/2. For example, a 104-wide switcher is clicked at x 26 for segment 0 and x 78 for
    // segment 1.
    const QPointF at(button.width() / 4.0 + index * button.width() / 2.0, button.height() / 2.0);
    const QPointF global = button.mapToGlobal(at);
    // Press and release are both sent synchronously, so the button has handled the whole click
    // before this helper returns.
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&button, &release);
}

// A window holding one calendar at its top left, opened and shown.
class CalendarFrameTest : public testing::Test {
protected:
    // Delegates are initialised before any control exists. The desktop-wide animation setting is
    // cleared, so only the per-application flag toggled by setCalendarAnimations changes between
    // tests. runOpenEvents comes before show because the opening tests expect the grid already
    // hosted in the scroll view.
    CalendarFrameTest()
    {
        HostCanvasDelegates::init();
        KIV::DesktopSettings::instance().setAnimationsEnabled(std::nullopt);
        setCalendarAnimations(false);
        window = fw::Window::create<fw::Window>();
        window->resize(500, 300);
        view = new calendarViewLTR(window);
        window->runOpenEvents();
        window->show();
        QApplication::processEvents();
    }
    // Advancing the manual clock well past any slide's length lets a pending animation finish
    // before its window and views are deleted. Animations are then re-enabled so later code sees
    // the default.
    ~CalendarFrameTest() override
    {
        clock.advance(5000);
        delete window;
        setCalendarAnimations(true);
    }

    // Reaches the scroll bar through the scroll view's handle; scrolling it moves the document
    // view's Top.
    QScrollBar& vertical() const { return *view->NSScrollView1()->NSScrollViewHandle()->verticalScrollBar(); }
    // The scroll view follows the grid's size through its page view.
    QSize pageSize() const { return view->NSScrollView1()->pageNSView()->size(); }

    // Members are built before the constructor body and destroyed after the destructor body, so
    // the temporary home and the clock outlive the window.
    testsupport::TempHome home;
    fw::ManualClock clock;
    // A QPointer goes null if the window is deleted elsewhere, which makes the destructor's delete
    // harmless.
    QPointer<fw::Window> window;
    // Given the window as its parent; the fixture never deletes it separately.
    calendarViewLTR* view = nullptr;
};

// No window and no opening here, so every value is the view's designed state.
TEST(CalendarFrame, ANewViewHasItsStateAndItsSixControlsAsDesigned)
{
    calendarViewLTR view(nullptr);
    EXPECT_EQ(view.size(), QSize(500, 300));
    EXPECT_TRUE(view.weekLabels.empty());
    EXPECT_FALSE(view.leftMostDay.has_value());
    EXPECT_FALSE(view.tabPath.has_value());
    EXPECT_EQ(view.anchor.dayInTime, 0);
    EXPECT_EQ(view.anchor.x, 0);
    EXPECT_FALSE(view.prevWeekSelected);
    EXPECT_EQ(view.todayDayInTime, 0);
    EXPECT_EQ(view.weekStartsOnDay, 0);

    // Bounds are in the calendar's coordinates. The locks are in the order left, top, right,
    // bottom.
    struct Case {
        fw::Control* control;
        QWidget* widget;
        QString name;
        QRect bounds;  // in the calendar
        bool locks[4];
        bool visible;
    };
    // The scroll view starts at x 99, one point inside the 100-wide header column. The grid is 402
    // wide, one more than the scroll view's 401. The snapshot canvas waits off-screen at top −128.
    const Case cases[] = {
        {view.NSScrollView1(), view.NSScrollView1(), "NSScrollView1", {99, 0, 401, 300}, {true, true, true, true}, true},
        {view.calendarGrid(), view.calendarGrid(), "calendarGrid", {99, 0, 402, 285}, {true, true, true, true}, true},
        {view.pageSwitcher(), view.pageSwitcher(), "pageSwitcher", {198, 10, 104, 24}, {true, true, false, false}, true},
        {view.headerColumn(), view.headerColumn(), "headerColumn", {0, 0, 100, 300}, {true, true, false, true}, true},
        {view.contentCacheCanvas1(), view.contentCacheCanvas1(), "contentCacheCanvas1", {86, -128, 100, 100},
         {true, true, false, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_NE(c.control, nullptr);
        EXPECT_EQ(c.widget->objectName(), c.name);
        EXPECT_EQ(QRect(c.control->Left(), c.control->Top(), c.control->Width(), c.control->Height()), c.bounds);
        EXPECT_EQ(c.control->LockLeft(), c.locks[0]);
        EXPECT_EQ(c.control->LockTop(), c.locks[1]);
        EXPECT_EQ(c.control->LockRight(), c.locks[2]);
        EXPECT_EQ(c.control->LockBottom(), c.locks[3]);
        // The same flag serves both checks, because every visible control starts enabled and the
        // hidden snapshot starts disabled.
        EXPECT_EQ(!c.widget->isHidden(), c.visible);
        EXPECT_EQ(c.widget->isEnabled(), c.visible);
    }
    EXPECT_EQ(view.pageSwitcher()->parentWidget(), view.calendarGrid());
    EXPECT_EQ(view.calendarGrid()->focusPolicy(), Qt::StrongFocus);
    EXPECT_EQ(view.headerColumn()->focusPolicy(), Qt::NoFocus);

    const NSScrollView& scroll = *view.NSScrollView1();
    EXPECT_TRUE(scroll.hasVerticalScroller());
    EXPECT_FALSE(scroll.hasHorizontalScroller());
    EXPECT_FALSE(scroll.drawsBackground());
    EXPECT_EQ(scroll.border(), NSScrollView::NSNoBorder);
    EXPECT_TRUE(scroll.liveScrollingViaTrackpad);

    const fw::SegmentedButton& switcher = *view.pageSwitcher();
    // The second segment starts selected, which matches prevWeekSelected being false: the later
    // week is shown.
    ASSERT_EQ(switcher.SegmentCount(), 2);
    EXPECT_EQ(switcher.SegmentAt(0).caption, QStringLiteral("One"));
    EXPECT_EQ(switcher.SegmentAt(1).caption, QStringLiteral("Two"));
    EXPECT_FALSE(switcher.SegmentAt(0).selected);
    EXPECT_TRUE(switcher.SegmentAt(1).selected);
    EXPECT_EQ(switcher.SelectionStyle, 0);

    // The ripple timer exists with a 16 period but stays Off until a note-added animation starts
    // it.
    ASSERT_NE(view.rippler(), nullptr);
    EXPECT_EQ(view.rippler()->offset, 0);
    EXPECT_EQ(view.rippler()->Period(), 16);
    EXPECT_EQ(view.rippler()->RunMode(), fw::Timer::RunModes::Off);
}

// After opening, the grid is the scroll view's document view and sits inside its page view. It
// keeps its designed 402×285 size and its recorded Left of 99.
TEST_F(CalendarFrameTest, OpeningHostsTheGridInTheScrollViewWithItsSize)
{
    EXPECT_EQ(view->NSScrollView1()->documentView(), view->calendarGrid());
    EXPECT_EQ(view->calendarGrid()->parentWidget(), view->NSScrollView1()->pageNSView());
    EXPECT_EQ(view->calendarGrid()->size(), QSize(402, 285));
    EXPECT_EQ(pageSize(), QSize(402, 285));
    EXPECT_EQ(view->calendarGrid()->Left(), 99);
    EXPECT_EQ(view->calendarGrid()->Top(), 0);

    // The grid still follows the calendar's size, as its locks say.
    view->resize(600, 360);
    // Growing the calendar by 100×60 grows the scroll view from 401×300 to 501×360 and the grid
    // from 402×285 to 502×345. The header column has no right lock, so only its height follows:
    // 300 becomes 360.
    QApplication::processEvents();
    EXPECT_EQ(view->NSScrollView1()->size(), QSize(501, 360));
    EXPECT_EQ(view->calendarGrid()->size(), QSize(502, 345));
    EXPECT_EQ(view->headerColumn()->size(), QSize(100, 360));
    EXPECT_EQ(pageSize(), QSize(502, 345));

    // The screenshot is written under the build directory so it can be inspected; mkpath creates
    // the folder if needed.
    const QString folder = QStringLiteral(NOCTURO_BINARY_DIR "/screenshots");
    QDir().mkpath(folder);
    view->resize(500, 300);
    // The focused grid shows no focus ring: its edge stays the window's colour.
    view->calendarGrid()->setFocus();
    QApplication::processEvents();
    const QImage shot = window->grab().toImage();
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/calendarFrame.png")));
    // x 101 is two points inside the scroll view's left edge, and x 300 is inside the grid; a
    // focus ring would paint the first differently from the second.
    EXPECT_EQ(shot.pixelColor(101, 150), shot.pixelColor(300, 150));
}

TEST_F(CalendarFrameTest, TheHeaderColumnStaysLevelWithTheScrolledGrid)
{
    // Calling the scroll handler directly with an empty rectangle must still level the header
    // column with the grid, both at Top 0.
    view->NSScrollView1_scrollChanged(*view->NSScrollView1(), QRectF());
    EXPECT_EQ(view->headerColumn()->Top(), view->calendarGrid()->Top());
    EXPECT_EQ(view->headerColumn()->Top(), 0);

    // Zoomed, the day is taller than the view and scrolls.
    view->calendarGrid()->setHeight(900);
    view->headerColumn()->setHeight(905);
    QApplication::processEvents();
    ASSERT_GT(vertical().maximum(), 0);
    // The scroll value becomes a negative Top on the grid, and the header column follows: 200
    // gives −200 and 50 gives −50.
    vertical().setValue(200);
    EXPECT_EQ(view->calendarGrid()->Top(), -200);
    EXPECT_EQ(view->headerColumn()->Top(), -200);
    vertical().setValue(50);
    EXPECT_EQ(view->headerColumn()->Top(), -50);
}

// Whichever page is chosen, the snapshot stays hidden and disabled, the grid stays at Left 99 and
// nothing is queued.
TEST_F(CalendarFrameTest, PagingWithoutAnimationChangesTheHalfAtOnce)
{
    fw::SegmentedButton& switcher = *view->pageSwitcher();
    struct Case {
        int segment;
        bool prevWeekSelected;
    };
    // The shown segment first: nothing happens.
    const Case cases[] = {{1, false}, {0, true}, {0, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.segment);
        clickSegment(switcher, c.segment);
        EXPECT_EQ(view->prevWeekSelected, c.prevWeekSelected);
        EXPECT_TRUE(view->contentCacheCanvas1()->isHidden());
        EXPECT_FALSE(view->contentCacheCanvas1()->isEnabled());
        EXPECT_EQ(view->calendarGrid()->Left(), 99);
        EXPECT_TRUE(KLControlAnimator::queuedAnimations().empty());
    }
}

TEST_F(CalendarFrameTest, PagingWithAnimationSlidesASnapshotOverTheGrid)
{
    // Only this test turns animations on; the destructor turns them on again anyway.
    setCalendarAnimations(true);
    fw::SegmentedButton& switcher = *view->pageSwitcher();
    contentCacheCanvas& cache = *view->contentCacheCanvas1();
    fw::Canvas& grid = *view->calendarGrid();

    // The segment already shown does nothing, also with animations.
    clickSegment(switcher, 1);
    EXPECT_TRUE(cache.isHidden());
    EXPECT_TRUE(KLControlAnimator::queuedAnimations().empty());

    // Segment 0 is checked first and then 1, so each click really changes the page.
    for (int segment : {0, 1}) {
        SCOPED_TRACE(segment);
        clickSegment(switcher, segment);
        EXPECT_EQ(view->prevWeekSelected, segment == 0);
        // The snapshot lies in the page view, beside the grid, and leaves to the side
        // away from the one the new half comes in from.
        EXPECT_FALSE(cache.isHidden());
        EXPECT_TRUE(cache.isEnabled());
        EXPECT_EQ(cache.parentWidget(), view->NSScrollView1()->pageNSView());
        ASSERT_NE(cache.cachedImage(), nullptr);
        ASSERT_EQ(KLControlAnimator::queuedAnimations().size(), 1u);
        const KLControlAnimator::AnimationGroup& group = KLControlAnimator::queuedAnimations().front();
        EXPECT_EQ(group.identifier, QStringLiteral("calendarViewLTR.pageSwitcher.Pressed"));
        ASSERT_EQ(group.items.size(), 2u);
        // The snapshot always starts at 0 and moves one grid width, 402, away. The second item
        // comes in from the other side. For segment 0, the snapshot leaves to 402 and the new half
        // enters from −402.
        EXPECT_EQ(group.items[0].view, &cache);
        EXPECT_EQ(group.items[0].settings.fromFrame.origin.x, 0);
        EXPECT_EQ(group.items[0].settings.toFrame.origin.x, segment == 0 ? 402 : -402);
        EXPECT_EQ(group.items[1].settings.fromFrame.origin.x, segment == 0 ? -402 : 402);
        EXPECT_EQ(group.items[1].settings.toFrame.origin.x, 0);

        // While it slides the grid posts no frame changes: the page view keeps its size.
        grid.setHeight(300);
        EXPECT_EQ(pageSize(), QSize(402, 285));
        // Two advances, 401 in total, carry the slide past its end. The snapshot is then hidden
        // again and the grid is back at Left 99.
        clock.advance(1);
        clock.advance(400);
        EXPECT_TRUE(cache.isHidden());
        EXPECT_EQ(grid.Left(), 99);
        // And posts them again once the slide has ended.
        grid.setHeight(285);
        EXPECT_EQ(pageSize(), QSize(402, 285));
        grid.setHeight(290);
        EXPECT_EQ(pageSize(), QSize(402, 290));
        grid.setHeight(285);
    }
}

// The note's row id is 42. Each case varies one condition: animations off with the right id,
// animations on with the wrong id, then both right. Only the last case runs.
TEST_F(CalendarFrameTest, ANewNoteRipplesOnlyWithAnimationsAndAKnownRowID)
{
    auto note = std::make_shared<shChartNote>(QStringLiteral("Note"), fw::Date(2024, 12, 12, 22, 0, 0), 42, 13,
                                              QImage(36, 24, QImage::Format_ARGB32_Premultiplied));
    note->X = 100;
    note->Y = 200;
    note->width = 36;
    note->height = 24;
    view->notes = {note};
    calendarViewLTR::_wrapper_rippler& ripple = *view->rippler();

    struct Case {
        bool animations;
        qint64 rowid;
        bool runs;
    };
    // The running case comes last, so the first two still see the rippler untouched, with its
    // duration at 2.0.
    const Case cases[] = {{false, 42, false}, {true, 41, false}, {true, 42, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.animations << " " << c.rowid);
        setCalendarAnimations(c.animations);
        view->displayNoteAddedAnimation(c.rowid);
        EXPECT_EQ(ripple.isAnimating(), c.runs);
        EXPECT_EQ(ripple.duration, c.runs ? 1.0 : 2.0);
    }
    EXPECT_EQ(ripple.distance, 0.15);
    EXPECT_EQ(ripple.timingMode, 2);
    // The centre is the note's middle: 100 + 36/2 = 118 and 200 + 24/2 = 212.
    EXPECT_EQ(ripple.center, Foundation::NSPoint(118, 212));
    EXPECT_EQ(ripple.iconSize, Foundation::NSSize(36, 24));
    EXPECT_EQ(ripple.background, view->calendarGrid());
}

}
