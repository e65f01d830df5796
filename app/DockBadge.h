#pragma once
// The Dock tile's badge of a Mac, on the desktop: the launcher count that docks and panels
// read from the Unity LauncherEntry signal (com.canonical.Unity.LauncherEntry.Update on
// the session bus). Where there is no session bus the badge is only logged.
#include <QString>

class dockBadge {
public:
    virtual ~dockBadge() = default;
    // An empty label clears the badge.
    virtual void setBadgeLabel(const QString& label) = 0;
};

// The badge of the launcher entry "application://com.kelvane.nocturo.desktop".
class launcherEntryBadge final : public dockBadge {
public:
    void setBadgeLabel(const QString& label) override;
};
