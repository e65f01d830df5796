/*
 * Tests the shared gauge base through the fixture's two-gauge panel: the arc set up at Open and
 * finished at the first background build, when the cached background is rebuilt, the flat style
 * kept in user defaults and delivered through the notification centre, and drawing checked at
 * sampled pixels. Background builds are counted by the probe, and each count rises only when a
 * paint actually builds.
 */
#include "KLGaugeFixture.h"

#include "kit/ui/KIVAppearance.h"

#include <QColor>

namespace {

using KLGaugeBaseTest = GaugeFixture;

TEST_F(KLGaugeBaseTest, OpenLaysOutTheArcAndTheHostsCutoutCountsFromTheFirstBuild)
{
    GaugePanel& p = openPanel();
    DailyAverageProbe& daily = *p.daily;
    EXPECT_DOUBLE_EQ(daily.leftAngle, -115);
    EXPECT_DOUBLE_EQ(daily.rightAngle, -65);
    EXPECT_DOUBLE_EQ(daily.radius, 260);
    EXPECT_DOUBLE_EQ(daily.centerX, 130);
    // The default cut, 20 above the 64-point bottom, would be 44; the host's handler sets 64 − 24
    // = 40.
    EXPECT_DOUBLE_EQ(daily.cutoutTop, 40) << "the host moved it from 44 in its Open";
    // The cutout radius is the radius minus the cutout top: 260 − 44 = 216 at Open, and 260 − 40 =
    // 220 once the first build recomputes it.
    EXPECT_DOUBLE_EQ(daily.cutoutRadius, 216) << "still the one of Open";
    EXPECT_EQ(daily.builds, 0);
    drawn();
    EXPECT_EQ(daily.builds, 1);
    EXPECT_DOUBLE_EQ(daily.cutoutRadius, 220);
    EXPECT_EQ(daily.backgroundImage.devicePixelRatio(), daily.devicePixelRatioF());

    // A gauge that its host leaves alone draws a 50° arc cut 20 points above its bottom.
    auto* plain = new DailyAverageProbe(p.insomnia->parentWidget());
    plain->setBounds(0, 0, 150, 100);
    plain->Open();
    EXPECT_DOUBLE_EQ(plain->leftAngle, -115);
    EXPECT_DOUBLE_EQ(plain->cutoutTop, 80);
    EXPECT_DOUBLE_EQ(plain->cutoutRadius, 70);
}

TEST_F(KLGaugeBaseTest, BackgroundIsRebuiltOnlyForAppearanceBackingStyleOrWhenAsked)
{
    GaugePanel& p = openPanel();
    DailyAverageProbe& daily = *p.daily;
    drawn();
    drawn();
    EXPECT_EQ(daily.builds, 1) << "later paints copy the cached background";
    daily.setControlLabel(QStringLiteral("Another caption"));
    drawn();
    EXPECT_EQ(daily.builds, 1) << "a caption only repaints";

    KIV::toggleTheme(p);
    drawn();
    EXPECT_EQ(daily.builds, 2) << "the other appearance";
    // Calling the backing-change hook directly stands in for a screen move and must force a build.
    daily.viewDidChangeBackingProperties(&daily);
    drawn();
    EXPECT_EQ(daily.builds, 3) << "another backing scale";
    daily.makeBackground();
    daily.makeBackground();
    EXPECT_EQ(daily.builds, 5) << "each request builds";

    // The style reaches every open gauge, and no closed one.
    const int insomniaBuilds = p.insomnia->builds;
    // Closed before the style changes, so its unchanged count shows that closed gauges are
    // skipped.
    p.insomnia->Close();
    KLGaugeBase::setUseFlatStyle(true);
    EXPECT_TRUE(KLGaugeBase::useFlatStyle());
    EXPECT_TRUE(ns::UserDefaults::standardUserDefaults()->boolForKey(QStringLiteral("KLGaugeBase.mFlatStyle")));
    drawn();
    EXPECT_EQ(daily.builds, 5) << "the message comes later, from the centre's timer";
    // Advancing the manual clock by 5 lets the delivery timer fire.
    clock.advance(5);
    drawn();
    EXPECT_EQ(daily.builds, 6);
    EXPECT_EQ(p.insomnia->builds, insomniaBuilds);
}

TEST_F(KLGaugeBaseTest, FlatStyleIsReadFromTheDefaultsAtOpen)
{
    // Written before the panel opens, so the setting must come from the defaults at Open.
    ns::UserDefaults::standardUserDefaults()->setBool(true, KLGaugeBase::kFlatStyleKey);
    openPanel();
    EXPECT_TRUE(KLGaugeBase::useFlatStyle());
}

TEST_F(KLGaugeBaseTest, CutoutShowsThePanelAndTheFaceIsClippedToItsRoundedRectangle)
{
    GaugePanel& p = openPanel();
    QPalette palette = p.palette();
    palette.setColor(QPalette::Window, QColor(200, 0, 200));
    p.setPalette(palette);
    const QImage image = drawn();
    const QPoint origin = p.daily->mapTo(&p, QPoint(0, 0));
    const QColor panelColor(200, 0, 200);
    // The cutout's circle (radius 260, top at (130, 40)) passes y ≈ 49.6 at x = 60.
    EXPECT_EQ(image.pixelColor(origin + QPoint(60, 58)), panelColor) << "inside the cutout";
    EXPECT_NE(image.pixelColor(origin + QPoint(20, 58)), panelColor) << "beside it, the face";
    EXPECT_EQ(image.pixelColor(origin + QPoint(0, 0)), panelColor) << "a rounded top corner";
    EXPECT_NE(image.pixelColor(origin + QPoint(20, 12)), panelColor) << "the face";
    // The caption's ink lies in the cutout, centred at the bottom.
    int ink = 0;
    // Counts non-panel pixels in the caption area inside the cutout; more than 20 shows the
    // caption was drawn there.
    for (int x = 90; x < 170; ++x)
        for (int y = 50; y < 64; ++y)
            ink += image.pixelColor(origin + QPoint(x, y)) != panelColor;
    EXPECT_GT(ink, 20);
}

TEST_F(KLGaugeBaseTest, IncreaseContrastOutlinesTheFaceInsteadOfGlossAndShadow)
{
    GaugePanel& p = openPanel();
    const QPoint origin = p.daily->mapTo(&p, QPoint(0, 0));
    const QColor face = p.daily->palette().color(QPalette::Base);
    const QColor glossed = drawn().pixelColor(origin + QPoint(130, 3));
    EXPECT_NE(glossed, face) << "gloss and inner shadow over the face";

    setIncreaseContrast(true);
    // Rebuilt explicitly so the next grab uses the new contrast setting.
    p.daily->makeBackground();
    const QImage contrasted = drawn();
    EXPECT_EQ(contrasted.pixelColor(origin + QPoint(130, 3)), face) << "neither gloss nor shadow";
    // The outline follows the cutout's edge, which passes y ≈ 49.6 at x = 60.
    EXPECT_LT(contrasted.pixelColor(origin + QPoint(60, 49)).lightness(), face.lightness() - 20);
}

}
