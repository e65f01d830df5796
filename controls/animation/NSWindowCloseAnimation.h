#pragma once
// An invisible control a window carries (named "closeAnimation") so that it fades out
// over 0.3 s before it closes. The window's CancelClose asks it:
//
//     bool CancelClose(bool appQuitting) override
//     {
//         return closeAnimation->cancelClose(appQuitting);
//     }
//
// The first close request is cancelled and the fade starts; at its end the control
// closes the window again, and that close goes through. No fade while the application
// quits, for a hidden window, or when KIV::animationUse is off.
//
// The fade is the window's opacity. A platform without window opacity (the offscreen
// platform keeps the value but draws nothing differently) still waits the 0.3 s and closes.
#include "fw/ui/Control.h"

#include <QWidget>

class NSWindowCloseAnimation : public QWidget, public fw::Control {
    Q_OBJECT

public:
    static constexpr double kFadeSeconds = 0.3;

    // parent is the window (or a widget in it).
    explicit NSWindowCloseAnimation(QWidget* parent);

    bool shouldAnimate() const;
    // Starts the fade; does not ask shouldAnimate itself.
    void animate();

    // The window's side of CancelClose: true (keep the window open, fading) when the
    // application is not quitting and shouldAnimate; then animate has been called.
    bool cancelClose(bool appQuitting);

    void Open() override {}

private:
    void animatinoComplete();

    bool animated = false;
};
