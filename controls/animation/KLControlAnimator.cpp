/*
 * Records the geometry and opacity of registered views and turns the changes made to them into
 * animations. When an animator is destroyed it commits: each changed view is put back to its
 * recorded start, and one animation group is queued in process-wide state. A single-run start
 * timer drains that queue. Each group becomes tracks run on KLAnimationContext and is kept as
 * running under a fresh id until animationCallBack receives that id and calls its completion
 * handler. currentAnimator hands out one shared animator that the state holds only weakly.
 * NSAnimateSettings also has a fixed 145-byte form that can be read in either byte order.
 */
#include "controls/animation/KLControlAnimator.h"

#include "controls/animation/KLAnimationContext.h"
#include "controls/animation/KLAnimationTiming.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/Log.h"
#include "fw/Scheduler.h"
#include "fw/Timer.h"
#include "fw/ui/Control.h"
#include "kit/ui/KIVAppearance.h"

#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Pairs a started group with the id timerFired gave it, so animationCallBack finds the right group
// even when several share an identifier.
struct RunningControlGroup {
    quint64 id = 0;
    KLControlAnimator::AnimationGroup group;
};

// animTimer is non-null only from startTimer until timerFired. mcurrentAnimator is weak, so the
// state never keeps the shared animator alive. lastGroupId only grows.
struct ControlAnimatorState {
    std::unique_ptr<fw::Timer> animTimer;
    std::weak_ptr<KLControlAnimator> mcurrentAnimator;
    std::vector<KLControlAnimator::AnimationGroup> queuedAnimations;
    std::vector<RunningControlGroup> runningAnimations;
    quint64 lastGroupId = 0;
};

// A function-local static, built on first use and shared by every animator.
ControlAnimatorState& controlAnimatorState()
{
    static ControlAnimatorState state;
    return state;
}

// Copies each double's bits into a 64-bit integer, puts them in the requested byte order and
// appends the 8 bytes, so a rectangle adds 32.
void appendDoubles(QByteArray& out, std::initializer_list<double> values, bool littleEndian)
{
    for (double value : values) {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        bits = littleEndian ? qToLittleEndian(bits) : qToBigEndian(bits);
        out.append(reinterpret_cast<const char*>(&bits), sizeof bits);
    }
}

// Reads 8 bytes at offset. The caller keeps offset + 8 within the array; setStringValue checks the
// total size before any read.
double doubleAt(const QByteArray& bytes, int offset, bool littleEndian)
{
    quint64 bits;
    std::memcpy(&bits, bytes.constData() + offset, sizeof bits);
    bits = littleEndian ? qFromLittleEndian(bits) : qFromBigEndian(bits);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void appendRect(QByteArray& out, const Foundation::NSRect& r, bool littleEndian)
{
    appendDoubles(out, {r.origin.x, r.origin.y, r.size.width, r.size.height}, littleEndian);
}

// The four components sit 8 bytes apart: x at offset, y at +8, width at +16, height at +24.
Foundation::NSRect rectAt(const QByteArray& bytes, int offset, bool littleEndian)
{
    return Foundation::NSMakeRect(doubleAt(bytes, offset, littleEndian), doubleAt(bytes, offset + 8, littleEndian),
                                  doubleAt(bytes, offset + 16, littleEndian), doubleAt(bytes, offset + 24, littleEndian));
}

// Linear blend: from 10 to 30 at progress 0.25 gives 10 + 20 × 0.25 = 15.
double interpolated(double from, double to, double progress)
{
    return from + (to - from) * progress;
}

// Blends each of the four components on its own.
Foundation::NSRect interpolated(const Foundation::NSRect& from, const Foundation::NSRect& to, double progress)
{
    return Foundation::NSMakeRect(interpolated(from.origin.x, to.origin.x, progress),
                                  interpolated(from.origin.y, to.origin.y, progress),
                                  interpolated(from.size.width, to.size.width, progress),
                                  interpolated(from.size.height, to.size.height, progress));
}

// The track that moves one view of a started group from where it stands now.
KLAnimationContext::Track trackFor(QWidget& view, const KLControlAnimator::NSAnimateSettings& settings)
{
    const quint8 bits = settings.animateBits;
    // The start values are read from the view when the group starts, not taken from settings, so a
    // view changed again after the commit moves on from where it stands now.
    const Foundation::NSRect fromFrame = KLControlAnimator::frameOf(view);
    const double fromAlpha = KLControlAnimator::alphaOf(view);
    const Foundation::NSRect fromBounds = KLControlAnimator::boundsOf(view);
    // Held weakly so the step function does nothing once the view is destroyed.
    QPointer<QWidget> weakView(&view);
    // Each flagged property is set on its own at each step. Alpha is clamped because a progress
    // outside 0..1 would carry it out of range: from 0 to 1 at progress 1.1 gives 1.1, which is
    // set as 1.
    return {&view, [weakView, bits, settings, fromFrame, fromAlpha, fromBounds](double progress) {
                if (!weakView)
                    return;
                if (bits & KLControlAnimator::animateFrame)
                    KLControlAnimator::setFrame(*weakView, interpolated(fromFrame, settings.toFrame, progress));
                if (bits & KLControlAnimator::animateAlpha)
                    KLControlAnimator::setAlpha(*weakView,
                                                std::clamp(interpolated(fromAlpha, settings.toAlpha, progress), 0.0, 1.0));
                if (bits & KLControlAnimator::animateBounds)
                    KLControlAnimator::setBounds(*weakView, interpolated(fromBounds, settings.toBounds, progress));
            }};
}

// An empty or all-blank identifier becomes "no-id: " plus fw::Ticks(). Any other identifier is
// kept untrimmed.
QString groupIdentifier(const QString& identifier)
{
    if (!identifier.trimmed().isEmpty())
        return identifier;
    return QStringLiteral("no-id: ") + QString::number(fw::Ticks());
}

}

// Layout: fromFrame at bytes 0–31, toFrame at 32–63, fromAlpha at 64, toAlpha at 72, fromBounds at
// 80–111, toBounds at 112–143 and the bits at 144, 145 bytes in all.
QByteArray KLControlAnimator::NSAnimateSettings::StringValue(bool littleEndian) const
{
    QByteArray bytes;
    bytes.reserve(kByteSize);
    appendRect(bytes, fromFrame, littleEndian);
    appendRect(bytes, toFrame, littleEndian);
    appendDoubles(bytes, {fromAlpha, toAlpha}, littleEndian);
    appendRect(bytes, fromBounds, littleEndian);
    appendRect(bytes, toBounds, littleEndian);
    bytes.append(char(animateBits));
    return bytes;
}

// Reads the layout StringValue writes. When the size is wrong it returns false before touching any
// field.
bool KLControlAnimator::NSAnimateSettings::setStringValue(bool littleEndian, const QByteArray& bytes)
{
    if (bytes.size() != kByteSize)
        return false;
    fromFrame = rectAt(bytes, 0, littleEndian);
    toFrame = rectAt(bytes, 32, littleEndian);
    fromAlpha = doubleAt(bytes, 64, littleEndian);
    toAlpha = doubleAt(bytes, 72, littleEndian);
    fromBounds = rectAt(bytes, 80, littleEndian);
    toBounds = rectAt(bytes, 112, littleEndian);
    animateBits = quint8(bytes[144]);
    return true;
}

// Writes big-endian and reads back as little-endian, which reverses each double's 8 bytes. The
// single bits byte is unchanged, and a second call restores the values.
void KLControlAnimator::NSAnimateSettings::EndianSwap()
{
    const QByteArray swapped = StringValue(false);
    setStringValue(true, swapped);
}

// The AppKit grouping is opened only when animation is in use, and mcreatedGroup lets commit close
// exactly that one.
KLControlAnimator::KLControlAnimator(const QString& identifier_)
{
    if (KIV::animationUse()) {
        AppKit::NSAnimationContext_beginGrouping();
        mcreatedGroup = true;
    }
    // This fills in the class-wide default, so later animators find it already set.
    if (defaultTimingFunction.isEmpty())
        defaultTimingFunction = QStringLiteral("default");
    setTimingFunction(defaultTimingFunction);
    // Goes through setDuration, so holding Alt at construction already slows this animator.
    setDuration(defaultAnimationDuration);
    identifier = identifier_;
}

KLControlAnimator::~KLControlAnimator()
{
    // A destructor must not throw: whatever a view does when it is put back goes to the
    // one place unhandled exceptions go.
    try {
        commit();
    } catch (...) {
        fw::reportUnhandledException(std::current_exception());
    }
}

void KLControlAnimator::register_(fw::Control* control, int animateBits)
{
    if (control)
        registerNSView(&control->widget(), animateBits);
}

// Records the start values now. The bits force a property to animate even when it ends unchanged;
// commit adds the bits of whatever did change.
void KLControlAnimator::registerNSView(QWidget* view, int animateBits)
{
    if (!view)
        return;
    NSAnimateSettings settings;
    settings.fromFrame = frameOf(*view);
    settings.fromAlpha = alphaOf(*view);
    settings.fromBounds = boundsOf(*view);
    // Only the low byte is kept: 0x105 becomes 5, frame and bounds.
    settings.animateBits = quint8(animateBits & 0xff);
    // A view registered again replaces its earlier entry in place, keeping its position in the
    // list.
    auto entry = std::find_if(localRegistry.begin(), localRegistry.end(),
                              [view](const Item& item) { return item.view == view; });
    if (entry != localRegistry.end())
        entry->settings = settings;
    else
        localRegistry.push_back({view, settings});
}

// Registers with no bits before moving, so only an actual change of frame is animated. register_
// itself ignores a null control.
void KLControlAnimator::moveRectControl(fw::Control* control, int left, int top)
{
    register_(control, 0);
    if (!control)
        return;
    control->setLeft(left);
    control->setTop(top);
}

void KLControlAnimator::resizeRectControl(fw::Control* control, int width, int height)
{
    register_(control, 0);
    if (!control)
        return;
    control->setWidth(width);
    control->setHeight(height);
}

void KLControlAnimator::setDuration(double value)
{
    // The modifier is read at the time of the call: 0.3 with Alt held becomes 3.0.
    const bool slowMotion = QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
    mduration = slowMotion ? value * 10 : value;
}

void KLControlAnimator::setTimingFunction(const QString& name)
{
    mtimingFunction = name;
}

// While some owner still holds the shared animator it is returned again. Otherwise a new one is
// made and stored weakly. debugInfo is rewritten on each call.
std::shared_ptr<KLControlAnimator> KLControlAnimator::currentAnimator()
{
    ControlAnimatorState& state = controlAnimatorState();
    if (auto shared = state.mcurrentAnimator.lock()) {
        shared->debugInfo = QStringLiteral("sharedFromCurrentAnimator");
        return shared;
    }
    auto created = std::make_shared<KLControlAnimator>(QStringLiteral("KLControlAnimator.currentAnimator.Get"));
    state.mcurrentAnimator = created;
    created->debugInfo = QStringLiteral("createdFromCurrentAnimator");
    return created;
}

void KLControlAnimator::commit()
{
    ControlAnimatorState& state = controlAnimatorState();
    // On every return path, drops the weak reference to the current animator once it has expired.
    struct ClearCurrent {
        ControlAnimatorState& state;
        ~ClearCurrent()
        {
            if (state.mcurrentAnimator.expired())
                state.mcurrentAnimator.reset();
        }
    } clearCurrent{state};

    // Closed before any early return, so the constructor's begin always has its end, even with
    // animation off.
    if (mcreatedGroup)
        AppKit::NSAnimationContext_endGrouping();
    // With animation off, the views keep their new values, the registry is dropped and the
    // completion handler is not called on this path.
    if (!KIV::animationUse()) {
        localRegistry.clear();
        return;
    }
    if (localRegistry.empty() && !completionHandler)
        return;

    std::vector<Item> items;
    // Views destroyed since registration are skipped.
    for (Item& entry : localRegistry) {
        if (!entry.view)
            continue;
        QWidget& view = *entry.view;
        NSAnimateSettings settings = entry.settings;
        // The end values are the view as the caller left it.
        settings.toFrame = frameOf(view);
        settings.toAlpha = alphaOf(view);
        settings.toBounds = boundsOf(view);
        // A changed or flagged frame is animated, so the view is put back to its start. Registered
        // at (0,0,100,20) and moved to (50,0,100,20), it gets the frame bit and returns to x 0
        // until the group runs.
        if (!(settings.fromFrame == settings.toFrame) || (settings.animateBits & animateFrame)) {
            settings.animateBits |= animateFrame;
            setFrame(view, settings.fromFrame);
        }
        if (settings.fromAlpha != settings.toAlpha || (settings.animateBits & animateAlpha)) {
            settings.animateBits |= animateAlpha;
            setAlpha(view, settings.fromAlpha);
        }
        // Bounds animate only when asked for, since a size change already shows in the frame.
        if (settings.animateBits & animateBounds)
            setBounds(view, settings.fromBounds);
        // Views with nothing to animate are dropped.
        if (settings.animateBits > 0)
            items.push_back({entry.view, settings});
    }
    localRegistry.clear();

    const QString id = groupIdentifier(identifier);
    if (items.empty() && debugAnimations)
        ns::log(QStringLiteral("KLControlAnimator.skip \"") + id + QStringLiteral("\" animation as no items changed"));
    // A group with no items is still queued when it has a completion handler, so the timer calls
    // that handler.
    if (items.empty() && !completionHandler)
        return;
    // The handler is copied into the group, so it outlives this animator.
    state.queuedAnimations.push_back({mduration, mtimingFunction, id, std::move(items), completionHandler});
    // Commits made before the timer fires share one pass.
    startTimer();
}

// Does nothing while a timer is pending. Otherwise arms one single-run timer with period 1 whose
// action drains the queue.
void KLControlAnimator::startTimer()
{
    ControlAnimatorState& state = controlAnimatorState();
    if (state.animTimer)
        return;
    state.animTimer = std::make_unique<fw::Timer>();
    state.animTimer->setPeriod(1);
    state.animTimer->setActionHandler([](fw::Timer&) { timerFired(); });
    state.animTimer->setRunMode(fw::Timer::RunModes::Single);
}

void KLControlAnimator::timerFired()
{
    ControlAnimatorState& state = controlAnimatorState();
    // Reset first, so startTimerPending reports false during the pass and a commit made inside it
    // arms a new timer.
    state.animTimer.reset();

    // The queue's end is read again before each group: a completion that runs at once
    // (a group of no length) may queue another, which starts in this pass too.
    for (std::size_t i = 0; i < state.queuedAnimations.size(); ++i) {
        AppKit::NSAnimationContext_beginGrouping();
        // A copy, not a reference: a completion run inside this loop may push onto the vector and
        // move its elements.
        const AnimationGroup group = state.queuedAnimations[i];
        std::vector<KLAnimationContext::Track> tracks;
        for (const Item& item : group.items) {
            if (!item.view)
                continue;
            // Stops what is already running on the view, so this newer group takes it over.
            KLAnimationContext::stopAnimationsOf(item.view);
            tracks.push_back(trackFor(*item.view, item.settings));
        }
        // Ids start at 1 and are never reused.
        const quint64 id = ++state.lastGroupId;
        // Entered before run, so a group of no length that finishes at once still finds its entry
        // in animationCallBack.
        state.runningAnimations.push_back({id, group});
        if (debugAnimations)
            ns::log(QStringLiteral("KLControlAnimator.start \"") + group.identifier + QStringLiteral("\" ")
                    + group.timingFunction + u' ' + QString::number(group.items.size()) + QStringLiteral(" items"));
        // A group with nothing left to move (its views went, or it only carries a
        // completion) is finished at once.
        const double duration = tracks.empty() ? 0.0 : group.duration;
        KLAnimationContext::run(duration, KLAnimationTiming::functionNamed(group.timingFunction), std::move(tracks),
                                [id] { animationCallBack(id); });
        AppKit::NSAnimationContext_endGrouping();
    }
    // Clears every group, including those queued and already started during this pass.
    state.queuedAnimations.clear();
}

// An unknown id is ignored, so each group's handler runs at most once. The group is taken out and
// erased before its handler runs, so the handler may start new animations.
void KLControlAnimator::animationCallBack(quint64 groupId)
{
    ControlAnimatorState& state = controlAnimatorState();
    auto running = std::find_if(state.runningAnimations.begin(), state.runningAnimations.end(),
                                [groupId](const RunningControlGroup& entry) { return entry.id == groupId; });
    if (running == state.runningAnimations.end())
        return;
    const AnimationGroup group = std::move(running->group);
    state.runningAnimations.erase(running);
    if (debugAnimations)
        ns::log(QStringLiteral("KLControlAnimator.ended \"") + group.identifier + QStringLiteral("\"."));
    if (group.completionHandler)
        group.completionHandler();
}

// A reference to the live queue, changed by later commits and timer passes.
const std::vector<KLControlAnimator::AnimationGroup>& KLControlAnimator::queuedAnimations()
{
    return controlAnimatorState().queuedAnimations;
}

// Copies the running groups, dropping their ids.
std::vector<KLControlAnimator::AnimationGroup> KLControlAnimator::runningAnimations()
{
    std::vector<AnimationGroup> groups;
    for (const auto& entry : controlAnimatorState().runningAnimations)
        groups.push_back(entry.group);
    return groups;
}

bool KLControlAnimator::startTimerPending()
{
    return controlAnimatorState().animTimer != nullptr;
}

// Position in the parent, or on the screen for a window, converted to doubles.
Foundation::NSRect KLControlAnimator::frameOf(const QWidget& view)
{
    const QRect r = view.geometry();
    return Foundation::NSMakeRect(r.x(), r.y(), r.width(), r.height());
}

double KLControlAnimator::alphaOf(const QWidget& view)
{
    if (view.isWindow())
        return view.windowOpacity();
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect()))
        return effect->opacity();
    return 1.0;
}

// The origin is always (0, 0); only the size comes from the view.
Foundation::NSRect KLControlAnimator::boundsOf(const QWidget& view)
{
    return Foundation::NSMakeRect(0, 0, view.width(), view.height());
}

void KLControlAnimator::setFrame(QWidget& view, const Foundation::NSRect& frame)
{
    view.setGeometry(int(std::lround(frame.origin.x)), int(std::lround(frame.origin.y)),
                     int(std::lround(std::max(0.0, frame.size.width))), int(std::lround(std::max(0.0, frame.size.height))));
}

void KLControlAnimator::setAlpha(QWidget& view, double alpha)
{
    if (view.isWindow()) {
        view.setWindowOpacity(alpha);
        return;
    }
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(view.graphicsEffect())) {
        effect->setOpacity(alpha);
        return;
    }
    // A view drawn through another effect keeps it; one without gets an opacity effect
    // only once it is to be see-through.
    if (view.graphicsEffect() || alpha == 1.0)
        return;
    // The effect is parented to the view and installed on it.
    auto* effect = new QGraphicsOpacityEffect(&view);
    effect->setOpacity(alpha);
    view.setGraphicsEffect(effect);
}

// Changes only the size; the position stays.
void KLControlAnimator::setBounds(QWidget& view, const Foundation::NSRect& bounds)
{
    view.resize(int(std::lround(std::max(0.0, bounds.size.width))), int(std::lround(std::max(0.0, bounds.size.height))));
}
