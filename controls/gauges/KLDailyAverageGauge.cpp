/*
 * Turns a period's daily averages into gauge values and draws them. showPeriod fills averages and
 * chartHeightPercent; updatedData cleans up the height, sets both captions, counts the day lines
 * and drops the cached background. The base class calls paintBackground while it rebuilds that
 * cache: it builds the colour gradient, strokes the scale arcs and the day lines, and places the
 * end labels. paintForeground, run on every frame, fills the data shape with the same gradient and
 * draws the labels. So the foreground relies on the gradient and label positions left by the last
 * background build.
 */
#include "controls/gauges/KLDailyAverageGauge.h"

#include "controls/gauges/KLGaugeGeometry.h"
#include "kit/KIVHelpers.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

KLDailyAverageGauge::KLDailyAverageGauge(QWidget* parent) : KLGaugeBase(parent) {}

void KLDailyAverageGauge::updatedData()
{
    // A chart height of 0 (or none that makes sense) would put every value at infinity.
    chartHeightPercent = KLGaugeGeometry::usableChartHeight(chartHeightPercent);
    // Both end labels carry the same percentage caption, for example "10%" for 0.1.
    labelMinValue.caption = KLGaugeGeometry::percentCaption(chartHeightPercent);
    labelMaxValue.caption = labelMinValue.caption;
    // An empty image makes the base class's Paint rebuild the background, with the new day lines
    // and labels.
    backgroundImage = QImage();
    // Seven days give 6; an empty period gives −1, which is passed on to tickAngles as it stands.
    mtickMarkCount = int(averages.size()) - 1;
    update();
}

void KLDailyAverageGauge::showPeriod(const aggregatedDataObject& period)
{
    averages = dailyValues(period.dailyAverages);
    // An average share of 0.04 gives a height of 0.08; zero, negative, infinite or NaN shares give
    // 0.1.
    chartHeightPercent = chartHeightFor(period.wakeupTimeAveragePercent);
    updatedData();
}

std::vector<double> KLDailyAverageGauge::dailyValues(const QList<aggregatedDataObject::Pair>& dailyAverages)
{
    std::vector<double> values;
    values.reserve(std::size_t(dailyAverages.size()));
    for (const aggregatedDataObject::Pair& day : dailyAverages) {
        const double screenOff = day.first.toDouble();
        const double darkWakes = day.second.toDouble();
        // 3600 s screen-off with 180 s of dark wakes gives 0.05. A day where either figure is
        // zero, negative, non-finite or not a number still gets an entry, with value 0, so the
        // days stay in line with the day lines.
        const bool counts = screenOff > 0 && darkWakes > 0 && std::isfinite(screenOff) && std::isfinite(darkWakes);
        values.push_back(counts ? darkWakes / screenOff : 0.0);
    }
    return values;
}

double KLDailyAverageGauge::chartHeightFor(double wakeupTimeAveragePercent)
{
    return wakeupTimeAveragePercent > 0 && std::isfinite(wakeupTimeAveragePercent) ? 2 * wakeupTimeAveragePercent
                                                                                   : 0.1;
}

void KLDailyAverageGauge::paintBackground(QPainter& g)
{
    const bool dark = isDarkAppearance();
    // The centre sits radius points below the top, at the gauge's horizontal centre.
    const QPointF center(centerX, radius);
    // Position 0 lies on the cutout's edge, 1 on the outer edge.
    backgroundGradient = QRadialGradient(center, radius, center, cutoutRadius);
    backgroundGradient.setColorAt(1.0, dark ? QColor(200, 46, 14) : QColor(235, 53, 16));
    backgroundGradient.setColorAt(0.5, dark ? QColor(231, 188, 41) : QColor(255, 206, 45));
    backgroundGradient.setColorAt(0.0, dark ? QColor(120, 156, 57) : QColor(144, 203, 42));

    const KLGaugeGeometry::Arc arc{radius, centerX, cutoutRadius};
    const std::vector<double> distances = KLGaugeGeometry::bandArcDistances(radius, cutoutTop);
    const QColor tertiary = systemColor(QStringLiteral("tertiaryLabelColor"));
    const QColor secondary = systemColor(QStringLiteral("secondaryLabelColor"));
    // The two innermost band arcs are drawn fainter (tertiary) and the rest in the secondary label
    // colour.
    for (std::size_t i = 0; i < distances.size(); ++i)
        g.strokePath(KLGaugeGeometry::bandArc(arc, distances[i], leftAngle, rightAngle),
                     QPen(i < 2 ? tertiary : secondary, 0.5, Qt::SolidLine, Qt::FlatCap));

    QPainterPath dayLines;
    for (double angle : KLGaugeGeometry::tickAngles(leftAngle, angleRange(), mtickMarkCount)) {
        // Each day line runs radially from the outer edge in to the cutout's edge.
        dayLines.moveTo(KLGaugeGeometry::pointFromCenter(centerX, radius, radius, angle));
        dayLines.lineTo(KLGaugeGeometry::pointFromCenter(centerX, radius, cutoutRadius, angle));
    }
    g.strokePath(dayLines, QPen(secondary, 0.5, Qt::SolidLine, Qt::FlatCap));

    // The end labels lie along the tangents of a 50° arc, whatever the range.
    const QFontMetricsF metrics(smallSystemFont(), g.device());
    const auto place = [&](onScreenLabel& label, double angle, double rotationDegrees) {
        // Each label is anchored 3 points outside the outer edge at its end angle. Its half width
        // is kept so drawEndLabel can centre the text on that anchor.
        pointFromCenter(centerX, radius, radius + 3, angle, label.x, label.y);
        label.halfWidth = metrics.horizontalAdvance(label.caption) / 2;
        label.rotation = KIV::radian(rotationDegrees);
    };
    place(labelMinValue, leftAngle, -25);
    place(labelMaxValue, rightAngle, 25);
}

void KLDailyAverageGauge::paintForeground(QPainter& g)
{
    // The fill path is built from the averages mapped into the angle range and scaled by
    // chartHeightPercent; an empty path skips the fill.
    const QPainterPath fill = KLGaugeGeometry::dailyAverageFill(width(), cutoutTop, leftAngle, angleRange(),
                                                                averages, chartHeightPercent);
    if (!fill.isEmpty()) {
        g.save();
        g.setClipPath(glossPath);
        // Screen on dark and multiply on light let the gradient tint the background below instead
        // of covering it. The gloss clip keeps the fill inside the rounded face.
        g.setCompositionMode(isDarkAppearance() ? QPainter::CompositionMode_Screen
                                                : QPainter::CompositionMode_Multiply);
        g.fillPath(fill, QBrush(backgroundGradient));
        g.restore();
    }
    g.setFont(smallSystemFont());
    g.setPen(systemColor(QStringLiteral("secondaryLabelColor")));
    drawEndLabel(g, labelMinValue);
    drawEndLabel(g, labelMaxValue);
}

void KLDailyAverageGauge::drawEndLabel(QPainter& g, const onScreenLabel& label) const
{
    if (label.caption.isEmpty())
        return;
    g.save();
    g.translate(label.x, label.y);
    // The rotation is stored in radians and turned back into degrees for QPainter. The text is
    // centred on the anchor, with its baseline through the anchor.
    g.rotate(label.rotation * 180 / M_PI);
    g.drawText(QPointF(-label.halfWidth, 0), label.caption);
    g.restore();
}
