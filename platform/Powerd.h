#pragma once
// The simulated Mac's power daemon: a harmless process named "powerd" that `pgrep` finds.
// It records its process ID in the state folder and runs until the folder disappears,
// another daemon takes over the folder, or it receives SIGTERM.
#include <QString>

namespace platform {

// The process ID of the folder's daemon while it runs; 0 otherwise.
qint64 runningPowerdPid(const QString& root);

// Starts the folder's daemon unless it runs already; its process ID, or 0 with a message.
qint64 ensurePowerd(const QString& root, QString* error);

}
