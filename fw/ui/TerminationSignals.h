#pragma once
// A desktop ends a program with SIGTERM at logout, a terminal with SIGHUP or SIGINT. The
// program quits then as from its Quit command, asking nothing: the application's and
// every window's CancelClose (with appQuitting true) and Close run and the event loop
// ends normally. A second signal while the first is handled or the quit runs ends the
// process at once.
#include <functional>

namespace fw {

// Installs the handlers for SIGTERM, SIGINT and SIGHUP; call once the Qt application
// exists. `received` runs on the main thread, from the event loop, before the quit (the
// program logs the reason there); it gets the signal's number.
void quitOnTerminationSignals(std::function<void(int signal)> received = {});

}
