#pragma once
// Kit services that sleep tracking uses and the program-wide kit does not offer yet: the
// error dialog, the abbreviated date-and-time text, the hardware description and whether
// the Mac has a battery. Kept in one place so that the kit can take their place without
// touching the callers.
#include "fw/Date.h"

#include <QString>

#include <functional>

namespace trackingKit {

// The error dialog: a title, an explanation and the context (class and method joined
// by a point). Goes to the installed handler, or to the log while none is installed.
void msgBoxError(const QString& message, const QString& explanation, const QString& context);
using ErrorDialogHandler = std::function<void(const QString& message, const QString& explanation,
                                              const QString& context)>;
// Installs the handler that shows (or, in tests, records) error dialogs; an empty one
// puts the log back.
void setErrorDialogHandler(ErrorDialogHandler handler);

// "Mar 15, 2023 at 1:00 AM".
QString abbreviatedDateAndTime(const fw::Date& date);
// One line describing the Mac, the same from launch to launch.
QString reportHardwareInformation();
// Whether this Mac has a battery.
bool hasBattery();

}
