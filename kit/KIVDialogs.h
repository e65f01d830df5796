#pragma once
// How the kit asks the user something. The kit does not link the widgets: it hands
// each request to a dialog runner, which the application sets to fw::DialogHost at
// start-up (KIV::useDialogHost in kit_ui) and tests set to a script of answers.
#include "fw/DialogRequest.h"

#include <functional>

namespace KIV {

using DialogRunner = std::function<fw::DialogAnswer(const fw::DialogRequest&)>;

// Installs the runner and answers the previous one. An empty runner means no one can
// be asked: each request is then logged and answered with Cancel.
DialogRunner setDialogRunner(DialogRunner runner);

// Shows the request modally and answers what the user chose.
fw::DialogAnswer runDialog(const fw::DialogRequest& request);

}
