#pragma once
// The value animator: time-based animations of custom-drawn objects. One shared
// repeating fw::Timer (24 frames a second unless changed) advances every animation and
// hands each target its shaped progress with the untouched start and end values. The
// timer exists only while animations wait or run. The user default
// "hostAnimator.disableAnimations" finishes every new animation at once; nothing else
// is consulted (callers decide whether motion is wanted). Main thread only.
#include "controls/animation/KLAnimatableObject.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <memory>

class KLAnimator : public std::enable_shared_from_this<KLAnimator> {
public:
    enum timingOptions : qint64 { linear = 0, easeIn = 1, easeOut = 2 };

    // Creates and registers one animation (durations and delay in seconds). The
    // animator's own lists hold it, so the caller need not keep the result. A target
    // that is nil, or that is no QObject, gives an inert animator that is never
    // registered. Set repeat, timing, repeatBounce and tag right after: they count from
    // the first tick.
    static std::shared_ptr<KLAnimator> create(KLAnimatableObject* target, const QString& identifier,
                                              double duration, const QVariant& startValue,
                                              const QVariant& endValue, double delay = 0);

    // The target while it lives, else nil.
    KLAnimatableObject* target() const;
    void setTarget(KLAnimatableObject* target);

    QVariant startValue;
    double startTime = 0;  // microseconds on fw::Microseconds
    double duration = 0;   // microseconds
    QVariant endValue;
    QString identifier;
    // 0: one run; N > 0: N further runs; below 0: endless.
    qint64 repeat = 0;
    qint64 timing = linear;
    // Each restart runs backwards: the values change places and the curve is mirrored.
    bool repeatBounce = false;
    QVariant tag;

    static double globalFramesPerSecond();
    // Refused, with a log line, while lockFPS is on.
    static void setGlobalFramesPerSecond(double value);
    static bool lockFPS;

    static bool disableAnimations();
    static void setDisableAnimations(bool value);

    static void startAllAnimations();
    // Stops and discards the shared timer; waiting and running animations stay.
    static void pauseAllAnimations();
    // Removal makes no call to the target.
    static void removeAnimation(KLAnimatableObject* target, const QString& identifier);
    static void removeAllAnimations(KLAnimatableObject* target);

    // The shared timer's period in milliseconds, or 0 when there is no timer.
    static int timerPeriod();
    static int waitingCount();
    static int runningCount();

private:
    KLAnimator() = default;
    void updateAnimation(double progress);
    static void timerAction();
    static void removeWhere(const std::function<bool(const KLAnimator&)>& matches);

    QPointer<QObject> mTarget;
    KLAnimatableObject* targetInterface_ = nullptr;
};
