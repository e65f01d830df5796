#pragma once
// The timing functions the animators know by name, as Qt easing curves.
#include <QEasingCurve>
#include <QString>

namespace KLAnimationTiming {

// The name of the ease-out curve that passes beyond its end value and settles back.
inline constexpr char kEaseOutBack[] = "KLAnimationTimingEaseOutBack";

// "KLAnimationTimingEaseOutBack" is the cubic Bézier with the single-precision control
// points 0.34, 1.56, 0.64, 1.0. The system's named functions keep their own control
// points: "default" (0.25, 0.1, 0.25, 1), "easeIn", "easeOut", "easeInEaseOut" and
// "linear". Any other name paces linearly, as a timing function the system does not know.
QEasingCurve functionNamed(const QString& name);

}
