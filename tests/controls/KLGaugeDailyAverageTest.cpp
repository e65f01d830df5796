/*
 * Tests the daily average gauge on the fixture's panel. updatedData turns averages and chart
 * height into captions and tick marks and clears the background for rebuilding. showPeriod
 * converts period statistics into day values and a chart height. The fill is checked at one pixel
 * in each appearance.
 */
#include "KLGaugeFixture.h"

#include "kit/ui/KIVAppearance.h"

#include <limits>

namespace {

using KLGaugeDailyAverageTest = GaugeFixture;

TEST_F(KLGaugeDailyAverageTest, UpdatedDataSetsLabelsAndDayLines)
{
    DailyAverageProbe& gauge = *openPanel().daily;
    struct Case {
        double chartHeight;
        const char* caption;
        double kept;
    };
    // A zero or negative chart height falls back to 0.1 and shows "10%"; 0.237 is kept and rounds
    // to "24%".
    for (const Case& c : {Case{0, "10%", 0.1}, Case{0.237, "24%", 0.237}, Case{-1, "10%", 0.1}}) {
        SCOPED_TRACE(c.chartHeight);
        gauge.averages.assign(14, 0.02);
        gauge.chartHeightPercent = c.chartHeight;
        gauge.updatedData();
        EXPECT_DOUBLE_EQ(gauge.chartHeightPercent, c.kept);
        EXPECT_EQ(QString(gauge.labelMinValue.caption), QString::fromLatin1(c.caption));
        EXPECT_EQ(QString(gauge.labelMaxValue.caption), QString::fromLatin1(c.caption));
        // Fourteen days give thirteen gaps, one tick per gap.
        EXPECT_EQ(gauge.mtickMarkCount, 13);
        EXPECT_TRUE(gauge.backgroundImage.isNull()) << "rebuilt at the next paint";
    }
    drawn();
    // Label positions are only known after the paint that lays them out.
    EXPECT_NEAR(gauge.labelMinValue.x, 18.85, 0.01);
    EXPECT_NEAR(gauge.labelMinValue.y, 21.64, 0.01);
    EXPECT_NEAR(gauge.labelMaxValue.x, 241.15, 0.01);
}

TEST_F(KLGaugeDailyAverageTest, PeriodStatisticsBecomeDayValues)
{
    aggregatedDataObject period;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Each day is the second number over the first: 360 / 3600 = 0.1; a zero, null or NaN first
    // number, or a zero second, gives 0.
    period.dailyAverages = {{3600.0, 360.0}, {0.0, 120.0}, {3600.0, 0.0}, {QVariant(), 50.0}, {nan, 10.0}};
    period.wakeupTimeAveragePercent = 0.08;
    DailyAverageProbe& gauge = *openPanel().daily;
    gauge.showPeriod(period);
    EXPECT_EQ(gauge.averages, (std::vector<double>{0.1, 0, 0, 0, 0})) << "a day without screen-off time counts 0";
    // An average of 0.08 gives a chart height of 0.16; at 0 it falls back to 0.1, as updatedData
    // does.
    EXPECT_DOUBLE_EQ(gauge.chartHeightPercent, 0.16);
    EXPECT_EQ(QString(gauge.labelMinValue.caption), QStringLiteral("16%"));

    period.wakeupTimeAveragePercent = 0;
    gauge.showPeriod(period);
    EXPECT_DOUBLE_EQ(gauge.chartHeightPercent, 0.1);
}

TEST_F(KLGaugeDailyAverageTest, FillBlendsByAppearanceAndEmptyDataDrawsNone)
{
    GaugePanel& p = openPanel();
    DailyAverageProbe& gauge = *p.daily;
    const QPoint probe = gauge.mapTo(&p, QPoint(130, 35));  // distance 225 straight up, in the band

    const QColor before = drawn().pixelColor(probe);
    EXPECT_GT(before.blue(), 150) << "no data, no fill";
    // Filled and then emptied, so the empty case comes after data has been set once.
    gauge.averages = {0.02, 0.03};
    gauge.averages.clear();
    gauge.updatedData();
    EXPECT_EQ(drawn().pixelColor(probe), before) << "empty averages draw nothing";

    gauge.averages = {0.04, 0.06, 0.09, 0.1, 0.12, 0.05, 0.08, 0.09, 0.0, 0.03, 0.07, 0.1, 0.08, 0.06};
    gauge.chartHeightPercent = 0.1;
    gauge.updatedData();
    const QImage light = drawn();
    saveGaugeShot(light, QStringLiteral("KLGauge_daily_light"));
    const QColor multiplied = light.pixelColor(probe);
    // In the light appearance the fill is multiplied into the face, so blue drops below 60.
    EXPECT_GT(multiplied.green(), multiplied.blue() + 80) << "the green end of the scale";
    EXPECT_LT(multiplied.blue(), 60) << "multiplied into the light face";

    KIV::toggleTheme(p);
    const QColor screened = drawn().pixelColor(probe);
    saveGaugeShot(drawn(), QStringLiteral("KLGauge_daily_dark"));
    EXPECT_GT(screened.green(), screened.red());
    // In the dark appearance the fill is screened, which raises every channel, so blue rises above
    // the light result.
    EXPECT_GT(screened.blue(), multiplied.blue() + 30) << "screened over the dark face, which lifts blue too";
}

}
