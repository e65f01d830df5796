/*
 * Installs the probe's access warning as a modal pmMessagesDeniedWindow that carries the failed
 * command's exit code and message.
 */
#include "diagnostics/ui/probeAccessWarning.h"

#include "diagnostics/threadedConfigurationObtainer.h"
#include "tracking/ui/pmMessagesDeniedWindow.h"

namespace probeAccessWarning {

void install()
{
    // Replaces any earlier warning; until this runs, the probe only logs the failure.
    threadedConfigurationObtainer::showAccessWarning = [](qint64 errorcode, const QString& errorMessage) {
        auto* window = fw::Window::create<pmMessagesDeniedWindow>();
        window->errorcode = errorcode;
        window->errorMessage = errorMessage;
        window->ShowModal();
    };
}

}
