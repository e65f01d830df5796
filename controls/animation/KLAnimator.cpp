/*
 * Keeps two shared lists, animations waiting out a delay and animations running, and one repeating
 * timer that exists while either list holds something. create registers an animation and starts
 * the timer. Each tick promotes waiting animations whose time has come, hands every running one
 * its shaped progress, then completes, restarts or drops it, and discards the timer once both
 * lists are empty. Removal and pausing change the lists or the timer without calling targets.
 */
#include "controls/animation/KLAnimator.h"

#include "bridge/Log.h"
#include "bridge/nsUserDefaults.h"
#include "fw/Scheduler.h"
#include "fw/Text.h"
#include "fw/Timer.h"

#include <algorithm>
#include <vector>

namespace {

constexpr char kDisableAnimationsKey[] = "hostAnimator.disableAnimations";

struct DelayedValueAnimation {
    double startAt = 0;
    std::shared_ptr<KLAnimator> animator;
};

struct ValueAnimatorState {
    // 24 frames a second gives a timer period of int(1000 / 24), 41 milliseconds.
    double mfps = 24;
    std::unique_ptr<fw::Timer> maTimer;
    std::vector<DelayedValueAnimation> delayedAnimations;
    std::vector<std::shared_ptr<KLAnimator>> currentAnimations;
};

ValueAnimatorState& valueAnimatorState()
{
    static ValueAnimatorState state;
    return state;
}

int periodForFramesPerSecond(double fps)
{
    return int(1000.0 / fps);
}

// The curve is applied here, not by the target: at progress 0.5 easeIn gives 0.25 and easeOut
// 0.75; other values stay linear.
double shapedProgress(double progress, qint64 timing)
{
    switch (timing) {
    case KLAnimator::easeIn:
        return progress * progress;
    case KLAnimator::easeOut:
        return progress * (2 - progress);
    default:
        return progress;
    }
}

}

bool KLAnimator::lockFPS = false;

std::shared_ptr<KLAnimator> KLAnimator::create(KLAnimatableObject* target, const QString& identifier,
                                               double duration, const QVariant& startValue,
                                               const QVariant& endValue, double delay)
{
    // Built with new because the constructor is private and make_shared cannot reach it.
    std::shared_ptr<KLAnimator> animator(new KLAnimator);
    if (!target)
        return animator;
    animator->setTarget(target);
    // A target that is not a QObject leaves mTarget empty, so the animator stays inert.
    if (!animator->mTarget)
        return animator;
    animator->identifier = identifier;
    animator->startTime = fw::Microseconds();
    animator->startValue = startValue;
    // Seconds to microseconds: 0.25 s becomes 250000.
    animator->duration = duration * 1'000'000.0;
    animator->endValue = endValue;

    if (disableAnimations()) {
        // With animations disabled the target jumps to the end and completes at once; nothing is
        // registered.
        target->animationUpdate(identifier, 1.0, animator->startValue, animator->endValue, *animator);
        target->animationCompleted(identifier, *animator);
        return animator;
    }
    ValueAnimatorState& state = valueAnimatorState();
    if (delay > 0) {
        // A delayed animation shows its start state now and waits with its start time plus the
        // delay.
        target->animationUpdate(identifier, 0.0, animator->startValue, animator->endValue, *animator);
        state.delayedAnimations.push_back({animator->startTime + delay * 1'000'000.0, animator});
    } else {
        state.currentAnimations.push_back(animator);
    }
    if (!state.maTimer)
        startAllAnimations();
    return animator;
}

KLAnimatableObject* KLAnimator::target() const
{
    return mTarget ? targetInterface_ : nullptr;
}

void KLAnimator::setTarget(KLAnimatableObject* target)
{
    // The cast both checks for a QObject and gives the QPointer that notices the target's
    // deletion.
    mTarget = dynamic_cast<QObject*>(target);
    targetInterface_ = mTarget ? target : nullptr;
}

void KLAnimator::updateAnimation(double progress)
{
    KLAnimatableObject* object = target();
    if (!object)
        return;
    object->animationUpdate(identifier, shapedProgress(progress, timing), startValue, endValue, *this);
}

void KLAnimator::timerAction()
{
    ValueAnimatorState& state = valueAnimatorState();
    const double now = fw::Microseconds();

    std::vector<std::size_t> started;
    for (std::size_t i = 0; i < state.delayedAnimations.size(); ++i) {
        if (state.delayedAnimations[i].startAt <= now) {
            // Its run counts from the moment it is promoted, not from creation.
            state.delayedAnimations[i].animator->startTime = now;
            state.currentAnimations.push_back(state.delayedAnimations[i].animator);
            started.push_back(i);
        }
    }
    // Erased from the back so the indices still to be erased keep pointing at the right entries.
    for (auto it = started.rbegin(); it != started.rend(); ++it)
        state.delayedAnimations.erase(state.delayedAnimations.begin() + std::ptrdiff_t(*it));

    // Ended animations, and those whose target failed: a target that throws is dropped,
    // so it does not fail again at every tick. Its exception is reported and the other
    // animations of the tick go on.
    std::vector<std::shared_ptr<KLAnimator>> ended;
    const std::size_t count = state.currentAnimations.size();
    // Bounded by both the starting count and the present size: animations a target adds wait for
    // the next tick, and removals during a target call shorten the list.
    for (std::size_t i = 0; i < count && i < state.currentAnimations.size(); ++i) {
        // A copy of the pointer keeps the animator alive even if it is removed meanwhile.
        const std::shared_ptr<KLAnimator> animator = state.currentAnimations[i];
        KLAnimatableObject* object = animator->target();
        if (!object) {
            ended.push_back(animator);
            continue;
        }
        // A run of no length is complete at once (0 ÷ 0 is no progress).
        const double progress = animator->duration > 0 ? std::min((now - animator->startTime) / animator->duration, 1.0) : 1.0;
        try {
            animator->updateAnimation(progress);
            if (progress < 1)
                continue;
            // The target may have gone during its own last update.
            object = animator->target();
            if (object)
                object->animationCompleted(animator->identifier, *animator);
        } catch (...) {
            ended.push_back(animator);
            fw::reportUnhandledException(std::current_exception());
            continue;
        }
        // repeat 2 gives three runs: after the first it drops to 1 and restarts, after the second
        // to 0, and the third ends it; a negative repeat is never decremented, so it restarts
        // forever.
        if (animator->repeat == 0 || !animator->target()) {
            ended.push_back(animator);
            continue;
        }
        animator->startTime = now;
        if (animator->repeat > 0)
            --animator->repeat;
        // The return run retraces the forward one: easeIn from a to b comes back as easeOut from b
        // to a.
        if (animator->repeatBounce) {
            std::swap(animator->startValue, animator->endValue);
            if (animator->timing == easeIn)
                animator->timing = easeOut;
            else if (animator->timing == easeOut)
                animator->timing = easeIn;
        }
    }
    // Removed after the loop so the indices used during it stay in place.
    for (const auto& animator : ended)
        std::erase(state.currentAnimations, animator);

    if (state.currentAnimations.empty() && state.delayedAnimations.empty())
        pauseAllAnimations();
}

double KLAnimator::globalFramesPerSecond()
{
    return valueAnimatorState().mfps;
}

void KLAnimator::setGlobalFramesPerSecond(double value)
{
    ValueAnimatorState& state = valueAnimatorState();
    // An unchanged value returns before the lock check, so it is not logged.
    if (value == state.mfps)
        return;
    if (lockFPS) {
        ns::log(QStringLiteral("KLAnimator.globalFramesPerSecond changing of FPS denied:") + fw::Str(value)
                + QStringLiteral(" keptAt:") + fw::Str(state.mfps));
        return;
    }
    state.mfps = value;
    // A running timer takes the new period at once.
    if (state.maTimer)
        state.maTimer->setPeriod(periodForFramesPerSecond(value));
}

bool KLAnimator::disableAnimations()
{
    return ns::UserDefaults::standardUserDefaults()->boolForKey(QLatin1String(kDisableAnimationsKey));
}

void KLAnimator::setDisableAnimations(bool value)
{
    ns::UserDefaults::standardUserDefaults()->setBool(value, QLatin1String(kDisableAnimationsKey));
}

void KLAnimator::startAllAnimations()
{
    ValueAnimatorState& state = valueAnimatorState();
    // A running timer is left as it is: connecting it twice would tick twice.
    if (state.maTimer)
        return;
    state.maTimer = std::make_unique<fw::Timer>();
    state.maTimer->setPeriod(periodForFramesPerSecond(state.mfps));
    state.maTimer->setActionHandler([](fw::Timer&) { timerAction(); });
    state.maTimer->setRunMode(fw::Timer::RunModes::Multiple);
}

void KLAnimator::pauseAllAnimations()
{
    ValueAnimatorState& state = valueAnimatorState();
    if (!state.maTimer)
        return;
    state.maTimer->setActionHandler({});
    state.maTimer->setRunMode(fw::Timer::RunModes::Off);
    state.maTimer.reset();
}

void KLAnimator::removeWhere(const std::function<bool(const KLAnimator&)>& matches)
{
    ValueAnimatorState& state = valueAnimatorState();
    std::erase_if(state.delayedAnimations, [&](const DelayedValueAnimation& waiting) { return matches(*waiting.animator); });
    std::erase_if(state.currentAnimations, [&](const std::shared_ptr<KLAnimator>& running) { return matches(*running); });
}

void KLAnimator::removeAnimation(KLAnimatableObject* target, const QString& identifier)
{
    removeWhere([&](const KLAnimator& animator) {
        // A nil target matches every animator whose target has gone, since target() then gives
        // nil.
        return animator.target() == target && fw::eq(animator.identifier, identifier);
    });
}

void KLAnimator::removeAllAnimations(KLAnimatableObject* target)
{
    removeWhere([&](const KLAnimator& animator) { return animator.target() == target; });
}

int KLAnimator::timerPeriod()
{
    const ValueAnimatorState& state = valueAnimatorState();
    return state.maTimer ? state.maTimer->Period() : 0;
}

int KLAnimator::waitingCount()
{
    return int(valueAnimatorState().delayedAnimations.size());
}

int KLAnimator::runningCount()
{
    return int(valueAnimatorState().currentAnimations.size());
}
