/*
 * stringValue renders a QVariant according to its exact meta type. Sizes and points from Qt and
 * Foundation become "{a x b}" through pair, and rectangles nest the texts of their origin and
 * size. Booleans become YES or NO, floating-point values go through fw::Str, dates become their
 * SQL date-time, and colours become the framework's hex text. Every other type falls to QVariant's
 * own text.
 */
#include "kit/KIVValues.h"

#include "bridge/FoundationTypes.h"
#include "fw/Date.h"
#include "fw/Text.h"

#include <QPointF>
#include <QRectF>
#include <QSizeF>

namespace KIV {

namespace {

QString pair(double a, double b)
{
    return u'{' + fw::Str(a) + QStringLiteral(" x ") + fw::Str(b) + u'}';
}

// The framework's colour text: "&h", then transparency, red, green and blue in hex.
QString colorText(const QColor& color)
{
    // toRgb converts other colour specs first; opacity is inverted, so opaque red gives
    // "&h00FF0000", and field width 2 with fill '0' turns 5 into "05".
    const QColor rgb = color.toRgb();
    const QString digits = QStringLiteral("%1%2%3%4")
                               .arg(255 - rgb.alpha(), 2, 16, QChar(u'0'))
                               .arg(rgb.red(), 2, 16, QChar(u'0'))
                               .arg(rgb.green(), 2, 16, QChar(u'0'))
                               .arg(rgb.blue(), 2, 16, QChar(u'0'));
    return QStringLiteral("&h") + digits.toUpper();
}

}

QString stringValue(const QVariant& value)
{
    const QMetaType type = value.metaType();
    // The exact type is compared, so integer QSize lands here too, while a value that merely
    // converts to a size falls through to toString.
    if (type == QMetaType::fromType<QSizeF>() || type == QMetaType::fromType<QSize>()) {
        const QSizeF s = value.toSizeF();
        return pair(s.width(), s.height());
    }
    if (type == QMetaType::fromType<Foundation::NSSize>()) {
        const auto s = value.value<Foundation::NSSize>();
        return pair(s.width, s.height);
    }
    if (type == QMetaType::fromType<QPointF>() || type == QMetaType::fromType<QPoint>()) {
        const QPointF p = value.toPointF();
        return pair(p.x(), p.y());
    }
    if (type == QMetaType::fromType<Foundation::NSPoint>()) {
        const auto p = value.value<Foundation::NSPoint>();
        return pair(p.x, p.y);
    }
    if (type == QMetaType::fromType<QRectF>() || type == QMetaType::fromType<QRect>()) {
        const QRectF r = value.toRectF();
        // The corner and size go through the point and size branches, so a rectangle at 0,0 of 640
        // by 480 gives "{{0 x 0} {640 x 480}}".
        return u'{' + stringValue(r.topLeft()) + u' ' + stringValue(r.size()) + u'}';
    }
    if (type == QMetaType::fromType<Foundation::NSRect>()) {
        const auto r = value.value<Foundation::NSRect>();
        // Origin and size are wrapped as Foundation values so that they reach the NSPoint and
        // NSSize branches above.
        return u'{' + stringValue(QVariant::fromValue(r.origin)) + u' ' + stringValue(QVariant::fromValue(r.size)) + u'}';
    }
    if (type == QMetaType::fromType<bool>())
        return value.toBool() ? QStringLiteral("YES") : QStringLiteral("NO");
    if (type == QMetaType::fromType<double>() || type == QMetaType::fromType<float>())
        return fw::Str(value.toDouble());
    if (type == QMetaType::fromType<fw::Date>())
        return value.value<fw::Date>().SQLDateTime();
    if (type == QMetaType::fromType<QColor>())
        return colorText(value.value<QColor>());
    // An int gives its digits; a type QVariant cannot turn into text gives the empty text.
    return value.toString();
}

}
