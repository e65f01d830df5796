/*
 * Fades out the window that holds this control, then closes it. cancelClose turns down the first
 * close request and calls animate, which runs a kFadeSeconds opacity fade. The fade's completion
 * callback, animatinoComplete, sets animated and closes the window again. Because animated is then
 * true, shouldAnimate answers false on that second close, so the close goes through. QPointer
 * guards both callbacks, so a window or control destroyed during the fade is left alone.
 */
#include "controls/animation/NSWindowCloseAnimation.h"

#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"

#include "bridge/AppKitFunctions.h"
#include "fw/ui/Window.h"
#include "kit/ui/KIVAppearance.h"

#include <QPointer>

NSWindowCloseAnimation::NSWindowCloseAnimation(QWidget* parent) : QWidget(parent), fw::Control(static_cast<QWidget&>(*this))
{
    setObjectName(QStringLiteral("closeAnimation"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Zero size and hidden, so the control takes no room and draws nothing; it also lets mouse
    // events through.
    QWidget::setGeometry(0, 0, 0, 0);
    hide();
}

bool NSWindowCloseAnimation::shouldAnimate() const
{
    const fw::Window* window = TrueWindow();
    if (!window)
        return false;
    if (!window->isVisible())
        return false;
    // Set only once a fade has finished, so the close that animatinoComplete issues is not
    // cancelled a second time.
    if (animated)
        return false;
    return KIV::animationUse();
}

void NSWindowCloseAnimation::animate()
{
    fw::Window* window = TrueWindow();
    if (!window)
        return;
    AppKit::NSAnimationContext_beginGrouping();
    const QPointer<QWidget> fading(window);
    const double from = window->windowOpacity();
    const QPointer<NSWindowCloseAnimation> self(this);
    KLAnimationContext::run(kFadeSeconds, KLAnimationTiming::functionNamed(QStringLiteral("default")),
                            {{window,
                              [fading, from](double progress) {
                                  if (fading)
                                      fading->setWindowOpacity(std::clamp(from * (1.0 - progress), 0.0, 1.0));
                              }}},
                            [self] {
                                if (self)
                                    self->animatinoComplete();
                            });
    AppKit::NSAnimationContext_endGrouping();
}

bool NSWindowCloseAnimation::cancelClose(bool appQuitting)
{
    if (appQuitting || !shouldAnimate())
        return false;
    animate();
    return true;
}

void NSWindowCloseAnimation::animatinoComplete()
{
    fw::Window* window = TrueWindow();
    if (!window)
        return;
    animated = true;
    window->close();
}
