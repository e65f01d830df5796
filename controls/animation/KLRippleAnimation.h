#pragma once
// A short effect that marks where something was just added to a canvas: the icon shows
// in a window of its own over the canvas at twice its size, shrinks to three quarters
// of it in 0.3 s (a control animator), and then a ripple runs over a snapshot of the
// canvas, drawn every 16 ms, until its time passes `distance`; `complete` follows. It
// consults no animation setting: its caller asks KIV::animationUse first.
//
// The ripple's shading image is the bundle resource "shaderTexture.png"; without it no
// ripple runs after the shrink and the effect stays busy (isAnimating), as it does when
// no snapshot could be taken.
#include "controls/animation/KLRippleAnimationIconWindow.h"

#include "bridge/FoundationTypes.h"
#include "fw/Timer.h"
#include "fw/ui/Canvas.h"

#include <QImage>
#include <QPointer>
#include <functional>
#include <memory>

class KLRippleAnimation : public fw::Timer {
public:
    KLRippleAnimation();
    ~KLRippleAnimation() override;

    // Plays the effect once; ignored while it plays. Raises ns::NilObjectException when
    // there is no background.
    virtual void runAnimation();
    bool isAnimating() const { return misAnimating; }

    // Raised once when a ripple has run to its end. The default calls completeHandler.
    virtual void complete();
    std::function<void()> completeHandler;

    QPointer<fw::Canvas> background;
    Foundation::NSPoint center;  // in the canvas, from its top left corner
    QImage icon;
    Foundation::NSSize iconSize;
    double distance = 1.0;
    double duration = 2.0;
    double offset = 0.0;
    int timingMode = 0;

    // What the effect holds while it plays (tests and screenshots).
    KLRippleAnimationIconWindow* iconWindow() const { return iconWindow_; }
    const QImage& viewCache() const { return viewCache_; }

protected:
    void Action() override;

private:
    void runRippleAnimation();
    void animationCallBack();
    void configureIconPlacement(double width, double height);
    void endRipple();

    bool misAnimating = false;
    double animationStartTime = 0;
    double animationDuration = 0;
    double animationMultiplier = 0;
    QPointer<KLRippleAnimationIconWindow> iconWindow_;
    QImage viewCache_;
    // Bound into the shrink's completion, so a completion after this object has gone does nothing.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
