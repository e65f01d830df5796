/*
 * Reads the state file under simRoot(); nullopt when it cannot be opened or fails to parse, the
 * message discarded.
 */
#include "platform/SimStateFile.h"

#include "platform/SimRoot.h"

#include <QFile>

namespace platform {

std::optional<MacState> readSimulatedState()
{
    QFile file(simRoot() + QLatin1Char('/') + QLatin1String(simfiles::kState));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    return MacState::fromJson(file.readAll(), &error);
}

}
