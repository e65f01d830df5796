#pragma once
// Reading and changing the devices of the simulated Mac at simRoot() (its "wifi",
// "bluetooth" and "music" sections), for the device interfaces' simulated implementations.
#include <QJsonValue>
#include <QStringList>

namespace platform::simdevice {

QJsonValue value(const QStringList& path);
// False, with a warning in the log, when the state could not be stored.
bool setValue(const QStringList& path, const QJsonValue& value);

}
