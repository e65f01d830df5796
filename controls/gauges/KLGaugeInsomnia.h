#pragma once
// The needle gauge of the record info panel: a green-yellow-red scale with minor and
// major tick marks, a band from the top of the arc to the needle, a triangular needle
// with a soft shadow (none in the flat style) and four labels: the minimum, the middle
// and the maximum value, and the current value beside the needle, which hides any of the
// other three it would touch. It shows any value between minValue and maxValue; the owner
// turns numbers into captions through formatValue.
//
// An owner sets minValue and maxValue, then tickMarkCount, then currentValue. Setting the
// range alone changes the captions but leaves the needle where it was.
#include "controls/gauges/KLGaugeBase.h"

#include <QLinearGradient>
#include <QPainterPath>
#include <functional>

class KLGaugeInsomnia : public KLGaugeBase {
public:
    explicit KLGaugeInsomnia(QWidget* parent);

    double currentValue() const { return mcurrentValue; }
    void setCurrentValue(double value);
    double maxValue() const { return mmaxValue; }
    void setMaxValue(double value);
    double minValue() const { return mminValue; }
    void setMinValue(double value);
    // Major intervals of the scale, each cut in four by the minor marks; setting it
    // rebuilds the background. None (0) draws no tick marks.
    int tickMarkCount() const { return mtickMarkCount; }
    void setTickMarkCount(int count);

    // Inset from the top of the circle that places the scale and the labels.
    double gaugeTop = 17;
    // The band between the top of the arc and the needle.
    QPainterPath valueFiller;

    // Raised for each caption the gauge sets, with its value and the default text; the
    // text the handler leaves becomes the caption.
    std::function<void(double value, QString& text)> formatValue;

    const onScreenLabel& centerLabel() const { return labelCenter; }
    const onScreenLabel& valueLabel() const { return labelValue; }
    const QPainterPath& needle() const { return needlePath; }

protected:
    void opened() override;
    void paintBackground(QPainter& g) override;
    void paintForeground(QPainter& g) override;

private:
    // The range and the middle caption follow a new end of the scale.
    void rangeChanged();
    struct NeedleShadow {
        QPointF offset;
        double blur = 0;
        QColor color;
    };
    // What the needle, the band and the value label were placed for; a paint that finds
    // the gauge's geometry changed since (a background built for another cutout or size)
    // places them again.
    struct ValueGeometry {
        double radius = 0;
        double centerX = 0;
        double cutoutTop = 0;
        double cutoutRadius = 0;
        double leftAngle = 0;
        double rightAngle = 0;
        double gaugeTop = 0;
        double width = 0;
        friend bool operator==(const ValueGeometry&, const ValueGeometry&) = default;
    };

    QString captionFor(double value) const;
    ValueGeometry currentGeometry() const;
    void updateValuePosition();
    void placeValueLabel(double angle);
    void applyHidingRule();
    void updateLabels(QPainter& g);
    void drawLabel(QPainter& g, const onScreenLabel& label, bool rotated) const;

    double mcurrentValue = 0;
    QLinearGradient backgroundGradient;
    onScreenLabel labelCenter;
    onScreenLabel labelValue;
    QPainterPath needlePath;
    std::optional<NeedleShadow> needleShadow;
    double valueRange = 0;
    bool labelsNeedUpdating = false;
    double mmaxValue = 0;
    double mminValue = 0;
    double needleAngle = -115;
    std::optional<ValueGeometry> placedFor;
};
