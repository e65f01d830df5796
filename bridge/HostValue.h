#pragma once
// The one conversion of native objects into program values, and of native colours into
// colours. The kit's KIV::HostValue and KIV::hostColorFromNSColor are these functions
// under the program's names; the bridge's own wrappers call them directly.
//
// What a conversion gives, in a QVariant: bool; qint32, qint64, quint32 or quint64 for the
// integer type codes; float or double; QString for strings, non-file URLs and dictionary
// keys; QColor for colours; QVariantMap for dictionaries; QList<QVariantMap> for arrays
// whose first element is a dictionary and QVariantList for other arrays; fw::Date for
// dates; QByteArray for data; QFileInfo for file URLs. Nil, empty containers and objects of
// other kinds give an invalid QVariant.
#include "bridge/nsAppKit.h"

#include <QColor>
#include <QVariant>

namespace ns {

// Never raises for an unsupported object: it logs and gives nil. Classes are recognised
// through the Foundation and AppKit modules, so those are initialised first.
QVariant hostValue(const Object* object);

// The colour in RGB bytes; QColor's alpha is the opacity (255 minus the framework's
// transparency byte). A colour without RGB components is drawn into one pixel and read.
QColor hostColor(const Color* color);

}
