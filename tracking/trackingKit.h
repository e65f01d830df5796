#pragma once
// The kit services that sleep tracking and its history use: logging, error dialogs,
// identifiers, date and duration texts and the facts about the running Mac and
// application. Kept in one place so that the program-wide kit can take their place
// without touching the callers.
#include "fw/Date.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace trackingKit {

// Writes the text as one line to the system log (through Qt's logging), unchanged.
void log(const QString& text);

// Routine log lines are written only while this is on; off at launch.
bool useDetailedLogging();
void setUseDetailedLogging(bool on);

// The error dialog: a title, an explanation and the context (class and method joined
// by a point). Goes to the installed handler, or to the log while none is installed.
void msgBoxError(const QString& message, const QString& explanation, const QString& context);
using ErrorDialogHandler = std::function<void(const QString& message, const QString& explanation,
                                              const QString& context)>;
// Installs the handler that shows (or, in tests, records) error dialogs; an empty one
// puts the log back.
void setErrorDialogHandler(ErrorDialogHandler handler);

// A new identifier: 36 characters, upper-case hexadecimal digits in groups of 8, 4, 4, 4
// and 12 joined by hyphens.
QString UUIDCreate();

// Every whole line of the text that contains `search` (bytes, letter case counting), in
// order, without its line end; CR, LF and CR LF all end a line.
QStringList grepAsArray(const QString& text, const QString& search);

// "Mar 15, 2023 at 1:00 AM".
QString abbreviatedDateAndTime(const fw::Date& date);
// A duration in the system's abbreviated units ("8h 5m", "40s"), whole seconds.
QString abbreviatedDuration(double seconds);

// The system's version text, which begins with "Version ".
QString infoOSVersion();
// The application's version followed by its build in brackets.
QString infoVersionString();
// One line describing the Mac, the same from launch to launch.
QString reportHardwareInformation();
// Whether this Mac has a battery.
bool hasBattery();

}
