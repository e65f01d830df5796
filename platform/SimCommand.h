#pragma once
// nocturo-sim: drives the simulated Mac and the Nocturo running on it.
#include <QStringList>
#include <QTextStream>

namespace platform {

// Exit codes: 0 done, 1 failed (message on `err`), 2 bad arguments (usage on `err`).
int runNocturoSim(const QStringList& arguments, QTextStream& out, QTextStream& err);

}
