#pragma once
// Hands a verified archive to the Mac's Installer (the simulated Mac's stand-in, which
// records it) without waiting for it.
#include <QFileInfo>
#include <QString>

inline const QString kInstallerPath = QStringLiteral("/System/Library/CoreServices/Installer.app/Contents/MacOS/Installer");

bool openWithInstaller(const QFileInfo& archive, QString& errorText);
