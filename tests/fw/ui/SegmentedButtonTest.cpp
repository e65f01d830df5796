/*
 * Tests fw::SegmentedButton with real mouse events. Clicking the centre of a segment reports its
 * index to PressedHandler and changes the selection according to SelectionStyle. A release in a
 * different segment reports nothing, and indexes out of range throw std::out_of_range. The
 * selected segment is drawn in the palette's highlight colour. The selection helper collects
 * SegmentAt(i).selected for each segment so that whole states can be compared.
 */
#include "fw/Scheduler.h"
#include "fw/ui/SegmentedButton.h"

#include "UiTest.h"

#include <QImage>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace {

std::vector<bool> selection(const fw::SegmentedButton& button)
{
    std::vector<bool> selected;
    for (int i = 0; i < button.SegmentCount(); ++i)
        selected.push_back(button.SegmentAt(i).selected);
    return selected;
}

TEST(SegmentedButton, ClicksReportTheSegmentAndTheSelectionFollowsTheStyle)
{
    struct Case {
        int style;
        std::vector<int> clicks;
        std::vector<bool> selected;
    };
    // Segment Two starts selected. In SelectOne a click moves the selection, and clicking the same
    // segment twice keeps it. In SelectAny each click toggles, so 0 and 2 join Two, and 1 clicked
    // twice ends selected again. In SelectNone clicks are still reported but the selection never
    // changes.
    const Case cases[] = {
        {fw::SegmentedButton::SelectOne, {0}, {true, false, false}},
        {fw::SegmentedButton::SelectOne, {0, 2}, {false, false, true}},
        {fw::SegmentedButton::SelectOne, {1, 1}, {false, true, false}},
        {fw::SegmentedButton::SelectAny, {0, 2}, {true, true, true}},
        {fw::SegmentedButton::SelectAny, {1, 1}, {false, true, false}},
        {fw::SegmentedButton::SelectNone, {0, 2}, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " clicks " << c.clicks.size());
        QWidget window;
        window.resize(300, 60);
        fw::SegmentedButton button(&window);
        button.setGeometry(10, 10, 10, 24);
        button.AddSegment({"One", 50, false});
        button.AddSegment({"Two", 60, true});
        button.AddSegment({"Three", 70, false});
        // The widths add up to 50 + 60 + 70 = 180, so fitting widens the button from the 10 pixels
        // it was given to 180.
        button.ResizeSegmentsToFit();
        EXPECT_EQ(button.width(), 180);
        button.SelectionStyle = c.style;
        std::vector<int> pressed;
        button.PressedHandler = [&](int index) { pressed.push_back(index); };
        window.show();
        // Segment midpoints: 0–50 gives 25, 50–110 gives 80, 110–180 gives 145.
        const int centres[] = {25, 80, 145};
        for (int index : c.clicks)
            QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(centres[index], 12));
        EXPECT_EQ(pressed, c.clicks);
        EXPECT_EQ(selection(button), c.selected);
    }
}

TEST(SegmentedButton, AReleaseOutsideThePressedSegmentPressesNothing)
{
    QWidget window;
    fw::SegmentedButton button(&window);
    button.setGeometry(0, 0, 104, 24);
    button.AddSegment({"One", 52, false});
    button.AddSegment({"Two", 52, true});
    int pressed = 0;
    button.PressedHandler = [&](int) { ++pressed; };
    window.show();
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 12));
    // The press at x 20 lands in segment 0 and the release at x 80 in segment 1.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(80, 12));
    EXPECT_EQ(pressed, 0);
    EXPECT_EQ(selection(button), (std::vector<bool>{false, true}));
    // x 104 equals the total width, one pixel past the last segment, so no segment is found.
    EXPECT_EQ(button.segmentAtX(104), -1);
    EXPECT_THROW(button.press(2), std::out_of_range);
    EXPECT_THROW(button.SetSegment(-1, {}), std::out_of_range);
}

TEST(SegmentedButton, DrawsTheSelectedSegmentHighlighted)
{
    QWidget window;
    window.resize(140, 44);
    fw::SegmentedButton button(&window);
    button.setGeometry(10, 10, 120, 24);
    button.AddSegment({"One", 60, false});
    button.AddSegment({"Two", 60, true});
    window.show();
    uitest::saveScreenshot(window, QStringLiteral("segmentedButton"));
    const QImage shot = button.grab().toImage();
    const QColor highlight = button.palette().color(QPalette::Active, QPalette::Highlight);
    // x 110 lies inside the selected Two (60–120), and x 10 lies inside One.
    EXPECT_EQ(shot.pixelColor(110, 6), highlight);
    EXPECT_NE(shot.pixelColor(10, 6), highlight);
}

}
