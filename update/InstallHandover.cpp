/*
 * Launches the Installer at kInstallerPath on the archive as a detached process and reports only
 * whether it started.
 */
#include "update/InstallHandover.h"

#include "fw/Shell.h"

#include <QProcess>

bool openWithInstaller(const QFileInfo& archive, QString& errorText)
{
    const QString program = fw::Shell::resolveCommand(kInstallerPath);
    if (!QProcess::startDetached(program, {archive.absoluteFilePath()})) {
        errorText = QStringLiteral("The Installer could not be started");
        return false;
    }
    return true;
}
