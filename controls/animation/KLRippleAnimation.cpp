/*
 * Plays a two-stage effect on its own timer. runAnimation snapshots the background canvas and
 * shows the icon in a window of its own. A control animator then shrinks the icon's well from
 * twice iconSize to three quarters of it. That animator's completion closes the window and starts
 * the ripple stage, which attaches a KLRippleOverlay to the canvas and advances its time and ring
 * width on each Action. When the time exceeds distance, endRipple detaches everything and calls
 * complete. misAnimating blocks a second run and is cleared only there.
 */
#include "controls/animation/KLRippleAnimation.h"

#include "controls/animation/KLControlAnimator.h"
#include "controls/animation/KLRippleTransition.h"

#include "bridge/nsObject.h"
#include "bridge/nsSystem.h"
#include "fw/Scheduler.h"

#include <QFileInfo>
#include <QPixmap>
#include <cmath>
#include <limits>

namespace {

// Frame period in milliseconds, about 60 frames a second.
constexpr int kRippleFrameMilliseconds = 16;

// Eases progress p in 0..1 by timingMode, with any other mode linear. At p = 0.5, mode 1 gives
// 0.25, mode 2 gives 0.75 and mode 5 gives 1 − 0.5^2.5 ≈ 0.82.
double rippleWidthProgress(double p, int timingMode)
{
    switch (timingMode) {
    case 1:
        return p * p;
    case 2:
        return 1 - (1 - p) * (1 - p);
    case 3:
        return 1 - std::sqrt(1 - p * p);
    case 4:
        return std::sqrt(1 - (p - 1) * (p - 1));
    case 5:
        return 1 - std::sqrt(std::pow(1 - p, 5));
    default:
        return p;
    }
}

}

KLRippleAnimation::KLRippleAnimation()
{
    // The timer stays off until the ripple stage starts it.
    setRunMode(RunModes::Off);
    setPeriod(kRippleFrameMilliseconds);
}

KLRippleAnimation::~KLRippleAnimation()
{
    if (background)
        KLRippleOverlay::detach(*background);
    if (iconWindow_)
        iconWindow_->close();
}

void KLRippleAnimation::complete()
{
    if (completeHandler)
        completeHandler();
}

void KLRippleAnimation::runAnimation()
{
    if (misAnimating)
        return;
    if (!background)
        throw ns::NilObjectException("KLRippleAnimation.runAnimation has no background");

    // Without a snapshot the run ends here, with misAnimating still false.
    const QPixmap snapshot = background->grab();
    if (snapshot.isNull())
        return;
    QImage cache = snapshot.toImage();
    const int pointsWide = background->width();
    const int pointsHigh = background->height();
    // The ripple works on one pixel per point.
    if (cache.width() != pointsWide) {
        cache = cache.scaled(pointsWide, pointsHigh, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        cache.setDevicePixelRatio(1.0);
    }
    viewCache_ = cache;

    if (iconWindow_)
        iconWindow_->close();
    iconWindow_ = fw::Window::create<KLRippleAnimationIconWindow>();
    iconWindow_->resize(int(iconSize.width * 2), int(iconSize.height * 2));

    const QPoint canvasOrigin = background->mapToGlobal(QPoint(0, 0));
    // Centres the window on center in screen coordinates. A canvas at (100,200), center (50,40)
    // and a 64-wide window give left = 100 + 50 − 32 = 118.
    const double left = double(canvasOrigin.x()) + center.x - double(iconWindow_->width()) / 2;
    const double top = double(canvasOrigin.y()) + center.y - double(iconWindow_->height()) / 2;
    iconWindow_->move(int(left), int(top));

    iconWindow_->iconWell()->setImage(icon);
    configureIconPlacement(iconSize.width * 2, iconSize.height * 2);
    iconWindow_->show();

    // The animator commits when it leaves scope at the end of this method. Registered with no bits
    // at twice the size, the well's frame then changes to three quarters, so the shrink is
    // animated.
    KLControlAnimator animator(QStringLiteral("KLRippleAnimation.runAnimation"));
    animator.setTimingFunction(QStringLiteral("easeIn"));
    const std::weak_ptr<int> alive = alive_;
    // The weak reference lets a completion that arrives after this object is destroyed do nothing.
    animator.completionHandler = [this, alive] {
        if (!alive.expired())
            animationCallBack();
    };
    animator.setDuration(0.3);
    animator.register_(static_cast<fw::Control*>(iconWindow_->iconWell()), 0);
    configureIconPlacement(iconSize.width * 0.75, iconSize.height * 0.75);
    misAnimating = true;
}

// Centres a width × height rectangle in the window, truncating to integers.
void KLRippleAnimation::configureIconPlacement(double width, double height)
{
    if (!iconWindow_)
        return;
    const double x = (double(iconWindow_->width()) - width) / 2;
    const double y = (double(iconWindow_->height()) - height) / 2;
    iconWindow_->iconWell()->QWidget::setGeometry(int(x), int(y), int(width), int(height));
}

void KLRippleAnimation::animationCallBack()
{
    if (iconWindow_)
        iconWindow_->close();
    // The ripple starts slightly past its beginning.
    offset = 0.05;
    runRippleAnimation();
}

void KLRippleAnimation::runRippleAnimation()
{
    const QString shadingPath = ns::Bundle::mainBundle()->resourcePath() + QStringLiteral("/shaderTexture.png");
    // A missing or unreadable shading image ends here with misAnimating still true.
    if (!QFileInfo(shadingPath).isFile())
        return;
    const QImage shading(shadingPath);
    if (shading.isNull())
        return;
    if (viewCache_.isNull() || !background)
        return;

    KLRippleTransition filter;
    filter.source = viewCache_;
    // Source and target are the same snapshot, so the ring only distorts the picture.
    filter.target = viewCache_;
    filter.shadingImage = shading;
    // The filter's y axis points upwards.
    filter.inputCenter = QPointF(center.x, background->height() - center.y);
    KLRippleOverlay::attach(*background, filter);

    // For distance 1, duration 2 and offset 0.05, t climbs from 0.05 by 1 per 2,000,000 µs and
    // passes 1 after about 1.9 s. p = t × multiplier reaches 1 at the end.
    animationMultiplier = 1 / distance;
    animationStartTime = fw::Microseconds();
    animationDuration = duration * animationMultiplier * 1'000'000.0;
    setPeriod(kRippleFrameMilliseconds);
    setRunMode(RunModes::Multiple);
}

void KLRippleAnimation::Action()
{
    // A destroyed canvas stops the timer without calling complete.
    if (!background) {
        setRunMode(RunModes::Off);
        return;
    }
    // A ripple of no length (or a distance that leaves none) ends at its first frame.
    const double t = animationDuration > 0 ? (fw::Microseconds() - animationStartTime) / animationDuration + offset
                                           : std::numeric_limits<double>::infinity();
    if (t > distance) {
        endRipple();
        return;
    }
    // A frame is skipped when the overlay is missing.
    KLRippleOverlay* overlay = KLRippleOverlay::of(*background);
    if (!overlay)
        return;
    overlay->setTime(t);
    const double p = std::min(t * animationMultiplier, 1.0);
    // The ring width falls from 100 towards 0 as the eased progress reaches 1.
    overlay->setWidth(std::max(100 - 100 * rippleWidthProgress(p, timingMode), 0.0));
}

void KLRippleAnimation::endRipple()
{
    // The timer is stopped first and complete runs last, so a handler sees the effect finished and
    // may start it again.
    setRunMode(RunModes::Off);
    if (background)
        KLRippleOverlay::detach(*background);
    if (iconWindow_)
        iconWindow_->close();
    iconWindow_ = nullptr;
    offset = 0.0;
    misAnimating = false;
    viewCache_ = QImage();
    complete();
}
