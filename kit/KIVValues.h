#pragma once
// Values across the border between native objects and the program: the one conversion of
// native objects (see bridge/HostValue.h for the kinds it gives), display texts of values,
// and framework constants read by name.
#include "bridge/ExportedConstants.h"
#include "bridge/HostValue.h"

#include <QColor>
#include <QString>
#include <QVariant>

namespace KIV {

inline QVariant HostValue(const ns::Object* object)
{
    return ns::hostValue(object);
}

// The colour's RGB bytes; QColor's alpha is 255 minus the framework's transparency byte.
inline QColor hostColorFromNSColor(const ns::Color* color)
{
    return ns::hostColor(color);
}

// "{640 x 480}" for sizes, "{10 x 20.5}" for points, "{{0 x 0} {640 x 480}}" for
// rectangles (Qt's and Foundation's), "YES"/"NO" for booleans, else the value's text.
QString stringValue(const QVariant& value);

inline const void* constantPointer(const QString& name, const QString& framework)
{
    return ns::constantPointer(name, framework);
}

inline double CGFloatConstant(const QString& name)
{
    return ns::cgFloatConstant(name);
}

}
