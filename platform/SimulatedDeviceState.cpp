/*
 * Reads values by key path from the state of the simulated Mac at simRoot() and writes them back.
 * Reads go through the shared SimulatedMac, which reads state.json again when it has changed.
 * Writes go straight to the folder through MacState::update.
 */
#include "platform/SimulatedDeviceState.h"

#include "platform/MacState.h"
#include "platform/SimulatedMac.h"

#include <QDebug>

namespace platform::simdevice {

QJsonValue value(const QStringList& path)
{
    return SimulatedMac::shared().state().value(path);
}

bool setValue(const QStringList& path, const QJsonValue& value)
{
    QString error;
    const bool stored = MacState::update(SimulatedMac::shared().root(),
                                         [&](MacState& state, QString*) {
                                             state.setValue(path, value);
                                             return true;
                                         },
                                         &error);
    if (!stored)
        qWarning().noquote() << "simulated Mac:" << error;
    return stored;
}

}
