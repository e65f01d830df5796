#pragma once
// The sleep rating gauge of the status popover: five coloured segments from "Great" to
// "Worst", the rated one at full strength, a pointer under it and a bubble with the
// reason. It paints no background. The rating rules are the class's shared functions, so
// sleepRankingGauge::rankSleep rates a sleep without a gauge.
#include "statusbar/sleepRankingRules.h"

#include "fw/ui/Canvas.h"

#include <QColor>
#include <QFont>
#include <QString>

class sleepRankingGauge : public fw::Canvas, public sleepRankingRules {
    Q_OBJECT

public:
    explicit sleepRankingGauge(QWidget* parent);

    // -1 no rating, 0 (best) to 4; not range-checked. Setting repaints, also the same value.
    qint64 ranking() const { return mranking; }
    void setRanking(qint64 value);
    QString reason() const { return mreason; }
    void setReason(const QString& value);

    // Back to no rating and the no-data reason, without a repaint.
    void Open() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

    // The segment colours, best first; they do not follow the appearance.
    static QColor segmentColor(int index);
    // The small system font: the application font as 11 points to 13.
    static QFont smallSystemFont();
    // Its size in drawing points, for fw::Graphics.
    static double smallSystemTextSize();

private:
    qint64 mranking = -1;
    QString mreason = kCaptionNoSleepData();
};
