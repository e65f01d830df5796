#pragma once
// The installed desktop applications (freedesktop .desktop entries), standing in for the
// Mac's application lookups: by bundle identifier, which on Linux is the desktop-file ID
// ("org.mozilla.firefox"), and by display name, where the Mac asks Spotlight.
#include <QString>

#include <optional>
#include <vector>

namespace platform {

struct DesktopApplication {
    QString id;           // the desktop-file ID without ".desktop"
    QString name;         // its Name
    QString icon;         // its Icon: a theme icon name or an absolute path
    QString desktopFile;  // the entry's path
};

// The application whose desktop-file ID equals `identifier`, letter case ignored.
std::optional<DesktopApplication> applicationWithIdentifier(const QString& identifier);

// The applications whose Name equals `name` exactly, in the order of the data folders.
std::vector<DesktopApplication> applicationsNamed(const QString& name);

// The image file of an entry's Icon: the path itself when absolute, else the best match
// in the hicolor theme or the pixmaps folder; empty when there is none.
QString iconFile(const QString& icon);

}
