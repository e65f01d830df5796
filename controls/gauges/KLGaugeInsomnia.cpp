/*
 * Draws a needle gauge over a scale coloured from green through yellow to red. The value setters
 * store the number, remake the captions, mark the labels stale and call update. The needle, its
 * band and the value label are worked out in updateValuePosition and then reused at each paint.
 * paintForeground redoes that work when the geometry snapshot in placedFor no longer matches, and
 * it measures the labels with the painter's device, because widths depend on it. The gradient
 * built in paintBackground also fills the value band, so it must be built before the first
 * foreground paint.
 */
#include "controls/gauges/KLGaugeInsomnia.h"

#include "controls/gauges/KLGaugeGeometry.h"
#include "controls/gauges/KLGaugeShadow.h"
#include "kit/KIVHelpers.h"

#include <QFontMetricsF>
#include <QPainter>

KLGaugeInsomnia::KLGaugeInsomnia(QWidget* parent) : KLGaugeBase(parent) {}

QString KLGaugeInsomnia::captionFor(double value) const
{
    QString text = KLGaugeGeometry::defaultCaption(value);
    // When formatValue is set, it is called with the value and the default caption before the
    // caption is returned.
    if (formatValue)
        formatValue(value, text);
    return text;
}

void KLGaugeInsomnia::setMaxValue(double value)
{
    mmaxValue = value;
    labelMaxValue.caption = captionFor(value);
    rangeChanged();
}

void KLGaugeInsomnia::setMinValue(double value)
{
    mminValue = value;
    labelMinValue.caption = captionFor(value);
    rangeChanged();
}

void KLGaugeInsomnia::rangeChanged()
{
    valueRange = mmaxValue - mminValue;
    // The midpoint of the range. For min 0 and max 10 the centre label reads "5".
    labelCenter.caption = captionFor(valueRange / 2 + mminValue);
    labelsNeedUpdating = true;
    update();
}

void KLGaugeInsomnia::setCurrentValue(double value)
{
    labelsNeedUpdating = true;
    mcurrentValue = value;
    updateValuePosition();
    // The label is placed before its new caption is measured. updateLabels places it again at the
    // next paint.
    labelValue.caption = captionFor(value);
    update();
}

void KLGaugeInsomnia::setTickMarkCount(int count)
{
    mtickMarkCount = count;
    // The tick marks live in the cached background, so they are redrawn at once. Per the base
    // class, nothing happens before Open.
    makeBackground();
    update();
}

void KLGaugeInsomnia::opened()
{
    // Set before the base class raises OpenHandler, so the host can change or clear the shadow
    // there.
    needleShadow = NeedleShadow{QPointF(0, 1), 5, QColor(0, 0, 0, 128)};
    KLGaugeBase::opened();
}

KLGaugeInsomnia::ValueGeometry KLGaugeInsomnia::currentGeometry() const
{
    // Everything the needle, band and value label depend on, besides the values themselves. A
    // change in any of them (for example the host moving cutoutTop, or a resize) makes
    // paintForeground recompute the positions.
    return {radius, centerX, cutoutTop, cutoutRadius, leftAngle, rightAngle, gaugeTop, double(width())};
}

void KLGaugeInsomnia::updateValuePosition()
{
    needleAngle = KLGaugeGeometry::needleAngle(mcurrentValue, mminValue, mmaxValue, leftAngle, angleRange());
    const KLGaugeGeometry::Arc arc{radius, centerX, cutoutRadius};
    needlePath = KLGaugeGeometry::needlePath(arc, gaugeTop, cutoutRadius, needleAngle);
    // The value label must be placed before applyHidingRule, because the rule compares against the
    // label's anchor.
    placeValueLabel(needleAngle);
    applyHidingRule();
    valueFiller = KLGaugeGeometry::valueFillerPath(arc, cutoutTop, gaugeTop, needleAngle);
    placedFor = currentGeometry();
}

void KLGaugeInsomnia::placeValueLabel(double angle)
{
    const KLGaugeGeometry::Arc arc{radius, centerX, cutoutRadius};
    const KLGaugeGeometry::LabelPlacement placement =
        KLGaugeGeometry::valueLabelPlacement(arc, width(), gaugeTop, angle, labelValue.halfWidth);
    labelValue.x = placement.x;
    labelValue.y = placement.y;
    labelValue.rotation = placement.rotation;
}

void KLGaugeInsomnia::applyHidingRule()
{
    // Each of the three scale labels is hidden while it clashes with the value label. The value
    // label itself is never hidden.
    for (onScreenLabel* label : {&labelMinValue, &labelCenter, &labelMaxValue})
        label->hidden = KLGaugeGeometry::labelGivesWay(label->anchor(), label->halfWidth, labelValue.anchor(),
                                                       labelValue.halfWidth);
}

void KLGaugeInsomnia::updateLabels(QPainter& g)
{
    const KLGaugeGeometry::Arc arc{radius, centerX, cutoutRadius};
    const double distance = KLGaugeGeometry::labelDistance(arc, gaugeTop);
    // Measured against the paint device, so the widths match what drawText will produce.
    const QFontMetricsF small(smallSystemFont(), g.device());
    const auto place = [&](onScreenLabel& label, double angle, double rotationDegrees) {
        label.halfWidth = small.horizontalAdvance(label.caption) / 2;
        const QPointF anchor = KLGaugeGeometry::pointFromCenter(centerX, radius, distance, angle);
        label.x = anchor.x();
        label.y = anchor.y();
        label.rotation = KIV::radian(rotationDegrees);
    };
    // The end labels lie along the tangents of a 50° arc, whatever the range.
    place(labelMinValue, leftAngle, -25);
    place(labelMaxValue, rightAngle, 25);
    place(labelCenter, -90, 0);
    labelValue.halfWidth = QFontMetricsF(systemFont(), g.device()).horizontalAdvance(labelValue.caption) / 2;
    // Placed again with the width just measured, so a new caption keeps inside the edges
    // at once rather than from the next value on.
    placeValueLabel(needleAngle);
    applyHidingRule();
}

void KLGaugeInsomnia::paintBackground(QPainter& g)
{
    const double w = width();
    // A horizontal gradient: green at x 14, yellow halfway along, red at w − 28.
    backgroundGradient = QLinearGradient(QPointF(14, 0), QPointF(w - 28, 0));
    const bool dark = isDarkAppearance();
    backgroundGradient.setColorAt(1.0, dark ? QColor(200, 46, 14) : QColor(235, 53, 16));
    backgroundGradient.setColorAt(0.5, dark ? QColor(231, 188, 41) : QColor(255, 206, 45));
    backgroundGradient.setColorAt(0.0, dark ? QColor(120, 156, 57) : QColor(144, 203, 42));

    // The tick marks take the scale's colour where they stand.
    const auto strokeTicks = [&](int intervals, double outer, double penWidth) {
        QPainterPath ticks;
        for (double angle : KLGaugeGeometry::tickAngles(leftAngle, angleRange(), intervals)) {
            ticks.moveTo(KLGaugeGeometry::pointFromCenter(centerX, radius, outer, angle));
            ticks.lineTo(KLGaugeGeometry::pointFromCenter(centerX, radius, cutoutRadius, angle));
        }
        g.strokePath(ticks, QPen(QBrush(backgroundGradient), penWidth, Qt::SolidLine, Qt::FlatCap));
    };
    // Minor marks: four per interval, 1 point wide, starting 2 points further in than the major
    // marks. A count of 0 draws neither set, because tickAngles returns nothing.
    strokeTicks(4 * mtickMarkCount, radius - (gaugeTop + 4), 1);
    strokeTicks(mtickMarkCount, radius - (gaugeTop + 2), 2);
}

void KLGaugeInsomnia::paintForeground(QPainter& g)
{
    // placedFor is empty until the first updateValuePosition, so nothing is recomputed before a
    // value has been set.
    if (placedFor && *placedFor != currentGeometry())
        updateValuePosition();
    if (labelsNeedUpdating) {
        updateLabels(g);
        labelsNeedUpdating = false;
    }

    g.fillPath(valueFiller, QBrush(backgroundGradient));

    // The shadow is skipped in flat style and when opened left it unset.
    if (needleShadow && !mflatStyle)
        KLGaugeShadow::drawShadow(g, needlePath, needleShadow->color, needleShadow->offset, needleShadow->blur,
                                  QRectF(0, 0, width(), height()));
    g.fillPath(needlePath, systemColor(QStringLiteral("textColor")));

    g.setFont(smallSystemFont());
    g.setPen(systemColor(QStringLiteral("secondaryLabelColor")));
    if (!labelMinValue.hidden)
        drawLabel(g, labelMinValue, true);
    if (!labelMaxValue.hidden)
        drawLabel(g, labelMaxValue, true);
    if (!labelCenter.hidden)
        drawLabel(g, labelCenter, false);
    g.setFont(systemFont());
    g.setPen(systemColor(QStringLiteral("textColor")));
    drawLabel(g, labelValue, true);
}

void KLGaugeInsomnia::drawLabel(QPainter& g, const onScreenLabel& label, bool rotated) const
{
    if (label.caption.isEmpty())
        return;
    // Unrotated text is centred on x, with y as its baseline.
    if (!rotated) {
        g.drawText(QPointF(label.x - label.halfWidth, label.y), label.caption);
        return;
    }
    g.save();
    g.translate(label.x, label.y);
    // The rotation is stored in radians, but QPainter::rotate takes degrees.
    g.rotate(label.rotation * 180 / M_PI);
    g.drawText(QPointF(-label.halfWidth, 0), label.caption);
    g.restore();
}
