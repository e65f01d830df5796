#pragma once
// Our stand-in for the system's animation context: a group of property changes moves
// from the present values to new ones over a duration, paced by a timing curve, and
// completes once. Frames come from one shared fw::Timer that exists only while a group
// runs, so tests drive every frame with fw::ManualClock. Main thread only.
#include <QEasingCurve>
#include <QPointer>
#include <QtGlobal>
#include <functional>
#include <vector>

class QObject;

class KLAnimationContext {
public:
    using Id = quint64;
    // Shows one object's state at a progress already shaped by the group's curve (0 at
    // the start, 1 at the end; an overshooting curve goes beyond 1 on the way).
    using Step = std::function<void(double shapedProgress)>;
    struct Track {
        QPointer<QObject> target;  // the track is dropped once its object has gone
        Step step;
    };

    static constexpr int kFrameMilliseconds = 16;

    // Starts a group now. Its completion runs once, bound to this group alone, when its
    // duration has passed; a duration of 0 or less sets the end values and completes
    // before run returns. Groups that end in the same frame complete in start order.
    static Id run(double durationSeconds, const QEasingCurve& curve, std::vector<Track> tracks,
                  std::function<void()> completion);
    // Stops every running track of the object where it stands; its groups still complete.
    static void stopAnimationsOf(const QObject* target);
    static bool isRunning(Id id);
    static int runningGroups();
    // Whether the frame timer exists.
    static bool hasFrameTimer();
};
