#pragma once
// Property-list values between native objects and QVariants of the types the framework's
// user defaults and the simulated Mac use: bool, qint64, double, QString, QByteArray,
// QDateTime, QVariantList and QVariantMap (other integer and real types are accepted and
// read as those).
#include "bridge/nsCollections.h"

#include <QVariant>

namespace ns {

// The native property list of a value; nil for an invalid QVariant or a type no property
// list holds (a list or map holding one is nil too).
Ref<Object> objectFromVariant(const QVariant& value);
// The value of a native property list; an invalid QVariant for nil and for objects no
// property list holds.
QVariant variantFromObject(const Object* object);

// Whether a native NSNumber stands behind the value: a boolean, or an integer or real of
// any width.
bool isNumberVariant(const QVariant& value);

}
