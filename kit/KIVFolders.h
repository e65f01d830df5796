#pragma once
// The application's folders: its own folders in the user's Application Support (the XDG
// data folder) and Caches (the XDG cache folder), each named after the bundle identifier,
// and the bundle's resources and executable folders. A file item is a QFileInfo; an empty
// path is nil.
#include "kit/ApplicationInfo.h"

#include <QFileInfo>
#include <QString>

namespace KIV {

// Found once and kept for the process.
inline QFileInfo mResourcesFolder;
inline QFileInfo mfolderMacOS;

// The application's support folder, made when missing and kept for the process, also when
// it could not be made (logged once). Raises ns::NilObjectException when the system has
// no data folder.
QFileInfo folderAppSupport(const kit::ApplicationInfo& app);
// The application's caches folder, made (with any missing parents) when missing; looked up
// at every call. Nil with a text in `error` on failure; `error` is left alone otherwise.
QFileInfo folderCaches(const kit::ApplicationInfo& app, QString& error);
// share/nocturo of the relocatable tree; nil when it cannot be found (tried again later).
QFileInfo folderResources(const kit::ApplicationInfo& app);
// The folder of the executable. Raises ns::NilObjectException when there is no executable.
QFileInfo folderMacOS(const kit::ApplicationInfo& app);

// Forgets the kept folders; for tests only.
void resetFoldersForTesting();

}
