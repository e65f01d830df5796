/*
 * Tests the shared animator, which drives each target through animationUpdate calls with progress
 * from 0 to 1 and then animationCompleted, all on one timer whose period follows the global frame
 * rate and which stops once nothing is running or waiting. Delayed animations are counted as
 * waiting until they are due, and the tests check repeats, bounces, pausing, removal and failing
 * targets. A manual clock from the fixture drives the timer. Because the animator's state is
 * shared across tests, the fixture's destructor removes both targets' animations, pauses
 * everything and restores an unlocked rate of 24 frames a second.
 */
#include "controls/animation/KLAnimator.h"

#include "AnimationFixture.h"
#include "bridge/LogCapture.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtGlobal>
#include <functional>

namespace {

// Records every call as "u <id> <progress> <start>-><end>" or "c <id>".
class RecordingTarget : public QObject, public KLAnimatableObject {
public:
    QStringList calls;
    std::function<void()> onUpdate;

    void animationUpdate(const QString& identifier, double progress, const QVariant& startValue,
                         const QVariant& endValue, KLAnimator&) override
    {
        // Progress is written with four significant digits, so 1082/2050 reads 0.5278.
        calls << QStringLiteral("u %1 %2 %3->%4")
                     .arg(identifier)
                     .arg(progress, 0, 'g', 4)
                     .arg(startValue.toString(), endValue.toString());
        // Lets a test run extra code, or throw, from inside an update.
        if (onUpdate)
            onUpdate();
    }
    void animationCompleted(const QString& identifier, KLAnimator& animator) override
    {
        // Records the animator's endValue at completion, which on a bounced run is that run's own
        // end.
        calls << QStringLiteral("c %1 %2").arg(identifier, animator.endValue.toString());
    }
};

class KLAnimatorTest : public AnimationFixture {
protected:
    ~KLAnimatorTest() override
    {
        for (RecordingTarget* target : {&a, &b})
            KLAnimator::removeAllAnimations(target);
        KLAnimator::pauseAllAnimations();
        KLAnimator::lockFPS = false;
        KLAnimator::setGlobalFramesPerSecond(24);
    }
    // One tick of the shared timer at 24 frames a second.
    void tick(int count = 1) { clock.advance(41 * count); }

    RecordingTarget a;
    RecordingTarget b;
};

}

TEST_F(KLAnimatorTest, NilTargetOrSwitchedOffAnimationsRegisterNothing)
{
    // A nil target registers nothing and leaves the timer stopped.
    KLAnimator::create(nullptr, QStringLiteral("zoom"), 1, 0, 1);
    EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);
    EXPECT_EQ(KLAnimator::timerPeriod(), 0);

    KLAnimator::setDisableAnimations(true);
    // With animations switched off the target goes straight to progress 1 and completes at once;
    // the repeat set afterwards has no effect.
    auto animator = KLAnimator::create(&a, QStringLiteral("zoom"), 1, 0, 10, 0.5);
    animator->repeat = 5;
    EXPECT_EQ(a.calls, QStringList({"u zoom 1 0->10", "c zoom 10"}));
    EXPECT_EQ(KLAnimator::runningCount() + KLAnimator::waitingCount(), 0);
    EXPECT_EQ(KLAnimator::timerPeriod(), 0);
    KLAnimator::setDisableAnimations(false);
}

TEST_F(KLAnimatorTest, RunsOnTheSharedTimerWhichGoesWhenNothingIsLeft)
{
    // At 41 ms a tick, 0.41 s is ten ticks, each adding 0.1 progress.
    KLAnimator::create(&a, QStringLiteral("zoom"), 0.41, 0, 10);
    EXPECT_TRUE(a.calls.isEmpty());
    // The timer is set at creation, before any tick.
    EXPECT_EQ(KLAnimator::timerPeriod(), 41);
    tick();
    EXPECT_EQ(a.calls, QStringList({"u zoom 0.1 0->10"}));
    tick(9);
    // The tenth tick reaches progress 1 and completes in that same tick.
    EXPECT_EQ(a.calls.mid(a.calls.size() - 2), QStringList({"u zoom 1 0->10", "c zoom 10"}));
    EXPECT_EQ(KLAnimator::runningCount(), 0);
    EXPECT_EQ(KLAnimator::timerPeriod(), 0);
}

TEST_F(KLAnimatorTest, ADelayedAnimationShowsItsStartAtOnceAndStartsOnTheTickItIsDue)
{
    // With a 0.1 s delay the start value is shown at once, at progress 0.
    KLAnimator::create(&a, QStringLiteral("fade"), 0.41, 1, 0, 0.1);
    EXPECT_EQ(a.calls, QStringList({"u fade 0 1->0"}));
    tick(2);  // 82 ms: not yet due
    EXPECT_EQ(a.calls.size(), 1);
    tick();  // 123 ms: starts, its first step at progress 0
    // The second progress 0 shows the run is timed from the tick it starts on, not from when it
    // was due.
    EXPECT_EQ(a.calls, QStringList({"u fade 0 1->0", "u fade 0 1->0"}));
    EXPECT_EQ(KLAnimator::waitingCount(), 0);
    EXPECT_EQ(KLAnimator::runningCount(), 1);
}

TEST_F(KLAnimatorTest, RunsOfNoLengthCompleteAtTheFirstTick)
{
    // No length with no delay, and with a delay shorter than one tick.
    for (double delay : {0.0, 0.03}) {
        SCOPED_TRACE(delay);
        a.calls.clear();
        KLAnimator::create(&a, QStringLiteral("flash"), 0, 0, 1, delay);
        tick();
        EXPECT_EQ(a.calls.mid(a.calls.size() - 2), QStringList({"u flash 1 0->1", "c flash 1"}));
        EXPECT_EQ(KLAnimator::runningCount(), 0);
    }
}

TEST_F(KLAnimatorTest, RepeatsAndBouncesWithTheMirroredCurve)
{
    // 0.082 s is two ticks: at half time easeIn gives 0.25, and the bounced run's mirrored curve
    // gives 1 − 0.25 = 0.75.
    auto animator = KLAnimator::create(&a, QStringLiteral("pulse"), 0.082, 0, 8);
    // repeat 2 gives three runs in all, counting down to 0.
    animator->repeat = 2;
    animator->repeatBounce = true;
    animator->timing = KLAnimator::easeIn;
    // Six ticks cover the three two-tick runs.
    tick(6);
    // Each run: half way, then the end; the completion still sees the run's own end value.
    EXPECT_EQ(a.calls, QStringList({"u pulse 0.25 0->8", "u pulse 1 0->8", "c pulse 8",        //
                                    "u pulse 0.75 8->0", "u pulse 1 8->0", "c pulse 0",        //
                                    "u pulse 0.25 0->8", "u pulse 1 0->8", "c pulse 8"}));
    EXPECT_EQ(KLAnimator::runningCount(), 0);
    EXPECT_EQ(animator->repeat, 0);
}

TEST_F(KLAnimatorTest, AnEndlessAnimationRunsUntilItsTargetGoes)
{
    auto* target = new RecordingTarget;
    QPointer<RecordingTarget> watch(target);
    // repeat −1 never ends; each 0.041 s run lasts one tick and completes on it.
    KLAnimator::create(target, QStringLiteral("spin"), 0.041, 0, 1)->repeat = -1;
    tick(5);
    EXPECT_EQ(target->calls.count(QStringLiteral("c spin 1")), 5);
    delete target;
    // After the target is deleted, the next tick drops its animation and the timer stops.
    tick();
    EXPECT_EQ(KLAnimator::runningCount(), 0);
    EXPECT_EQ(KLAnimator::timerPeriod(), 0);
}

TEST_F(KLAnimatorTest, ATargetThatFailsIsDroppedAndTheOthersGoOn)
{
    // a throws at its first update and is dropped after that one call, even though it would repeat
    // forever.
    a.onUpdate = [] { throw std::runtime_error("cannot draw"); };
    KLAnimator::create(&a, QStringLiteral("zoom"), 0.41, 0, 1)->repeat = -1;
    KLAnimator::create(&b, QStringLiteral("zoom"), 0.41, 0, 1);
    tick(3);
    EXPECT_EQ(a.calls.size(), 1);
    EXPECT_EQ(b.calls.size(), 3);
    // The fixture's reported list holds the exception's message.
    EXPECT_EQ(reported, QStringList({"cannot draw"}));
    EXPECT_EQ(KLAnimator::runningCount(), 1);
}

TEST_F(KLAnimatorTest, CompletionsOfOneTickComeInStartOrder)
{
    // b is created first and finishes later, yet its update still comes before a's in the shared
    // tick.
    KLAnimator::create(&b, QStringLiteral("second"), 0.03, 0, 1);
    KLAnimator::create(&a, QStringLiteral("first"), 0.01, 0, 1);
    QStringList order;
    a.onUpdate = [&] { order << QStringLiteral("a"); };
    b.onUpdate = [&] { order << QStringLiteral("b"); };
    tick();
    EXPECT_EQ(order, QStringList({"b", "a"}));
}

TEST_F(KLAnimatorTest, RemovalTakesEveryMatchAndTheNextTickStopsTheTimer)
{
    // The identifiers differ only in case, and the delayed second one is counted as waiting.
    KLAnimator::create(&a, QStringLiteral("Zoom"), 1, 0, 1);
    KLAnimator::create(&a, QStringLiteral("zoom"), 1, 0, 1, 0.5);
    KLAnimator::create(&a, QStringLiteral("fade"), 1, 0, 1);
    a.calls.clear();
    // Removal matches without regard to case, taking both the running and the waiting zoom.
    KLAnimator::removeAnimation(&a, QStringLiteral("ZOOM"));
    EXPECT_EQ(KLAnimator::runningCount(), 1);
    EXPECT_EQ(KLAnimator::waitingCount(), 0);
    KLAnimator::removeAllAnimations(&a);
    // The timer stays set until the next tick finds nothing left.
    EXPECT_EQ(KLAnimator::timerPeriod(), 41);
    tick();
    EXPECT_EQ(KLAnimator::timerPeriod(), 0);
    EXPECT_TRUE(a.calls.isEmpty());
}

TEST_F(KLAnimatorTest, PausedAnimationsKeepTheirStartTimes)
{
    // 2.05 s is 50 ticks; after one tick everything is paused.
    KLAnimator::create(&a, QStringLiteral("long"), 2.05, 0, 1);
    KLAnimator::create(&b, QStringLiteral("short"), 0.41, 0, 1);
    tick();
    KLAnimator::pauseAllAnimations();
    // A whole second passes while paused without any update.
    clock.advance(1000);
    EXPECT_EQ(a.calls.size(), 1);
    RecordingTarget late;
    // Creating a new animation lets the paused ones run again at the next tick.
    KLAnimator::create(&late, QStringLiteral("late"), 1, 0, 1);
    tick();
    // short, 410 ms long, is past its end by then and completes.
    EXPECT_EQ(b.calls.mid(b.calls.size() - 2), QStringList({"u short 1 0->1", "c short 1"}));
    EXPECT_EQ(a.calls.last(), QStringLiteral("u long 0.5278 0->1"));  // 1082 ms of 2050
    KLAnimator::removeAllAnimations(&late);
}

TEST_F(KLAnimatorTest, TheFrameRateSetsThePeriodUnlessLocked)
{
    KLAnimator::create(&a, QStringLiteral("zoom"), 1, 0, 1);
    KLAnimator::setGlobalFramesPerSecond(30);
    // 30 frames a second gives 1000 / 30 = 33 ms, rounded down.
    EXPECT_EQ(KLAnimator::timerPeriod(), 33);
    KLAnimator::lockFPS = true;
    LogCapture log;
    KLAnimator::setGlobalFramesPerSecond(30);  // its own value: no line
    KLAnimator::setGlobalFramesPerSecond(60);
    // While locked, a different rate is refused with one log line naming both values, and the rate
    // and period stay as they were.
    EXPECT_EQ(log.lines(), QStringList({"KLAnimator.globalFramesPerSecond changing of FPS denied:60 keptAt:30"}));
    EXPECT_EQ(KLAnimator::globalFramesPerSecond(), 30);
    EXPECT_EQ(KLAnimator::timerPeriod(), 33);
}
