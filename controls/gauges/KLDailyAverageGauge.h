#pragma once
// The overview panel's arc gauge: for each day of the period on screen, the share of its
// screen-off time spent in dark wakes, as a line across the band from green at the inner
// edge through yellow to red at the outer edge, which a value of chartHeightPercent
// reaches. The scale (four arcs, one radial line per day) and both end labels ("10%" for
// 0.1) are drawn into the cached background; the fill at every paint.
#include "controls/gauges/KLGaugeBase.h"
#include "tracking/aggregatedDataObject.h"

#include <QList>
#include <QRadialGradient>
#include <vector>

class KLDailyAverageGauge : public KLGaugeBase {
public:
    explicit KLDailyAverageGauge(QWidget* parent);

    // The day values, oldest first, each a fraction of the day's screen-off time.
    std::vector<double> averages;
    // The value that reaches the outer edge (0.1 = 10 %).
    double chartHeightPercent = 0.1;

    // Takes over averages and chartHeightPercent after the host has written them: the
    // labels, the day lines and the background follow.
    virtual void updatedData();

    // What the overview panel shows of a period: its daily values and a chart height of
    // twice the period's average share (0.1 without one), then updatedData.
    void showPeriod(const aggregatedDataObject& period);
    // A day's value: dark-wake seconds over screen-off seconds when both are above 0, else 0.
    static std::vector<double> dailyValues(const QList<aggregatedDataObject::Pair>& dailyAverages);
    static double chartHeightFor(double wakeupTimeAveragePercent);

protected:
    void paintBackground(QPainter& g) override;
    void paintForeground(QPainter& g) override;

private:
    void drawEndLabel(QPainter& g, const onScreenLabel& label) const;

    QRadialGradient backgroundGradient;
};
