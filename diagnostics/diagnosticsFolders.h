#pragma once
// Where the diagnostics find and keep report files. The user's "Library" is the program's
// folder in the XDG state folder; the system's folders lie in the simulated Mac's file
// system root.
#include <QString>
#include <QStringList>

namespace diagnosticsFolders {

// "<XDG state folder>/<bundle identifier>".
QString userLibrary();
// The user's "Library/Logs", where exception reports go (in "DiagnosticReports"); the
// application makes it at launch, as an account on the Mac has it.
QString userLogs();
// "<simulated Mac>/fs": the system's "/".
QString systemRoot();
// The folders searched for crash reports, in order: the user's three, then the system's.
QStringList crashReportFolders();

}
