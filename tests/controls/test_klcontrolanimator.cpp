/*
 * Exercises KLControlAnimator, which records the views registered with it and puts them back when
 * it is destroyed. On destruction it also queues a group that a start timer later animates from
 * the recorded state to the changed one. Tests drive time through the fixture's clock, whose
 * advance runs the start and frame timers. They read the class-wide queued and running lists to
 * see where a group is. Further tests cover the byte form of the per-view settings and the named
 * timing curves of KLAnimationTiming.
 */
#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"
#include "controls/animation/KLControlAnimator.h"

#include "AnimationFixture.h"
#include "bridge/AppKitFunctions.h"
#include "bridge/LogCapture.h"
#include "fw/ui/Label.h"
#include "fw/ui/Window.h"

#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QWidget>

namespace {

// Each test gets a window with two sibling widgets 190 points apart, so moving or fading one never
// touches the other.
class KLControlAnimatorTest : public AnimationFixture {
protected:
    KLControlAnimatorTest()
    {
        window = fw::Window::create<fw::Window>();
        window->resize(400, 300);
        view = new QWidget(window);
        view->setGeometry(10, 20, 50, 30);
        other = new QWidget(window);
        other->setGeometry(200, 20, 50, 30);
    }
    // Turns debug logging off for the next test and runs the clock well past any group's duration,
    // so running groups finish before the window and its widgets are deleted.
    ~KLControlAnimatorTest() override
    {
        KLControlAnimator::debugAnimations = false;
        clock.advance(5000);
        delete window;
    }

    QPointer<fw::Window> window;
    // QPointer goes null if a test deletes the widget itself, as the dropped-view test does.
    QPointer<QWidget> view;
    QPointer<QWidget> other;
};

}

TEST_F(KLControlAnimatorTest, TheCommitPutsTheViewBackAndTheQueuedGroupMovesIt)
{
    int completions = 0;
    {
        // Leaving this scope commits the animator: the view goes back to x 10 and one group is
        // queued with the default timing and a 0.3 s duration.
        KLControlAnimator animator(QStringLiteral("pageSwitcher.Pressed"));
        animator.completionHandler = [&] { ++completions; };
        animator.registerNSView(view, 0);
        view->move(110, 20);
    }
    EXPECT_EQ(view->geometry(), QRect(10, 20, 50, 30));
    ASSERT_EQ(KLControlAnimator::queuedAnimations().size(), 1u);
    const auto& group = KLControlAnimator::queuedAnimations().front();
    EXPECT_EQ(group.identifier, QStringLiteral("pageSwitcher.Pressed"));
    EXPECT_EQ(group.timingFunction, QStringLiteral("default"));
    EXPECT_DOUBLE_EQ(group.duration, 0.3);
    EXPECT_EQ(group.items.front().settings.animateBits, KLControlAnimator::animateFrame);
    EXPECT_TRUE(KLControlAnimator::startTimerPending());

    // One tick fires the start timer and moves the group from the queued list to the running one.
    clock.advance(1);
    EXPECT_TRUE(KLControlAnimator::queuedAnimations().empty());
    EXPECT_EQ(KLControlAnimator::runningAnimations().size(), 1u);
    // 150 ms into a 300 ms run, the view is somewhere between its start and end, and the
    // completion has not run yet.
    clock.advance(150);
    EXPECT_GT(view->x(), 10);
    EXPECT_LT(view->x(), 110);
    EXPECT_EQ(completions, 0);
    // By 311 ms the run is over: the view is at x 110, the completion has run once, the frame
    // timer has stopped and no animation group is left open.
    clock.advance(160);
    EXPECT_EQ(view->geometry(), QRect(110, 20, 50, 30));
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(KLControlAnimator::runningAnimations().empty());
    EXPECT_FALSE(KLAnimationContext::hasFrameTimer());
    EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 0);
}

TEST_F(KLControlAnimatorTest, WhatACommitQueues)
{
    struct Case {
        const char* name;
        int bits;
        std::function<void(QWidget&)> change;
        int expectedBits;  // 0: nothing queued
    };
    // Bits asked for at registration are kept even when nothing changed, and changes add their own
    // bits. The cases show a move or resize as 1, alpha as 2 and bounds as 4, so asking for 7
    // queues all three.
    const Case cases[] = {
        {"unchanged", 0, [](QWidget&) {}, 0},
        {"moved a little", 0, [](QWidget& w) { w.move(w.x() + 1, w.y()); }, 1},
        {"faded", 0, [](QWidget& w) { KLControlAnimator::setAlpha(w, 0.5); }, 2},
        {"alpha asked for, unchanged", 2, [](QWidget&) {}, 2},
        {"resized, bounds not asked for", 0, [](QWidget& w) { w.resize(80, 30); }, 1},
        {"bounds asked for", 4, [](QWidget&) {}, 4},
        {"all asked for", 7, [](QWidget&) {}, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the same frame and with no opacity effect, so alpha reads 1 and
        // every change is measured from a known state.
        view->setGeometry(10, 20, 50, 30);
        view->setGraphicsEffect(nullptr);
        {
            KLControlAnimator animator(QStringLiteral("case"));
            animator.registerNSView(view, c.bits);
            c.change(*view);
        }
        const auto& queued = KLControlAnimator::queuedAnimations();
        if (c.expectedBits == 0) {
            EXPECT_TRUE(queued.empty());
            EXPECT_FALSE(KLControlAnimator::startTimerPending());
            continue;
        }
        ASSERT_EQ(queued.size(), 1u);
        EXPECT_EQ(queued.front().items.front().settings.animateBits, c.expectedBits);
        // Whatever was queued, the commit has put the view back to its recorded frame and full
        // alpha until the group runs.
        EXPECT_EQ(view->geometry(), QRect(10, 20, 50, 30));
        EXPECT_EQ(KLControlAnimator::alphaOf(*view), 1.0);
        // Letting the 300 ms group finish keeps it out of the next case's queued list.
        clock.advance(400);
    }
}

TEST_F(KLControlAnimatorTest, NothingToAnimateLogsTheSkipAndStillCallsTheCompletion)
{
    KLControlAnimator::debugAnimations = true;
    LogCapture log;
    int completions = 0;
    {
        // A whitespace-only identifier is logged under a "no-id: " prefix; only the start and the
        // end of the line are checked.
        KLControlAnimator animator(QStringLiteral("   "));
        animator.registerNSView(view, 0);
        animator.completionHandler = [&] { ++completions; };
    }
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.lines().front().startsWith(QStringLiteral("KLControlAnimator.skip \"no-id: ")));
    EXPECT_TRUE(log.lines().front().endsWith(QStringLiteral("\" animation as no items changed")));
    // The completion has run one tick later even though nothing was queued.
    clock.advance(1);
    EXPECT_EQ(completions, 1);

    { KLControlAnimator empty(QStringLiteral("nothing")); }
    // An animator with no registered views queues nothing and leaves no start timer pending.
    EXPECT_FALSE(KLControlAnimator::startTimerPending());
}

TEST_F(KLControlAnimatorTest, WithAnimationOffTheChangeStandsAndNothingIsQueued)
{
    // Whether animation is on when the animator commits decides the outcome, whatever it was at
    // construction. Off at commit, the view stays at x 60 and nothing is queued; on at commit, the
    // view is reset to 10 and one group is queued.
    for (bool onAtCommit : {false, true}) {
        SCOPED_TRACE(onAtCommit);
        view->move(10, 20);
        {
            setAnimationUse(!onAtCommit);
            KLControlAnimator animator(QStringLiteral("off"));
            animator.registerNSView(view, 0);
            view->move(60, 20);
            setAnimationUse(onAtCommit);
        }
        EXPECT_EQ(AppKit::NSAnimationContext_isWithinGroup, 0);
        EXPECT_EQ(KLControlAnimator::queuedAnimations().size(), onAtCommit ? 1u : 0u);
        EXPECT_EQ(view->x(), onAtCommit ? 10 : 60);
        clock.advance(400);
    }
}

TEST_F(KLControlAnimatorTest, GroupsStartTogetherAndEachCompletionFinishesItsOwnGroup)
{
    KLControlAnimator::debugAnimations = true;
    LogCapture log;
    QStringList finished;
    {
        KLControlAnimator slow(QStringLiteral("slow"));
        slow.completionHandler = [&] { finished << QStringLiteral("slow"); };
        slow.registerNSView(view, 0);
        view->move(100, 20);
    }
    {
        KLControlAnimator fast(QStringLiteral("fast"));
        // The fast group lasts 0.1 s with an overshooting curve, and it also asks for alpha on the
        // other widget.
        fast.setDuration(0.1);
        fast.setTimingFunction(QLatin1String(KLAnimationTiming::kEaseOutBack));
        fast.completionHandler = [&] { finished << QStringLiteral("fast"); };
        fast.registerNSView(view, 0);
        fast.registerNSView(other, 2);
        view->move(300, 20);  // the second animator records the first one's reset frame
    }
    EXPECT_EQ(KLControlAnimator::queuedAnimations().size(), 2u);
    // One tick starts both groups in the order they were queued, and each start is logged with its
    // timing name and item count.
    clock.advance(1);
    EXPECT_EQ(log.lines(), QStringList({"KLControlAnimator.start \"slow\" default 1 items",
                                        "KLControlAnimator.start \"fast\" KLAnimationTimingEaseOutBack 2 items"}));
    // At 121 ms only the 100 ms fast group has ended, and its end is logged.
    clock.advance(120);
    EXPECT_EQ(finished, QStringList({"fast"}));
    EXPECT_EQ(log.lines().last(), QStringLiteral("KLControlAnimator.ended \"fast\"."));
    // The later group took the view over: it stays where that group left it.
    EXPECT_EQ(view->x(), 300);
    // By 321 ms the 300 ms slow group has ended too, and its finish leaves the view where the fast
    // group put it.
    clock.advance(200);
    EXPECT_EQ(finished, QStringList({"fast", "slow"}));
    EXPECT_EQ(view->x(), 300);
}

TEST_F(KLControlAnimatorTest, AViewThatGoesIsDroppedAndItsGroupStillCompletes)
{
    int completions = 0;
    {
        KLControlAnimator animator(QStringLiteral("gone"));
        animator.completionHandler = [&] { ++completions; };
        animator.registerNSView(view, 0);
        animator.registerNSView(other, 0);
        view->move(100, 20);
        other->move(300, 20);
    }
    // The view is gone before the start tick and the other widget goes half way through the run;
    // the group still completes once and stops the frame timer.
    delete view;
    clock.advance(150);
    delete other;
    clock.advance(200);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(KLAnimationContext::hasFrameTimer());
}

TEST_F(KLControlAnimatorTest, ControlsAndWindowsRecordTheirOwnAlpha)
{
    auto* label = new fw::Label(window);
    label->setBounds(5, 5, 40, 20);
    {
        KLControlAnimator animator(QStringLiteral("controls"));
        // A control is registered through register_ and a top-level window through registerNSView.
        // The control's alpha is read through its widget and the window's through windowOpacity.
        animator.register_(label, 0);
        animator.registerNSView(window, 0);
        KLControlAnimator::setAlpha(*label, 0.0);
        KLControlAnimator::setAlpha(*window, 0.25);
    }
    // Right after the commit, both the label and the window are back at full alpha.
    EXPECT_EQ(KLControlAnimator::alphaOf(label->widget()), 1.0);
    EXPECT_EQ(window->windowOpacity(), 1.0);
    clock.advance(400);
    // Once the run ends, the label carries a QGraphicsOpacityEffect at the target alpha, while the
    // window's opacity is compared with a tolerance.
    ASSERT_NE(qobject_cast<QGraphicsOpacityEffect*>(label->graphicsEffect()), nullptr);
    EXPECT_EQ(KLControlAnimator::alphaOf(label->widget()), 0.0);
    EXPECT_NEAR(window->windowOpacity(), 0.25, 0.01);
}

TEST_F(KLControlAnimatorTest, CurrentAnimatorIsSharedWhileItLives)
{
    // The first call creates a shared animator; later calls, while any reference lives, return the
    // same one and mark it as shared.
    auto first = KLControlAnimator::currentAnimator();
    EXPECT_EQ(first->debugInfo, QStringLiteral("createdFromCurrentAnimator"));
    EXPECT_EQ(first->identifier, QStringLiteral("KLControlAnimator.currentAnimator.Get"));
    auto again = KLControlAnimator::currentAnimator();
    EXPECT_EQ(again, first);
    EXPECT_EQ(first->debugInfo, QStringLiteral("sharedFromCurrentAnimator"));
    first->registerNSView(view, 0);
    view->move(100, 20);
    KLControlAnimator* old = first.get();
    // The commit waits for the last reference: dropping one of two references queues nothing, and
    // dropping the second queues the group.
    first.reset();
    EXPECT_TRUE(KLControlAnimator::queuedAnimations().empty());  // still referenced
    again.reset();
    EXPECT_EQ(KLControlAnimator::queuedAnimations().size(), 1u);
    // With no reference left, the next call creates a new animator.
    auto fresh = KLControlAnimator::currentAnimator();
    EXPECT_EQ(fresh->debugInfo, QStringLiteral("createdFromCurrentAnimator"));
    (void)old;
}

TEST(KLControlAnimatorSettings, TheByteFormRoundTripsInBothOrders)
{
    KLControlAnimator::NSAnimateSettings settings;
    settings.fromFrame = Foundation::NSMakeRect(1.5, 2, 3, 4);
    settings.toFrame = Foundation::NSMakeRect(5, 6, 7, 8.25);
    settings.fromAlpha = 0.5;
    settings.toAlpha = 1;
    settings.fromBounds = Foundation::NSMakeRect(0, 0, 3, 4);
    settings.toBounds = Foundation::NSMakeRect(0, 0, 7, 8.25);
    settings.animateBits = 5;
    // StringValue(true) writes little-endian and StringValue(false) big-endian. Both forms are 145
    // bytes long and their final byte matches, while their first eight bytes, the first double,
    // are reversed between them.
    const QByteArray little = settings.StringValue(true);
    const QByteArray big = settings.StringValue(false);
    ASSERT_EQ(little.size(), 145);
    ASSERT_EQ(big.size(), 145);
    EXPECT_EQ(little[144], big[144]);
    QByteArray firstDouble = little.left(8);
    std::reverse(firstDouble.begin(), firstDouble.end());
    EXPECT_EQ(big.left(8), firstDouble);

    KLControlAnimator::NSAnimateSettings back;
    // Reading the big-endian form back with the matching flag gives equal settings.
    ASSERT_TRUE(back.setStringValue(false, big));
    EXPECT_EQ(back, settings);
    KLControlAnimator::NSAnimateSettings swapped = settings;
    // Swapping the values and writing them little-endian yields the big-endian bytes, and a
    // 144-byte input is refused.
    swapped.EndianSwap();
    EXPECT_EQ(swapped.StringValue(true), big);
    EXPECT_FALSE(back.setStringValue(true, little.left(144)));
}

TEST(KLAnimationTiming, CurvesByName)
{
    const QEasingCurve back = KLAnimationTiming::functionNamed(QLatin1String(KLAnimationTiming::kEaseOutBack));
    EXPECT_GT(back.valueForProgress(0.6), 1.0);  // passes beyond the end and settles back
    EXPECT_NEAR(back.valueForProgress(1.0), 1.0, 1e-6);
    // The system's default pacing: cubic-bezier(0.25, 0.1, 0.25, 1) is 0.8024 half way.
    EXPECT_NEAR(KLAnimationTiming::functionNamed(QStringLiteral("default")).valueForProgress(0.5), 0.8024, 0.002);
    // easeIn starts slowly, staying below 0.35 at half time.
    EXPECT_LT(KLAnimationTiming::functionNamed(QStringLiteral("easeIn")).valueForProgress(0.5), 0.35);
    // An unknown name falls back to linear pacing, so progress 0.3 gives 0.3.
    EXPECT_DOUBLE_EQ(KLAnimationTiming::functionNamed(QStringLiteral("noSuchCurve")).valueForProgress(0.3), 0.3);
}
