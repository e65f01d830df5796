/*
 * Turns a gauge's width, cutout position, angles and values into points, paths, label placements
 * and captions, with no painter or widget involved. Every point is measured from the arc's centre
 * (width / 2, width) with pointFromCenter, and every arc goes through arcAbout, which converts
 * this file's clockwise angles into Qt's. needleAngle feeds needlePath, valueFillerPath and
 * valueLabelPlacement, while dayValuePoints feeds dailyAverageFill. Nothing here keeps state, so
 * the functions can be called in any order.
 */
#include "controls/gauges/KLGaugeGeometry.h"

#include "fw/Format.h"
#include "fw/Text.h"
#include "kit/KIVHelpers.h"

#include <QRectF>
#include <algorithm>
#include <cmath>

namespace KLGaugeGeometry {

namespace {

// π/180. Each angle is multiplied by it before cos and sin.
constexpr double kGaugeDegreesToRadians = 0.017453292519943295;

// Qt counts arc angles anticlockwise on screen, ours run clockwise: an arc of ours from
// `from` to `to` is Qt's from -from over -(to - from). Joins the current point to the
// arc's start with a line, as a path's arc does.
void arcAbout(QPainterPath& path, double centerX, double centerY, double distance, double from, double to)
{
    // The bounding square of the circle of that distance. Qt places its arcs inside such a box.
    const QRectF box(centerX - distance, centerY - distance, 2 * distance, 2 * distance);
    // For example, from -90 to -65 becomes a start of 90 and a sweep of -25 in Qt, which is the
    // same clockwise quarter-step on screen.
    path.arcTo(box, -from, -(to - from));
}

double finiteOrZero(double value)
{
    // Used by dayValueDistance, so a NaN or infinite day value lands on the cutout's edge.
    return std::isfinite(value) ? value : 0.0;
}

}

ArcAngles anglesForRange(double angleRange)
{
    // With a range of 50 this gives -115 and -65, the same as the defaults of leftAngle and
    // rightAngle.
    const double left = -90 - angleRange / 2;
    return {left, left + angleRange};
}

Arc arcFor(double width, double cutoutTop)
{
    // For width 200 and cutoutTop 180 this gives radius 200, centre x 100 and cutout radius 20.
    return {width, width / 2, width - cutoutTop};
}

QPointF pointFromCenter(double centerX, double centerY, double distance, double angle)
{
    return {centerX + distance * std::cos(angle * kGaugeDegreesToRadians),
            centerY + distance * std::sin(angle * kGaugeDegreesToRadians)};
}

QPainterPath cutoutPath(double width, double height, double centerX, double radius, double cutoutTop)
{
    QPainterPath path;
    // With even-odd filling, the area inside both the big rectangle and the face stays unfilled,
    // and the ellipse inside the face is filled again.
    path.setFillRule(Qt::OddEvenFill);
    path.addRect(QRectF(-30, -30, width + 60, height + 60));
    path.addRoundedRect(QRectF(-1, -2, width + 2, height + 2), 8, 8);
    // Its top edge sits at cutoutTop and its diameter is twice `radius`.
    path.addEllipse(QRectF(centerX - radius, cutoutTop, 2 * radius, 2 * radius));
    return path;
}

double needleAngle(double value, double minValue, double maxValue, double leftAngle, double angleRange)
{
    const double rightAngle = leftAngle + angleRange;
    const double valueRange = maxValue - minValue;
    // A zero or non-finite span would make the division below produce NaN or infinity. In that
    // case the value is put straight at one end.
    if (valueRange == 0 || !std::isfinite(valueRange))
        return value > minValue ? rightAngle : leftAngle;
    // For example, value 5 in 0..10 with left -115 and range 50 gives 50 × 0.5 − 115 = −90, which
    // is straight up.
    const double angle = angleRange * ((value - minValue) / valueRange) + leftAngle;
    // A NaN value fails every comparison, so it is tested on its own and sent to the left end.
    if (std::isnan(angle) || angle < leftAngle)
        return leftAngle;
    return std::min(angle, rightAngle);
}

QPainterPath needlePath(const Arc& arc, double gaugeTop, double hubDistance, double angle)
{
    const QPointF tip = pointFromCenter(arc.centerX, arc.radius, arc.radius - (gaugeTop + 4), angle);
    const QPointF hub = pointFromCenter(arc.centerX, arc.radius, hubDistance, angle);
    QPainterPath path;
    path.moveTo(tip);
    // The two base corners lie 10 points on either side of the hub, at right angles to the needle,
    // which gives the 20-point base.
    path.lineTo(pointFromCenter(hub.x(), hub.y(), 10, angle + 90));
    path.lineTo(pointFromCenter(hub.x(), hub.y(), 10, angle - 90));
    path.closeSubpath();
    return path;
}

QPainterPath valueFillerPath(const Arc& arc, double cutoutTop, double gaugeTop, double angle)
{
    QPainterPath path;
    // Only exactly -90 is treated as empty. Any other angle draws a band, however thin.
    if (angle == -90)
        return path;
    const double outer = arc.radius - (gaugeTop + 4);
    // Equals the cutout radius, because radius − cutoutTop is the distance from the centre to the
    // top of the cutout circle.
    const double inner = arc.radius - cutoutTop;
    path.moveTo(pointFromCenter(arc.centerX, arc.radius, outer, -90));
    // The outer edge runs from the top to the needle. The line back at 215 and the reverse arc at
    // 216 close the band along the cutout's edge.
    arcAbout(path, arc.centerX, arc.radius, outer, -90, angle);
    path.lineTo(pointFromCenter(arc.centerX, arc.radius, inner, angle));
    arcAbout(path, arc.centerX, arc.radius, inner, angle, -90);
    path.closeSubpath();
    return path;
}

double labelDistance(const Arc& arc, double gaugeTop)
{
    // 3 points further out than the line at gaugeTop.
    return arc.radius - (gaugeTop - 3);
}

LabelPlacement valueLabelPlacement(const Arc& arc, double width, double gaugeTop, double angle, double halfWidth)
{
    const double distance = labelDistance(arc, gaugeTop);
    QPointF at = pointFromCenter(arc.centerX, arc.radius, distance, angle);
    const double rightmost = (width - 4) - halfWidth;
    // When the label would cross the right edge, it slides back along the same circle to the angle
    // KIV::pointAngle gives for the clamped x at the current y. The check at 235 does the same for
    // the left edge.
    if (at.x() > rightmost)
        at = pointFromCenter(arc.centerX, arc.radius, distance,
                             KIV::pointAngle(arc.centerX, arc.radius, rightmost, at.y()));
    const double leftmost = halfWidth + 4;
    if (leftmost > at.x())
        at = pointFromCenter(arc.centerX, arc.radius, distance,
                             KIV::pointAngle(arc.centerX, arc.radius, leftmost, at.y()));
    // The rotation comes from the needle's own angle, not from the moved position, so the text
    // stays aligned with the needle. The final min keeps x at most half a label width from the
    // right edge.
    return {std::min(at.x(), width - halfWidth), at.y(), KIV::radian(angle + 90)};
}

bool labelGivesWay(QPointF label, double halfWidth, QPointF valueLabel, double valueHalfWidth)
{
    // For half widths 10 and 15, the labels clash when their anchors are closer than 33 points.
    return KIV::pointDistance(label.x(), label.y(), valueLabel.x(), valueLabel.y()) <
           halfWidth + valueHalfWidth + 8;
}

std::vector<double> tickAngles(double leftAngle, double angleRange, int intervals)
{
    std::vector<double> angles;
    if (intervals <= 0)
        return angles;
    angles.reserve(std::size_t(intervals) + 1);
    // For 4 intervals over 50° starting at -115, this gives -115, -102.5, -90, -77.5 and -65.
    const double step = angleRange / intervals;
    for (int i = 0; i <= intervals; ++i)
        angles.push_back(leftAngle + i * step);
    return angles;
}

QString defaultCaption(double value)
{
    if (!std::isfinite(value))
        return {};
    return fw::Replace(fw::Format(value, QStringLiteral("-0.0")), QStringLiteral(".0"), QString());
}

QString percentCaption(double fraction)
{
    // A fraction that is zero, negative or not a number counts as 0.1, which shows "10%". A
    // fraction of 0.256 rounds to "26%".
    const double percent = std::round(100 * usableChartHeight(fraction));
    return fw::Replace(fw::Format(percent, QStringLiteral("0.0")), QStringLiteral(".0"), QString()) +
           QLatin1Char('%');
}

double usableChartHeight(double chartHeightPercent)
{
    return std::isfinite(chartHeightPercent) && chartHeightPercent > 0 ? chartHeightPercent : 0.1;
}

double dayValueDistance(double width, double cutoutTop, double value, double chartHeightPercent)
{
    // For width 200, cutoutTop 180 and chart height 0.5, value 0 gives 20 (the cutout's edge),
    // 0.25 gives 110, and 0.5 gives 200 (the outer edge).
    return width - (cutoutTop - (finiteOrZero(value) / usableChartHeight(chartHeightPercent)) * cutoutTop);
}

std::vector<QPointF> dayValuePoints(double width, double cutoutTop, double leftAngle, double angleRange,
                                    const std::vector<double>& values, double chartHeightPercent)
{
    std::vector<QPointF> points;
    if (values.size() < 2)
        return points;
    points.reserve(values.size());
    // Divides by size − 1, so 3 values over 50° from -115 sit at -115, -90 and -65. The check
    // above means the divisor is never zero.
    const double step = angleRange / double(values.size() - 1);
    for (std::size_t i = 0; i < values.size(); ++i) {
        const double distance = dayValueDistance(width, cutoutTop, values[i], chartHeightPercent);
        points.push_back(pointFromCenter(width / 2, width, distance, leftAngle + double(i) * step));
    }
    return points;
}

QPainterPath dailyAverageFill(double width, double cutoutTop, double leftAngle, double angleRange,
                              const std::vector<double>& values, double chartHeightPercent)
{
    QPainterPath path;
    const std::vector<QPointF> points =
        dayValuePoints(width, cutoutTop, leftAngle, angleRange, values, chartHeightPercent);
    if (points.empty())
        return path;
    path.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
        path.lineTo(points[i]);
    const double rightAngle = leftAngle + angleRange;
    const double inner = width - cutoutTop;
    // Drops from the last day point to the cutout's edge, then arcs back to the left end. Closing
    // the subpath then runs up to the first point.
    path.lineTo(pointFromCenter(width / 2, width, inner, rightAngle));
    arcAbout(path, width / 2, width, inner, rightAngle, leftAngle);
    path.closeSubpath();
    return path;
}

std::vector<double> bandArcDistances(double radius, double cutoutTop)
{
    // For radius 200 and cutoutTop 180 this gives 155, 65, 200 and 110.
    return {radius - 0.25 * cutoutTop, radius - 0.75 * cutoutTop, radius, radius - 0.5 * cutoutTop};
}

QPainterPath bandArc(const Arc& arc, double distance, double leftAngle, double rightAngle)
{
    QPainterPath path;
    // The path starts on the arc itself, so arcAbout's joining line has zero length and the path
    // stays an open arc.
    path.moveTo(pointFromCenter(arc.centerX, arc.radius, distance, leftAngle));
    arcAbout(path, arc.centerX, arc.radius, distance, leftAngle, rightAngle);
    return path;
}

}
