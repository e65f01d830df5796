#pragma once
// Where the simulated Mac keeps its state, and the names derived from that folder.
#include <QString>

namespace platform {

// The state folder: NOCTURO_SIM_ROOT when set, else "SimulatedMac" inside the
// application's data folder.
QString simRoot();

// Path of the local socket on which a Nocturo running on the Mac at `root` listens, in
// the user's runtime folder; empty when the user has no private runtime folder.
QString controllerSocketName(const QString& root);

namespace simfiles {
inline constexpr char kState[] = "state.json";
inline constexpr char kStateLock[] = "state.lock";
inline constexpr char kPowerdLog[] = "powerd.log";
inline constexpr char kPowerdPid[] = "powerd.pid";
inline constexpr char kRunFolder[] = "run";
}

}
