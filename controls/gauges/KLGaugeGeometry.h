#pragma once
// The geometry of the arc gauges as plain functions of their size and values, so that it
// is tested without drawing. Points are in the gauge's own points, y growing downwards;
// angles are degrees, 0° pointing right and -90° straight up, growing clockwise on
// screen. The arc of a gauge W points wide is centred W points below the middle of its
// top edge, with radius W, so its top touches the top edge.
//
// Degenerate input never yields a non-finite coordinate: a zero value range puts the
// needle at an end, no intervals give no tick marks, and too few day values give no
// daily-average fill.
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <vector>

namespace KLGaugeGeometry {

struct ArcAngles {
    double left;
    double right;
};
// The ends of an arc of that extent, symmetric about straight up.
ArcAngles anglesForRange(double angleRange);

struct Arc {
    double radius;        // also the y of the centre
    double centerX;
    double cutoutRadius;  // from the centre up to the top of the cutout circle
};
Arc arcFor(double width, double cutoutTop);

QPointF pointFromCenter(double centerX, double centerY, double distance, double angle);

// The shape of a gauge's frame in its own coordinates, filled even-odd: a rectangle well
// beyond the control, the face (a rounded rectangle overshooting the top edge by 2 and
// each side by 1, so only its bottom corners lie inside) and the cutout circle of radius
// `radius` whose top is at (centerX, cutoutTop). What it fills is the outside of the face
// plus the cutout inside it.
QPainterPath cutoutPath(double width, double height, double centerX, double radius, double cutoutTop);

// The needle's angle for a value: its fraction of the range along the arc, held to the
// arc's ends. With a zero range a value above the minimum stands at the right end and
// any other (a NaN too) at the left.
double needleAngle(double value, double minValue, double maxValue, double leftAngle, double angleRange);

// The needle triangle: its tip at the band's outer edge and its base, 20 points wide, on
// the circle of hubDistance.
QPainterPath needlePath(const Arc& arc, double gaugeTop, double hubDistance, double angle);

// The band from the top of the arc (-90°) to the needle's angle, the short way, between
// the outer edge of the tick marks and the cutout. Empty when the needle stands straight up.
QPainterPath valueFillerPath(const Arc& arc, double cutoutTop, double gaugeTop, double angle);

// The radius of the label baselines.
double labelDistance(const Arc& arc, double gaugeTop);

struct LabelPlacement {
    double x;
    double y;
    double rotation;  // radians
};
// The value label beside the needle, on the label circle, kept 4 points inside both
// edges of a gauge of that width; it stays turned along the arc at the needle.
LabelPlacement valueLabelPlacement(const Arc& arc, double width, double gaugeTop, double angle, double halfWidth);

// Whether a label must give way to the value label: their anchors lie closer than their
// half widths and 8 points.
bool labelGivesWay(QPointF label, double halfWidth, QPointF valueLabel, double valueHalfWidth);

// The angles of intervals + 1 marks from leftAngle across angleRange; none without intervals.
std::vector<double> tickAngles(double leftAngle, double angleRange, int intervals);

// A value as the needle gauge shows it by default: one decimal, the first ".0" removed
// (12 for 12.0, 2.5, -3). A value that is not a number shows nothing.
QString defaultCaption(double value);
// The daily-average gauge's end labels: the fraction as a whole percentage ("10%").
QString percentCaption(double fraction);

// The chart height the daily-average gauge uses: a fraction above 0, else 0.1.
double usableChartHeight(double chartHeightPercent);
// Where a day value lies: the cutout's edge for 0, the outer edge for the chart height.
double dayValueDistance(double width, double cutoutTop, double value, double chartHeightPercent);
// One point per day value, the first on leftAngle and the last on rightAngle; none for
// fewer than two values. A value that is not finite counts as 0.
std::vector<QPointF> dayValuePoints(double width, double cutoutTop, double leftAngle, double angleRange,
                                    const std::vector<double>& values, double chartHeightPercent);
// The area between the cutout's edge and the line through the day values; empty for
// fewer than two values.
QPainterPath dailyAverageFill(double width, double cutoutTop, double leftAngle, double angleRange,
                              const std::vector<double>& values, double chartHeightPercent);
// The distances of the four scale arcs of the daily-average band, in drawing order: a
// quarter and three quarters of its depth from the outer edge, then the outer edge and
// the middle.
std::vector<double> bandArcDistances(double radius, double cutoutTop);
// An open arc of that distance about the gauge's centre from leftAngle to rightAngle.
QPainterPath bandArc(const Arc& arc, double distance, double leftAngle, double rightAngle);

}
