/*
 * Builds the report folder paths from the XDG state folder and the simulated system root. Nothing
 * here checks that the folders exist.
 */
#include "diagnostics/diagnosticsFolders.h"

#include "kit/KIVInfo.h"
#include "platform/SimRoot.h"

#include <QDir>

namespace diagnosticsFolders {

QString userLibrary()
{
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty())
        state = QDir::homePath() + QStringLiteral("/.local/state");
    return state + u'/' + KIV::infoBundleIdentifier(kit::application());
}

QString userLogs()
{
    return userLibrary() + QStringLiteral("/Logs");
}

QString systemRoot()
{
    return platform::simRoot() + QStringLiteral("/fs");
}

QStringList crashReportFolders()
{
    const QStringList below = {QStringLiteral("/Logs/CrashReporter"), QStringLiteral("/Logs/DiagnosticReports"),
                               QStringLiteral("/Logs/DiagnosticReports/Retired")};
    QStringList folders;
    for (const QString& folder : below)
        folders << userLibrary() + folder;
    // For a user library L and system root R the list is L/Logs/CrashReporter,
    // L/Logs/DiagnosticReports and L/Logs/DiagnosticReports/Retired, then the same three under
    // R/Library.
    for (const QString& folder : below)
        folders << systemRoot() + QStringLiteral("/Library") + folder;
    return folders;
}

}
