/*
 * Runs animation groups against one shared state. run either finishes a group at once or queues it
 * and makes the frame timer. Each tick of that timer steps every queued group's tracks by its
 * curve, removes the groups whose time is up and then runs their completions. The timer is
 * discarded as soon as no group is left.
 */
#include "controls/animation/KLAnimationContext.h"

#include "fw/Scheduler.h"
#include "fw/Timer.h"

#include <QObject>
#include <algorithm>
#include <memory>

namespace {

struct RunningContextGroup {
    KLAnimationContext::Id id = 0;
    double startMicroseconds = 0;
    double durationMicroseconds = 0;
    QEasingCurve curve;
    std::vector<KLAnimationContext::Track> tracks;
    std::function<void()> completion;
};

struct AnimationContextState {
    KLAnimationContext::Id lastId = 0;
    std::vector<RunningContextGroup> groups;
    std::unique_ptr<fw::Timer> frameTimer;
};

AnimationContextState& contextState()
{
    static AnimationContextState state;
    return state;
}

// A track whose object has gone, or whose step failed, is dropped: it is never asked again.
void stepTracks(std::vector<KLAnimationContext::Track>& tracks, double shaped)
{
    for (auto& track : tracks) {
        if (!track.target)
            continue;
        try {
            track.step(shaped);
        } catch (...) {
            // Clearing the target marks the track for the erase below, together with those whose
            // object has gone.
            track.target = nullptr;
            fw::reportUnhandledException(std::current_exception());
        }
    }
    std::erase_if(tracks, [](const KLAnimationContext::Track& track) { return !track.target; });
}

void completeGroup(std::function<void()>& completion)
{
    if (!completion)
        return;
    try {
        completion();
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
    }
}

// Declared ahead because the timer's handler, set in ensureFrameTimer, calls it.
void animationContextFrame();

void ensureFrameTimer()
{
    AnimationContextState& state = contextState();
    if (state.frameTimer)
        return;
    state.frameTimer = std::make_unique<fw::Timer>();
    state.frameTimer->setPeriod(KLAnimationContext::kFrameMilliseconds);
    state.frameTimer->setActionHandler([](fw::Timer&) { animationContextFrame(); });
    state.frameTimer->setRunMode(fw::Timer::RunModes::Multiple);
}

void animationContextFrame()
{
    AnimationContextState& state = contextState();
    const double now = fw::Microseconds();
    std::vector<KLAnimationContext::Id> finished;
    // By index up to the count at the start: a step may start another group, which
    // only appends and waits for the next frame.
    const std::size_t count = state.groups.size();
    for (std::size_t i = 0; i < count; ++i) {
        RunningContextGroup& group = state.groups[i];
        // A 0.5 s group is 500000 µs long; 250000 µs after its start progress is 0.5, which the
        // curve shapes before the tracks see it.
        const double progress = std::min(1.0, (now - group.startMicroseconds) / group.durationMicroseconds);
        // Tracks are moved out while stepping, and the group is found again by index afterwards,
        // because a step that starts a group may grow the vector and move its elements.
        std::vector<KLAnimationContext::Track> tracks = std::move(group.tracks);
        // The last frame passes exactly 1 rather than the curve's value, so every track ends on
        // its end state.
        stepTracks(tracks, progress >= 1.0 ? 1.0 : group.curve.valueForProgress(progress));
        state.groups[i].tracks = std::move(tracks);
        if (progress >= 1.0)
            finished.push_back(state.groups[i].id);
    }
    // Completions are collected first and run only after every finished group has left the list.
    std::vector<std::function<void()>> completions;
    for (KLAnimationContext::Id id : finished) {
        auto it = std::find_if(state.groups.begin(), state.groups.end(),
                               [id](const RunningContextGroup& group) { return group.id == id; });
        completions.push_back(std::move(it->completion));
        state.groups.erase(it);
    }
    // The timer goes before the completions run: one of them may start the next group.
    if (state.groups.empty())
        state.frameTimer.reset();
    for (auto& completion : completions)
        completeGroup(completion);
}

}

KLAnimationContext::Id KLAnimationContext::run(double durationSeconds, const QEasingCurve& curve,
                                               std::vector<Track> tracks, std::function<void()> completion)
{
    AnimationContextState& state = contextState();
    const Id id = ++state.lastId;
    // Written as a negated comparison so a NaN duration also takes this path; its id is spent
    // though no group is kept.
    if (!(durationSeconds > 0)) {
        stepTracks(tracks, 1.0);
        completeGroup(completion);
        return id;
    }
    RunningContextGroup group;
    group.id = id;
    group.startMicroseconds = fw::Microseconds();
    // Seconds to microseconds, the unit the start time is read in.
    group.durationMicroseconds = durationSeconds * 1'000'000.0;
    group.curve = curve;
    group.tracks = std::move(tracks);
    group.completion = std::move(completion);
    state.groups.push_back(std::move(group));
    ensureFrameTimer();
    return id;
}

void KLAnimationContext::stopAnimationsOf(const QObject* target)
{
    for (auto& group : contextState().groups)
        std::erase_if(group.tracks, [target](const Track& track) { return track.target == target; });
}

bool KLAnimationContext::isRunning(Id id)
{
    const auto& groups = contextState().groups;
    return std::any_of(groups.begin(), groups.end(), [id](const RunningContextGroup& group) { return group.id == id; });
}

int KLAnimationContext::runningGroups()
{
    return int(contextState().groups.size());
}

bool KLAnimationContext::hasFrameTimer()
{
    return contextState().frameTimer != nullptr;
}
