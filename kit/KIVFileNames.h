#pragma once
// File names split into name and extension, and paths shortened for logs and pages.
// A file item is a QFileInfo; its name is the last component of its path.
#include "bridge/nsValues.h"

#include <QFileInfo>
#include <QString>

namespace KIV {

// "archive.tar.gz" gives "archive.tar" and "gz", ".hidden" gives "" and "hidden",
// "notes." gives "notes" and "", "README" gives "README" and "".
QString nameWithoutExtension(const QString& name);
QString nameWithoutExtension(const QFileInfo& file);
QString nameExtension(const QString& name);
QString nameExtension(const QFileInfo& file);

// The item's file URL, marked as a folder when it is one.
ns::Ref<ns::URL> NSURL(const QFileInfo& file);

// The path with the first occurrence of the home folder's path (letter case ignored)
// written as "~". The home folder is read once, at the first call.
QString shortpath(const QString& path);

// The path without a leading `ancestor` (compared by characters, letter case ignored,
// no separator added or removed); the path unchanged when it does not begin with it.
QString pathRemoveAncestors(const QString& path, const QString& ancestor);

}
