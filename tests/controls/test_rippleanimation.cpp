/*
 * Runs KLRippleAnimation over a canvas painted with a grid. An icon window appears over the ripple
 * centre, shrinks and closes. Then a KLRippleOverlay on the canvas renders a KLRippleTransition
 * ring whose time rises and whose width thins until the animation ends and cleans up. The
 * fixture's clock drives every step, and the main bundle root supplies the resources the effect
 * needs. With an empty bundle the effect never reaches its overlay, and a last test checks that
 * the transition bends pixels only on the ring.
 */
#include "controls/animation/KLRippleAnimation.h"
#include "controls/animation/KLRippleTransition.h"

#include "AnimationFixture.h"
#include "bridge/nsObject.h"
#include "bridge/nsSystem.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/Window.h"

#include <QDir>
#include <QPainter>
#include <QPointer>
#include <QTemporaryDir>

namespace {

// A calendar-like grid to ripple over.
class GridCanvas : public fw::Canvas {
public:
    using fw::Canvas::Canvas;
    // Grid lines every 20 pixels give the ring something to bend, so a frame with the ring differs
    // from the plain canvas.
    void Paint(fw::Graphics&, const fw::PaintAreas&) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(250, 250, 245));
        painter.setPen(QColor(120, 130, 150));
        for (int x = 0; x < width(); x += 20)
            painter.drawLine(x, 0, x, height());
        for (int y = 0; y < height(); y += 20)
            painter.drawLine(0, y, width(), y);
    }
};

class RippleTest : public AnimationFixture {
protected:
    RippleTest()
    {
        // The bundle root points at the staged resources; one test swaps in an empty directory to
        // show what happens without the shading image.
        ns::Bundle::setMainBundleRoot(QStringLiteral(NOCTURO_STAGE_DIR));
        window = fw::Window::create<fw::Window>();
        window->resize(320, 240);
        window->move(100, 80);
        canvas = new GridCanvas(window);
        canvas->setBounds(20, 10, 280, 200);
        window->show();

        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        QPainter painter(&icon);
        painter.setBrush(QColor(220, 60, 40));
        painter.drawEllipse(2, 2, 28, 28);
        painter.end();

        ripple.background = canvas;
        ripple.icon = icon;
        ripple.iconSize = Foundation::NSMakeSize(32, 32);
        // The centre is in canvas coordinates with y measured from the top; the overlay's filter
        // receives it with y flipped.
        ripple.center = Foundation::NSMakePoint(140, 90);
        ripple.duration = 1.0;
        ripple.distance = 0.15;
        ripple.timingMode = 2;
        ripple.completeHandler = [this] { ++completes; };
    }
    ~RippleTest() override
    {
        // Advancing 3 s lets any running ripple finish before the window goes, and clearing the
        // bundle root leaves no root set for other tests.
        clock.advance(3000);
        delete window;
        ns::Bundle::setMainBundleRoot(QString());
    }

    QPointer<fw::Window> window;
    GridCanvas* canvas = nullptr;
    KLRippleAnimation ripple;
    int completes = 0;
};

}

TEST_F(RippleTest, TheIconShrinksOverTheCanvasThenTheRippleRunsToItsEnd)
{
    ripple.runAnimation();
    ASSERT_TRUE(ripple.isAnimating());
    QPointer<KLRippleAnimationIconWindow> iconWindow = ripple.iconWindow();
    ASSERT_TRUE(iconWindow);
    EXPECT_TRUE(iconWindow->isVisible());
    const QPoint canvasOrigin = canvas->mapToGlobal(QPoint(0, 0));
    // The icon window starts at twice the icon size, centred on the ripple centre: 140 - 32 = 108
    // and 90 - 32 = 58 from the canvas origin, 64 by 64.
    EXPECT_EQ(iconWindow->geometry(), QRect(canvasOrigin + QPoint(140 - 32, 90 - 32), QSize(64, 64)));
    EXPECT_EQ(iconWindow->iconWell()->geometry(), QRect(0, 0, 64, 64));  // put back for the shrink
    // The canvas is snapshotted at its own size for the overlay to draw from.
    EXPECT_EQ(ripple.viewCache().size(), canvas->size());

    ripple.runAnimation();  // ignored while it plays
    EXPECT_EQ(ripple.iconWindow(), iconWindow);

    // After about 310 ms the shrink is over: the icon window is closed and deleted, and the
    // overlay holds the centre flipped, 200 - 90 = 110 on the 200-high canvas.
    clock.advance(1 + 310);
    deleteClosedWindows();
    EXPECT_TRUE(iconWindow.isNull());
    KLRippleOverlay* overlay = KLRippleOverlay::of(*canvas);
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->filter().inputCenter, QPointF(140, 200 - 90));
    EXPECT_EQ(ripple.offset, 0.05);

    double lastWidth = 101;
    double lastTime = 0;
    QImage midway;
    // In every 16 ms frame the ring's time must rise and its width shrink without going negative;
    // sixty frames bound the wait.
    for (int frame = 0; frame < 60 && ripple.isAnimating(); ++frame) {
        clock.advance(16);
        if (!ripple.isAnimating())
            break;
        const KLRippleTransition& filter = KLRippleOverlay::of(*canvas)->filter();
        EXPECT_GT(filter.inputTime, lastTime);
        EXPECT_LE(filter.inputWidth, lastWidth);
        EXPECT_GE(filter.inputWidth, 0.0);
        lastTime = filter.inputTime;
        lastWidth = filter.inputWidth;
        // The first frame at ring time 0.1 or later is kept for the image comparison.
        if (midway.isNull() && filter.inputTime >= 0.1)
            midway = window->grab().toImage();
    }
    // When the ripple finishes, the completion has run once, the offset is back to 0, the overlay
    // and snapshot are dropped and the timer is off.
    EXPECT_FALSE(ripple.isAnimating());
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(ripple.offset, 0.0);
    EXPECT_EQ(KLRippleOverlay::of(*canvas), nullptr);
    EXPECT_TRUE(ripple.viewCache().isNull());
    EXPECT_EQ(ripple.RunMode(), fw::Timer::RunModes::Off);
    EXPECT_LT(lastWidth, 5);

    // The ring bends the grid's lines: the frame half way differs from the plain canvas
    // on the ring and matches it far away.
    ASSERT_FALSE(midway.isNull());
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    midway.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/KLRippleAnimation-midway.png"));
    const QImage plain = window->grab().toImage();
    EXPECT_NE(midway, plain);
    // Canvas point (5, 195) lies far from the ring at that time, so it must match the plain frame.
    const QPoint far = canvas->mapTo(window, QPoint(5, 195));
    EXPECT_EQ(midway.pixel(far), plain.pixel(far));
}

TEST_F(RippleTest, WithoutTheShadingImageTheEffectStaysBusy)
{
    QTemporaryDir emptyBundle;
    ns::Bundle::setMainBundleRoot(emptyBundle.path());
    ripple.runAnimation();
    QPointer<KLRippleAnimationIconWindow> iconWindow = ripple.iconWindow();
    // Without the shading image, the icon window hides but the animation stays busy with no
    // overlay and no completion, so a second run is refused.
    clock.advance(400);
    EXPECT_FALSE(iconWindow->isVisible());
    EXPECT_TRUE(ripple.isAnimating());
    EXPECT_EQ(KLRippleOverlay::of(*canvas), nullptr);
    EXPECT_EQ(completes, 0);
    ripple.runAnimation();
    EXPECT_EQ(ripple.iconWindow(), iconWindow);
    EXPECT_FALSE(iconWindow->isVisible());
}

TEST_F(RippleTest, NoBackgroundIsAnErrorAndAFormTimerSwitchesItselfOff)
{
    KLRippleAnimation bare;
    // With no background, runAnimation throws. The animation is also a timer, and in Multiple mode
    // its tick at 1000 ms switches it off.
    EXPECT_THROW(bare.runAnimation(), ns::NilObjectException);
    bare.setPeriod(1000);
    bare.setRunMode(fw::Timer::RunModes::Multiple);
    clock.advance(1000);
    EXPECT_EQ(bare.RunMode(), fw::Timer::RunModes::Off);
}

TEST(KLRippleTransition, OnlyTheRingIsBent)
{
    QImage source(200, 100, QImage::Format_ARGB32);
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x)
            source.setPixel(x, y, qRgb((x * 7) % 256, (y * 5) % 256, 128));
    KLRippleTransition filter;
    filter.source = source;
    filter.target = source;
    filter.inputCenter = QPointF(100, 50);
    // The ring radius is time times the image diagonal: 30 / hypot(200, 100) ≈ 0.134, and 0.134 ×
    // 223.6 = 30.
    filter.inputTime = 30 / std::hypot(200.0, 100.0);
    filter.inputWidth = 20;
    EXPECT_NEAR(filter.radius(), 30, 1e-9);
    const QImage frame = filter.render();
    EXPECT_EQ(frame.pixel(100, 50), source.pixel(100, 50));  // inside the ring
    EXPECT_EQ(frame.pixel(5, 5), source.pixel(5, 5));        // beyond it
    // Along the centre row, 21 to 39 pixels right of the centre, more than five pixels must differ
    // from the source.
    int bent = 0;
    for (int x = 100 + 21; x < 100 + 40; ++x)
        bent += frame.pixel(x, 50) != source.pixel(x, 50);
    EXPECT_GT(bent, 5);
}
