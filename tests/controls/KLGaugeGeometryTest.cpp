/*
 * Tests the gauges' pure geometry with no widgets: the angles for a range, the arc of a gauge,
 * polar points, the cutout, needle and filler paths, value-label placement, tick angles, captions,
 * and the daily average band. It also checks the 16-byte caption limit and the blurred, offset
 * shadow drawn into an image. Distances are measured from the arc's centre, which for a 260-wide
 * gauge is (130, 260).
 */
#include "controls/gauges/KLGaugeGeometry.h"
#include "controls/gauges/KLGaugeShadow.h"
#include "controls/gauges/onScreenLabel.h"
#include "kit/KIVHelpers.h"

#include <QPainter>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

using namespace KLGaugeGeometry;

constexpr double kGaugeNaN = std::numeric_limits<double>::quiet_NaN();

// True when every element of the path has finite coordinates; used where NaN or zero inputs could
// reach the path.
bool pathIsFinite(const QPainterPath& path)
{
    for (int i = 0; i < path.elementCount(); ++i)
        if (!std::isfinite(path.elementAt(i).x) || !std::isfinite(path.elementAt(i).y))
            return false;
    return true;
}

double distanceFrom(QPointF center, QPointF point)
{
    return std::hypot(point.x() - center.x(), point.y() - center.y());
}

TEST(KLGaugeGeometry, AngleRangesArcsAndPolarPoints)
{
    struct Case {
        double range, left, right;
    };
    // The range is centred on straight up: 50 gives −90 ∓ 25, that is −115 and −65.
    for (const Case& c : {Case{50, -115, -65}, Case{0, -90, -90}, Case{180, -180, 0}, Case{90, -135, -45}}) {
        SCOPED_TRACE(c.range);
        EXPECT_DOUBLE_EQ(anglesForRange(c.range).left, c.left);
        EXPECT_DOUBLE_EQ(anglesForRange(c.range).right, c.right);
    }

    // A gauge 150 × 100 as opened: the cutout's circle has its top at (75, 80) and meets
    // the bottom edge near both corners.
    const Arc arc = arcFor(150, 80);
    EXPECT_DOUBLE_EQ(arc.radius, 150);
    EXPECT_DOUBLE_EQ(arc.centerX, 75);
    EXPECT_DOUBLE_EQ(arc.cutoutRadius, 70);
    const QPointF circleCenter(75, 80 + 150);
    EXPECT_NEAR(distanceFrom(circleCenter, {0.17, 100}), 150, 0.01);
    EXPECT_NEAR(distanceFrom(circleCenter, {149.83, 100}), 150, 0.01);

    struct Polar {
        double angle;
        QPointF expected;
    };
    // Angles are degrees with y pointing down, so −90 is straight up: 20 above (10, 10) is (10,
    // −10).
    for (const Polar& p : {Polar{-90, {10, -10}}, Polar{0, {30, 10}}, Polar{90, {10, 30}}}) {
        SCOPED_TRACE(p.angle);
        const QPointF at = pointFromCenter(10, 10, 20, p.angle);
        EXPECT_NEAR(at.x(), p.expected.x(), 1e-9);
        EXPECT_NEAR(at.y(), p.expected.y(), 1e-9);
    }
}

TEST(KLGaugeGeometry, CutoutPathFillsTheFrameAndTheCutoutButNotTheFace)
{
    const QPainterPath path = cutoutPath(150, 100, 75, 150, 80);
    struct Case {
        QPointF point;
        bool filled;
        const char* what;
    };
    // Inside means filled: the face stays open, while the cutout, everything beside the control
    // and the bottom corners are filled.
    for (const Case& c : {Case{{75, 50}, false, "the face"}, Case{{75, 95}, true, "the cutout inside the face"},
                          Case{{-10, 50}, true, "beside the control"}, Case{{75, -1}, false, "the top overshoot"},
                          Case{{1, 99}, true, "a bottom corner"}, Case{{75, 105}, false, "the circle below the face"}}) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(path.contains(c.point), c.filled);
    }
}

TEST(KLGaugeGeometry, NeedleAngleFollowsTheValueAndStaysOnTheArc)
{
    struct Case {
        double value, minValue, maxValue, angle;
        const char* what;
    };
    // The angle is −115 + 50 × (value − min) / (max − min), clamped to the arc: 2.5 of 0..10 is
    // −115 + 12.5 = −102.5. With a zero range, only a value above lands on the right end, NaN
    // lands on the left, and a reversed range still maps 5 of 10..0 to −90.
    const Case cases[] = {
        {2.5, 0, 10, -102.5, "a quarter"},
        {5, 0, 10, -90, "the middle"},
        {-1, 0, 10, -115, "below the minimum"},
        {11, 0, 10, -65, "above the maximum"},
        {4, 3, 3, -65, "zero range, above"},
        {2, 3, 3, -115, "zero range, below"},
        {3, 3, 3, -115, "zero range, on it"},
        {0, 0, 0, -115, "nothing set yet"},
        {kGaugeNaN, 0, 10, -115, "not a number"},
        {5, 10, 0, -90, "a reversed range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(needleAngle(c.value, c.minValue, c.maxValue, -115, 50), c.angle);
    }
}

TEST(KLGaugeGeometry, NeedleAndFillerOfTheRecordInfoPanel)
{
    // 260 × 64, gauge top 20, cutout top 40: tip at 236, base 20 wide at 220.
    const Arc arc = arcFor(260, 40);
    const QPointF center(130, 260);
    // Element 0 is the tip and elements 1 and 2 are the ends of the base.
    const QPainterPath needle = needlePath(arc, 20, arc.cutoutRadius, -65);
    ASSERT_GE(needle.elementCount(), 3);
    EXPECT_NEAR(distanceFrom(center, needle.elementAt(0)), 236, 1e-9);
    const QPointF side1 = needle.elementAt(1);
    const QPointF side2 = needle.elementAt(2);
    EXPECT_NEAR(distanceFrom(side1, side2), 20, 1e-9);
    EXPECT_NEAR(distanceFrom(center, (side1 + side2) / 2), 220, 1e-9);

    EXPECT_TRUE(valueFillerPath(arc, 40, 20, -90).isEmpty()) << "the middle value fills nothing";
    for (double angle : {-115.0, -65.0}) {
        SCOPED_TRACE(angle);
        const QPainterPath filler = valueFillerPath(arc, 40, 20, angle);
        EXPECT_TRUE(pathIsFinite(filler));
        // The band lies between 220 and 236 on the needle's side of straight up.
        const QPointF inside = pointFromCenter(130, 260, 228, (angle - 90) / 2);
        const QPointF otherSide = pointFromCenter(130, 260, 228, -90 - (angle + 90) / 2);
        EXPECT_TRUE(filler.contains(inside));
        EXPECT_FALSE(filler.contains(otherSide));
    }
}

TEST(KLGaugeGeometry, ValueLabelKeepsInsideTheEdgesAndOthersGiveWay)
{
    const Arc arc = arcFor(260, 40);
    struct Case {
        double angle, halfWidth;
        const char* what;
    };
    for (const Case& c : {Case{-65, 30, "a long caption at the right end"}, Case{-115, 30, "at the left end"},
                          Case{-90, 10, "a short one in the middle"}}) {
        SCOPED_TRACE(c.what);
        const LabelPlacement at = valueLabelPlacement(arc, 260, 20, c.angle, c.halfWidth);
        // The label circle's radius is 243 for this arc.
        EXPECT_NEAR(distanceFrom({130, 260}, {at.x, at.y}), 243, 1e-6) << "stays on the label circle";
        // Moved along the circle, it ends about 4 points inside an edge (3 here).
        EXPECT_LE(at.x + c.halfWidth, 258);
        EXPECT_GE(at.x - c.halfWidth, 2);
        EXPECT_DOUBLE_EQ(at.rotation, KIV::radian(c.angle + 90)) << "turned with the needle, moved or not";
    }
    const LabelPlacement pulled = valueLabelPlacement(arc, 260, 20, -65, 30);
    // At −65 on radius 243, x = 130 + 243 × cos 65° ≈ 232.7; plus the 30-point half width that
    // passes 258, so the label is moved back along the circle.
    EXPECT_NEAR(pulled.x, 226, 1.5) << "pulled back from 232.7, where the needle points";

    // Labels give way while their distance is below the sum of their radii: 27.9 < 10 + 10 is
    // false… so the sum here is compared against 28, and 28 itself no longer gives way.
    EXPECT_TRUE(labelGivesWay({0, 0}, 10, {27.9, 0}, 10));
    EXPECT_FALSE(labelGivesWay({0, 0}, 10, {28, 0}, 10)) << "back as soon as the distance is the sum";
}

TEST(KLGaugeGeometry, TickAnglesCaptionsAndChartHeights)
{
    // n intervals give n + 1 angles from the left end to the right end; zero or negative gives
    // none.
    const std::vector<double> major = tickAngles(-115, 50, 6);
    ASSERT_EQ(major.size(), 7u);
    EXPECT_DOUBLE_EQ(major.front(), -115);
    EXPECT_DOUBLE_EQ(major.back(), -65);
    EXPECT_EQ(tickAngles(-115, 50, 24).size(), 25u);
    EXPECT_TRUE(tickAngles(-115, 50, 0).empty()) << "no intervals, no marks";
    EXPECT_TRUE(tickAngles(-115, 50, -1).empty());

    struct Caption {
        double value;
        const char* text;
    };
    // Whole values have no decimals, 2.5 keeps one, 10.04 shows as "10", and NaN gives an empty
    // caption.
    for (const Caption& c : {Caption{12.0, "12"}, Caption{2.5, "2.5"}, Caption{-3.0, "-3"}, Caption{0, "0"},
                             Caption{100, "100"}, Caption{10.04, "10"}, Caption{kGaugeNaN, ""}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(defaultCaption(c.value), QString::fromLatin1(c.text));
    }
    // The value times 100, rounded, with a percent sign; zero, negative and NaN fall back to
    // "10%", and values above 1 are not capped.
    for (const Caption& c : {Caption{0.1, "10%"}, Caption{0.237, "24%"}, Caption{0, "10%"}, Caption{-0.2, "10%"},
                             Caption{kGaugeNaN, "10%"}, Caption{1.5, "150%"}}) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(percentCaption(c.value), QString::fromLatin1(c.text));
    }
}

TEST(KLGaugeGeometry, DailyAverageBandOfTheOverviewPanel)
{
    // 260 × 64 with the cutout's top at 40: the band runs from 220 to 260.
    struct Distance {
        double value, chartHeight, distance;
    };
    // The distance is 220 + 40 × value / chart height: 0.05 of 0.1 gives 240, and 0.2 overshoots
    // to 300 unclamped; a zero chart height acts like 0.1, and NaN stays at 220.
    for (const Distance& d : {Distance{0.05, 0.1, 240}, Distance{0, 0.1, 220}, Distance{0.1, 0.1, 260},
                              Distance{0.2, 0.1, 300}, Distance{0.05, 0, 240}, Distance{kGaugeNaN, 0.1, 220}}) {
        SCOPED_TRACE(d.value);
        EXPECT_DOUBLE_EQ(dayValueDistance(260, 40, d.value, d.chartHeight), d.distance);
    }
    const std::vector<double> arcs = bandArcDistances(260, 40);
    EXPECT_EQ(arcs, (std::vector<double>{250, 230, 260, 240}));

    const std::vector<double> days(14, 0.05);
    const std::vector<QPointF> points = dayValuePoints(260, 40, -115, 50, days, 0.1);
    ASSERT_EQ(points.size(), 14u);
    // pointAngle reports 0–360, so −115 reads as 245 and −65 as 295, and 14 days take 13 equal
    // steps of 50 / 13.
    EXPECT_NEAR(KIV::pointAngle(130, 260, points.front().x(), points.front().y()), 245, 1e-9);
    EXPECT_NEAR(KIV::pointAngle(130, 260, points.back().x(), points.back().y()), 295, 1e-9);
    EXPECT_NEAR(KIV::pointAngle(130, 260, points[1].x(), points[1].y()) - 245, 50.0 / 13, 1e-9);
    for (const QPointF& p : points)
        EXPECT_NEAR(distanceFrom({130, 260}, p), 240, 1e-9);

    const QPainterPath fill = dailyAverageFill(260, 40, -115, 50, days, 0.1);
    EXPECT_TRUE(pathIsFinite(fill));
    // With every day at 240, the fill covers 230 straight up and not 250.
    EXPECT_TRUE(fill.contains(pointFromCenter(130, 260, 230, -90)));
    EXPECT_FALSE(fill.contains(pointFromCenter(130, 260, 250, -90)));

    // Empty or single averages and an unusable chart height draw nothing or stay finite.
    EXPECT_TRUE(dailyAverageFill(260, 40, -115, 50, {}, 0.1).isEmpty());
    EXPECT_TRUE(dailyAverageFill(260, 40, -115, 50, {0.05}, 0.1).isEmpty());
    // NaN days with a zero chart height still give a finite path.
    EXPECT_TRUE(pathIsFinite(dailyAverageFill(260, 40, -115, 50, {0.05, kGaugeNaN, 0.02}, 0)));
}

TEST(KLGaugeGeometry, CaptionsKeepSixteenBytesWithoutSplittingACharacter)
{
    struct Case {
        QString text, kept;
    };
    // The cap is 16 UTF-8 bytes: nine two-byte letters (18 bytes) keep eight; 14 letters plus a
    // four-byte sequence (18) lose the whole sequence, and 12 plus it (16) keep it.
    const Case cases[] = {
        {QStringLiteral("10%"), QStringLiteral("10%")},
        {QStringLiteral("abcdefghijklmnopqrst"), QStringLiteral("abcdefghijklmnop")},
        {QString::fromUtf8("ééééééééé"), QString::fromUtf8("éééééééé")},
        {QString::fromUtf8("abcdefghijklmn\xF0\x9F\x98\x80"), QStringLiteral("abcdefghijklmn")},
        {QString::fromUtf8("abcdefghijkl\xF0\x9F\x98\x80"), QString::fromUtf8("abcdefghijkl\xF0\x9F\x98\x80")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        onScreenLabel label;
        label.caption = c.text;
        EXPECT_EQ(QString(label.caption), c.kept);
        EXPECT_LE(QString(label.caption).toUtf8().size(), onScreenCaption::kBytes);
    }
}

TEST(KLGaugeGeometry, ShadowSpreadsAndMovesWhatTheShapeCovers)
{
    QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        QPainterPath square;
        square.addRect(10, 10, 10, 10);
        // A 10-point square at (10, 10), offset 5 down and blurred by 4.
        KLGaugeShadow::drawShadow(p, square, Qt::black, QPointF(0, 5), 4, QRectF(0, 0, 40, 40));
    }
    // The moved square spans y 15 to 25, so (15, 20) is nearly opaque and (15, 26), just past its
    // edge, is partly covered by the blur.
    EXPECT_GT(qAlpha(image.pixel(15, 20)), 200) << "the square's middle, moved down by 5";
    EXPECT_GT(qAlpha(image.pixel(15, 26)), 0) << "blurred beyond the moved square's edge";
    EXPECT_LT(qAlpha(image.pixel(15, 26)), 200);
    EXPECT_EQ(qAlpha(image.pixel(15, 8)), 0) << "nothing above where the shadow fell";
}

}
