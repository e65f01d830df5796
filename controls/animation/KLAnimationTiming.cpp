/*
 * Maps a timing-function name to a one-segment Qt Bézier curve from (0, 0) to (1, 1), or to a
 * linear curve.
 */
#include "controls/animation/KLAnimationTiming.h"

#include <QPointF>

namespace KLAnimationTiming {

namespace {

QEasingCurve cubicBezier(float c1x, float c1y, float c2x, float c2y)
{
    // Each named curve supplies its two control points and the segment always ends at (1, 1); the
    // 1.56 of the ease-out-back curve makes it pass beyond 1 before settling.
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(c1x, c1y), QPointF(c2x, c2y), QPointF(1.0, 1.0));
    return curve;
}

}

QEasingCurve functionNamed(const QString& name)
{
    if (name == QLatin1String(kEaseOutBack))
        return cubicBezier(0.34f, 1.56f, 0.64f, 1.0f);
    if (name == QLatin1String("default"))
        return cubicBezier(0.25f, 0.1f, 0.25f, 1.0f);
    if (name == QLatin1String("easeIn"))
        return cubicBezier(0.42f, 0.0f, 1.0f, 1.0f);
    if (name == QLatin1String("easeOut"))
        return cubicBezier(0.0f, 0.0f, 0.58f, 1.0f);
    if (name == QLatin1String("easeInEaseOut"))
        return cubicBezier(0.42f, 0.0f, 0.58f, 1.0f);
    return QEasingCurve(QEasingCurve::Linear);
}

}
