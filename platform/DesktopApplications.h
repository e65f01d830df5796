#pragma once
// The installed desktop applications (freedesktop .desktop entries), standing in for the
// Mac's application lookups: by bundle identifier, which on Linux is the desktop-file ID
// ("org.mozilla.firefox"), and by display name, where the Mac asks Spotlight; and the
// running applications of this user, where the Mac's workspace lists them.
//
// The entries are read once and kept until a data folder (or one of its subfolders)
// changes its modification time, or the data folders or PATH change. An entry with
// Hidden=true is a deleted entry and hides the same ID in later folders; one with
// NoDisplay=true is an installed application all the same (a background program or a
// handler the menus leave out).
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace platform {

struct DesktopApplication {
    QString id;           // the desktop-file ID without ".desktop"
    QString name;         // its Name
    QString icon;         // its Icon: a theme icon name or an absolute path
    QString desktopFile;  // the entry's path
    bool noDisplay = false;  // NoDisplay=true: the menus leave it out
    // The programs that its Exec and TryExec start: absolute and with links resolved when
    // found (a bare name on PATH), else as written.
    QStringList programs;
};

// A running process as the application lookup sees it.
struct ProcessIdentity {
    qint64 pid = 0;
    uint owner = 0;      // the user ID that owns it
    QString executable;  // what /proc/<pid>/exe points to; empty when unreadable
    QString command;     // its command name, at most 15 bytes as the kernel keeps it
};

// The process as /proc shows it now; nullopt when there is no such process.
std::optional<ProcessIdentity> processIdentity(qint64 pid);

// The entry that names the program of a process of the current user: one of its programs
// is the process's executable, or has the process's command name as file name. A visible
// entry wins over a NoDisplay one, an executable over a name, then the earlier entry.
// Processes of other users have none.
std::optional<DesktopApplication> applicationForProcess(const ProcessIdentity& process);

// The program that an Exec value starts: its first word, after "env" with its VAR=value
// words and without field codes (%U, %f...); quoting and escapes undone.
QString execProgram(const QString& exec);

// The application whose desktop-file ID equals `identifier`, letter case ignored.
std::optional<DesktopApplication> applicationWithIdentifier(const QString& identifier);

// The applications whose Name equals `name` exactly, in the order of the data folders.
std::vector<DesktopApplication> applicationsNamed(const QString& name);

// The image file of an entry's Icon: the path itself when absolute, else the best match
// in the hicolor theme or the pixmaps folder; empty when there is none.
QString iconFile(const QString& icon);

}
