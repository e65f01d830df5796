/*
 * Tests that a window's close is cancelled so the window can fade out and then close itself, with
 * time driven by the fixture's clock. FadingWindow sends each close request to its
 * NSWindowCloseAnimation and counts the requests. Further close requests during the fade are
 * cancelled as well. When the window is quitting, hidden, or animation use is switched off,
 * cancelClose answers false, so the close goes ahead at once with the opacity left at 1.0. One
 * half-way frame is saved as a screenshot in the build folder.
 */
#include "controls/animation/NSWindowCloseAnimation.h"

#include "AnimationFixture.h"
#include "fw/ui/Window.h"

#include <QDir>
#include <QPainter>
#include <QPointer>

namespace {

class FadingWindow : public fw::Window {
public:
    // The fixed size gives grab() and the screenshot a 240×160 image.
    FadingWindow() : closeAnimation(new NSWindowCloseAnimation(this)) { resize(240, 160); }
    bool CancelClose(bool appQuitting) override
    {
        ++closeRequests;
        // A true answer from the animation keeps the window open during the fade.
        return closeAnimation->cancelClose(appQuitting);
    }
    void Paint(fw::Graphics&, const fw::PaintAreas&) override
    {
        QPainter painter(this);
        // A solid fill makes the opacity visible in the saved half-way frame against white.
        painter.fillRect(rect(), QColor(40, 90, 200));
    }

    NSWindowCloseAnimation* closeAnimation;
    int closeRequests = 0;
};

class WindowCloseAnimationTest : public AnimationFixture {};

}

TEST_F(WindowCloseAnimationTest, AVisibleWindowFadesOutAndThenCloses)
{
    QPointer<FadingWindow> window = fw::Window::create<FadingWindow>();
    window->show();
    EXPECT_TRUE(window->closeAnimation->shouldAnimate());
    // false means the close was cancelled, so the window stays visible while it fades.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());

    clock.advance(160);
    // The offscreen platform keeps the window's opacity (it draws nothing differently),
    // so the fade is seen in the value; the half-way frame is rendered here by hand.
    const double opacity = window->windowOpacity();
    // After 160 ms the fade is under way but not finished. Another 160 ms, 320 in all, is enough
    // for the window to close.
    EXPECT_GT(opacity, 0.05);
    EXPECT_LT(opacity, 0.6);
    QImage frame(window->size(), QImage::Format_ARGB32);
    frame.fill(Qt::white);
    {
        QPainter painter(&frame);
        painter.setOpacity(opacity);
        painter.drawPixmap(0, 0, window->grab());
    }
    QDir().mkpath(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots"));
    EXPECT_TRUE(frame.save(QStringLiteral(NOCTURO_BINARY_DIR "/screenshots/NSWindowCloseAnimation-halfway.png")));

    clock.advance(160);
    // Closed windows are deleted here, which turns the QPointer null.
    deleteClosedWindows();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowCloseAnimationTest, ACloseDuringTheFadeIsCancelledToo)
{
    QPointer<FadingWindow> window = fw::Window::create<FadingWindow>();
    window->show();
    window->close();
    clock.advance(100);
    EXPECT_FALSE(window->close());
    // Both requests reached CancelClose, and the second one was cancelled too.
    EXPECT_EQ(window->closeRequests, 2);
    // 500 ms in all is well past the fade.
    clock.advance(400);
    deleteClosedWindows();
    EXPECT_TRUE(window.isNull());
}

TEST_F(WindowCloseAnimationTest, NoFadeWhenQuittingHiddenOrSwitchedOff)
{
    struct Case {
        const char* name;
        bool visible;
        bool animationOn;
        bool quitting;
    };
    const Case cases[] = {{"quitting", true, true, true}, {"hidden", false, true, false}, {"off", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setAnimationUse(c.animationOn);
        FadingWindow* window = fw::Window::create<FadingWindow>();
        window->setVisible(c.visible);
        EXPECT_FALSE(window->closeAnimation->cancelClose(c.quitting));
        EXPECT_EQ(window->windowOpacity(), 1.0);
        delete window;
    }
}
