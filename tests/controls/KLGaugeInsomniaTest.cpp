/*
 * Checks the insomnia gauge inside the fixture's panel. It covers the captions for minimum,
 * maximum, middle and current value, and the owner's format callback. It also covers needle
 * geometry measured around the point (130, 260), hiding of labels the value label would touch, and
 * a pixel comparison between the shaded and flat styles. Each test sets the range before the
 * value, then calls drawn() to paint; the needle path and label positions are read afterwards, and
 * drawn() also returns the painted image.
 */
#include "KLGaugeFixture.h"

#include "controls/gauges/KLGaugeGeometry.h"
#include "kit/ui/KIVAppearance.h"

#include <cmath>

namespace {

using KLGaugeInsomniaTest = GaugeFixture;

// Distance of a panel point from (130, 260), the point these tests treat as the arc's centre;
// hypot gives the exact Euclidean distance used with the 1e-6 tolerances.
double distanceFromCentre(QPointF point)
{
    return std::hypot(point.x() - 130, point.y() - 260);
}

TEST_F(KLGaugeInsomniaTest, CaptionsComeFromTheDefaultTextOrTheOwnersFormat)
{
    KLGaugeInsomnia& gauge = *openPanel().insomnia;
    gauge.setMinValue(0);
    gauge.setMaxValue(10);
    gauge.setCurrentValue(2.5);
    EXPECT_EQ(QString(gauge.labelMinValue.caption), QStringLiteral("0"));
    EXPECT_EQ(QString(gauge.labelMaxValue.caption), QStringLiteral("10"));
    // The middle caption is the midpoint of the range: (0 + 10) / 2 = 5.
    EXPECT_EQ(QString(gauge.centerLabel().caption), QStringLiteral("5"));
    EXPECT_EQ(QString(gauge.valueLabel().caption), QStringLiteral("2.5"));

    QList<double> asked;
    // Records every value the owner's format is asked for, in order, and appends " s" to the
    // default text it receives.
    gauge.formatValue = [&](double value, QString& text) {
        asked << value;
        text = QStringLiteral("%1 s").arg(text);
    };
    gauge.setMaxValue(20);
    gauge.setCurrentValue(4);
    // A new maximum of 20 asks for the maximum and the new middle (20 + 0) / 2 = 10, then
    // setCurrentValue asks for 4; the minimum caption is not asked for again.
    EXPECT_EQ(asked, (QList<double>{20, 10, 4})) << "maximum, middle, value";
    EXPECT_EQ(QString(gauge.centerLabel().caption), QStringLiteral("10 s"));
    EXPECT_EQ(QString(gauge.valueLabel().caption), QStringLiteral("4 s"));
}

TEST_F(KLGaugeInsomniaTest, NeedleFollowsOnlyTheValueAndStaysOnTheArc)
{
    GaugePanel& p = openPanel();
    InsomniaProbe& gauge = *p.insomnia;
    gauge.setMinValue(0);
    gauge.setMaxValue(10);
    gauge.setTickMarkCount(6);
    // 25 lies above the maximum of 10, so the needle is expected at the arc's right end rather
    // than beyond it.
    gauge.setCurrentValue(25);
    drawn();
    // Element 0 of the needle path is taken as its tip; it must sit at radius 236 from the centre.
    const QPointF tip = gauge.needle().elementAt(0);
    EXPECT_NEAR(distanceFromCentre(tip), 236, 1e-6);
    EXPECT_NEAR(KIV::pointAngle(130, 260, tip.x(), tip.y()), 295, 1e-6) << "pinned to the right end";

    gauge.setMaxValue(40);
    drawn();
    // With the range widened to 40 the value 25 would now fall inside it, yet the tip must not
    // move; only the captions change.
    EXPECT_EQ(QPointF(gauge.needle().elementAt(0)), tip) << "a new range moves no needle";
    EXPECT_EQ(QString(gauge.labelMaxValue.caption), QStringLiteral("40"));
    EXPECT_EQ(QString(gauge.centerLabel().caption), QStringLiteral("20"));
}

TEST_F(KLGaugeInsomniaTest, ValuesSetBeforeTheFirstPaintFollowTheHostsCutout)
{
    // The record info panel moves the cutout to 40 in its Open; a value set before the
    // first background build still ends up on the band the scale is drawn for.
    GaugePanel& p = openPanel();
    InsomniaProbe& gauge = *p.insomnia;
    gauge.setMinValue(0);
    gauge.setMaxValue(10);
    gauge.setCurrentValue(5);
    drawn();
    // Elements 1 and 2 are the needle's two base points; their midpoint must lie at radius 220,
    // the band the scale is drawn for.
    const QPointF base1 = gauge.needle().elementAt(1);
    const QPointF base2 = gauge.needle().elementAt(2);
    EXPECT_NEAR(distanceFromCentre((base1 + base2) / 2), 220, 1e-6);
    // 17 equals the centre's y of 260 less the baseline distance of 243.
    EXPECT_NEAR(gauge.centerLabel().y, 17, 1e-6) << "label baselines at distance 243";
}

TEST_F(KLGaugeInsomniaTest, ValueLabelHidesTheLabelsItWouldTouch)
{
    GaugePanel& p = openPanel();
    InsomniaProbe& gauge = *p.insomnia;
    gauge.setMinValue(0);
    gauge.setMaxValue(10);
    // A value equal to the maximum puts the value label on top of the maximum caption, so only
    // that caption hides.
    gauge.setCurrentValue(10);
    drawn();
    EXPECT_TRUE(gauge.labelMaxValue.hidden);
    EXPECT_FALSE(gauge.centerLabel().hidden);
    EXPECT_FALSE(gauge.labelMinValue.hidden);
    // The value label's right edge, its x plus half its width, must not pass 258.
    EXPECT_LE(gauge.valueLabel().x + gauge.valueLabel().halfWidth, 258) << "kept inside the right edge";

    // At 5 the value label moves onto the middle caption, which hides instead, and the maximum
    // caption comes back.
    gauge.setCurrentValue(5);
    drawn();
    EXPECT_FALSE(gauge.labelMaxValue.hidden) << "back once the value has moved away";
    EXPECT_TRUE(gauge.centerLabel().hidden);
}

TEST_F(KLGaugeInsomniaTest, FlatStyleTakesOnlyTheNeedlesShadowAway)
{
    GaugePanel& p = openPanel();
    InsomniaProbe& gauge = *p.insomnia;
    gauge.setMinValue(0);
    gauge.setMaxValue(7200);
    gauge.setTickMarkCount(6);
    gauge.setCurrentValue(2700);
    gauge.formatValue = [](double value, QString& text) { text = QStringLiteral("%1m").arg(value / 60); };
    // The range and value are set again after the format is installed so that every caption passes
    // through it; 2700 / 60 gives "45m" and 7200 / 60 gives "120m".
    gauge.setMinValue(0);
    gauge.setMaxValue(7200);
    gauge.setCurrentValue(2700);
    const QImage shaded = drawn();
    saveGaugeShot(shaded, QStringLiteral("KLGauge_light"));

    // The flat style is set on KLGaugeBase itself rather than on this gauge.
    KLGaugeBase::setUseFlatStyle(true);
    clock.advance(5);
    const QImage flat = drawn();
    saveGaugeShot(flat, QStringLiteral("KLGauge_flat"));
    // The shadow lies around the needle; far from it nothing changes.
    const QPoint origin = gauge.mapTo(&p, QPoint(0, 0));
    // The needle's bounding rect, grown by 6 on every side and moved into panel coordinates by the
    // gauge's origin, is the only area allowed to differ between the two images.
    const QRect needleArea = gauge.needle().boundingRect().toAlignedRect().adjusted(-6, -6, 6, 6).translated(origin);
    int changedNearNeedle = 0;
    int changedElsewhere = 0;
    for (int y = 0; y < shaded.height(); ++y)
        for (int x = 0; x < shaded.width(); ++x)
            if (shaded.pixel(x, y) != flat.pixel(x, y))
                ++(needleArea.contains(x, y) ? changedNearNeedle : changedElsewhere);
    // More than 10 changed pixels near the needle shows that the shadow really went away.
    EXPECT_GT(changedNearNeedle, 10);
    EXPECT_EQ(changedElsewhere, 0);

    // Switching the class-wide flat style back off keeps it from carrying into later tests; the
    // dark shot is then taken with the shaded style.
    KLGaugeBase::setUseFlatStyle(false);
    clock.advance(5);
    KIV::toggleTheme(p);
    saveGaugeShot(drawn(), QStringLiteral("KLGauge_dark"));
}

}
