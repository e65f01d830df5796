/*
 * Checks the sleep ranking gauge in two ways. The geometry functions are fed a 260-wide gauge with
 * five 52-wide segments and must place the pointer, reason bubble, segments and captions at fixed
 * coordinates. A real gauge, rendered into an image, must draw its rated segment at full colour
 * and every other segment at half strength.
 */
#include "statusbar/sleepRankingGauge.h"
#include "statusbar/sleepRankingGaugeGeometry.h"

#include "fw/ui/Window.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <memory>

namespace geometry = sleepRankingGaugeGeometry;

TEST(sleepRankingGaugeGeometryTest, PlacesThePointerAndKeepsTheBubbleInside)
{
    const double width = 260;
    struct Case {
        const char* name;
        qint64 ranking;
        double reasonWidth;
        double centre;
        double reasonX;
    };
    // The pointer centre is ranking × 52 + 26 from ranking 0 on, so 6 gives 338, past the end,
    // while -1 gives 0. The reason starts at centre minus half its width and is held 8 inside
    // either edge, with the left bound winning. Ranking 0 at width 100 gives 26 − 50 = −24, raised
    // to 8. Ranking 4 gives 184, lowered to 260 − 8 − 100 = 152. At width 300 it would be lowered
    // to −48, so it is raised back to 8.
    const Case cases[] = {
        {"no rating sits at the left edge", -1, 60, 0, 8},
        {"centred under the middle segment", 2, 60, 130, 100},
        {"pushed right at the first segment", 0, 100, 26, 8},
        {"pushed left at the last segment", 4, 100, 234, 152},
        {"too wide starts at 8 and runs past", 4, 300, 234, 8},
        {"an empty reason under its segment", 1, 0, 78, 78},
        {"out of range follows the formula", 6, 20, 338, 232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double centre = geometry::pointerCentre(c.ranking, width);
        EXPECT_DOUBLE_EQ(centre, c.centre);
        const double x = geometry::reasonX(centre, c.reasonWidth, width);
        EXPECT_DOUBLE_EQ(x, c.reasonX);
        const QRectF bubble = geometry::bubbleRect(x, c.reasonWidth, 14);
        // The bubble pads the reason by 8 on each side and sits at y 27, 22 high, for the 14
        // passed in.
        EXPECT_EQ(bubble, QRectF(x - 8, 27, c.reasonWidth + 16, 22));
    }
    // A triangle with its tip at y 20 over the centre and a 20-wide base at y 30.
    EXPECT_EQ(geometry::pointer(130), QPolygonF({QPointF(130, 20), QPointF(140, 30), QPointF(120, 30)}));
    EXPECT_EQ(geometry::segmentRect(3, width), QRectF(156, 0, 52, 25));
    // Segment 1 starts at x 52, and its caption starts 11 to the right of that.
    EXPECT_EQ(geometry::captionOrigin(1, width, 30, 14, 11), QPointF(52 + 11, 11 + 5.5));
}

TEST(sleepRankingGaugeTest, DrawsTheRatedSegmentInFullAndTheOthersFaded)
{
    auto holder = std::make_unique<fw::Window>();
    holder->resize(300, 80);
    auto* gauge = new sleepRankingGauge(holder.get());
    // At 260 wide the segments match the geometry cases above, and before any setter the gauge
    // reports no rating.
    gauge->setBounds(20, 10, 260, 50);
    holder->runOpenEvents();
    EXPECT_EQ(gauge->ranking(), -1);
    EXPECT_EQ(gauge->reason(), QStringLiteral("No Sleep data"));

    struct Case {
        qint64 ranking;
        int fullSegment;
    };
    // Ranking 7 lies past the fifth segment, so like -1 it leaves every segment faded.
    for (const Case c : {Case{2, 2}, Case{-1, -1}, Case{7, -1}}) {
        SCOPED_TRACE(c.ranking);
        gauge->setRanking(c.ranking);
        gauge->setReason(QStringLiteral("Unusual 6.0 wakes per hour"));
        // The white backdrop makes a faded segment land at the midpoint between its colour and
        // 255, within a rounding tolerance of 2.
        QImage image(gauge->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        gauge->render(&image);
        for (int segment = 0; segment < 5; ++segment) {
            SCOPED_TRACE(segment);
            // Near the top of the segment, away from its caption.
            const QColor probe = image.pixelColor(int(segment * 52 + 6), 3);
            const QColor colour = sleepRankingGauge::segmentColor(segment);
            if (segment == c.fullSegment) {
                EXPECT_EQ(probe, colour);
            } else {
                // Half strength over white.
                EXPECT_NEAR(probe.red(), (colour.red() + 255) / 2, 2);
                EXPECT_NEAR(probe.blue(), (colour.blue() + 255) / 2, 2);
            }
        }
        // Without a rating the bubble is grey at the left edge.
        const QColor bubble = image.pixelColor(20, 28);
        if (c.ranking == -1)
            EXPECT_EQ(bubble, QColor(127, 127, 127));
    }
}
