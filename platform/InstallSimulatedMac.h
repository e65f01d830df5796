#pragma once
// Makes the running program live on the simulated Mac.
#include <QString>

namespace platform {

// Installs the simulated Mac at simRoot() for the rest of the process: its services, the
// program's clock and tool table, its power daemon, and the controller through which
// nocturo-sim makes the Mac sleep and wake. Needs a QCoreApplication. False with a
// message when the Mac's state cannot be read or another Nocturo already runs on it.
bool installSimulatedMac(QString* error);

}
