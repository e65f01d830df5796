#pragma once
// Opening the application at login, as the desktop does it: an autostart entry
// ("<bundle identifier>.desktop" in the user's autostart folder) that starts the
// running executable. Its interface is that of the system's login-item service.
#include <QString>

namespace KIV {

class LoginItemService {
public:
    enum Status { NotRegistered = 0, Enabled = 1, RequiresApproval = 2, NotFound = 3 };

    // The entry of the running application.
    static LoginItemService mainAppService();
    LoginItemService(QString entryPath, QString executable, QString name);

    // Enabled when the entry exists and is not switched off; NotFound when there is no
    // executable to start.
    Status status() const;
    // False with the reason in `error` when the entry cannot be written or removed.
    bool registerAndReturnError(QString& error) const;
    bool unregisterAndReturnError(QString& error) const;
    // Shows the folder of autostart entries, which the desktop's settings list.
    void openSystemSettingsLoginItems() const;

    const QString& entryPath() const { return entryPath_; }
    // The entry's text.
    QString desktopEntry() const;

private:
    QString entryPath_;
    QString executable_;
    QString name_;
};

}
