#pragma once
// What the value animator asks of the object it animates. The object interpolates
// between the untouched start and end values itself and redraws. An animated object is
// also a QObject (the animator holds it weakly, through a QPointer).
#include <QString>
#include <QVariant>

class KLAnimator;

class KLAnimatableObject {
public:
    virtual ~KLAnimatableObject() = default;

    // The state at a progress already shaped by the animation's curve (0 at the start
    // of a run, 1 at its end).
    virtual void animationUpdate(const QString& identifier, double progress, const QVariant& startValue,
                                 const QVariant& endValue, KLAnimator& animator) = 0;
    // A run has reached progress 1; always follows that run's animationUpdate with 1.
    virtual void animationCompleted(const QString& identifier, KLAnimator& animator) = 0;
};
