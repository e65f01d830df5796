/*
 * Keeps the application's autostart desktop entry. mainAppService names the file after the bundle
 * identifier in the user's autostart folder and points it at the running executable. desktopEntry
 * renders the file text, registerAndReturnError writes it as one replacement,
 * unregisterAndReturnError deletes it, and status rereads the file on every call, taking Hidden
 * and X-GNOME-Autostart-enabled from the main group. Nothing is cached between calls, so status
 * reflects edits made outside the program.
 */
#include "kit/KIVLoginItemService.h"

#include "bridge/nsSystem.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVInfo.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

namespace KIV {

namespace {

// One argument of an Exec line: quoted, with the characters the entry format reserves
// escaped, and "%" doubled so it is no field code.
QString execArgument(const QString& argument)
{
    // Example: a"b%c becomes "a\"b%%c".
    QString quoted;
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            quoted += u'\\';
        if (c == u'%')
            quoted += u'%';
        quoted += c;
    }
    return u'"' + quoted + u'"';
}

// Key values of a desktop entry's main group; later keys win.
QString entryValue(const QString& text, const QString& key)
{
    QString value;
    bool inMainGroup = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        // Group headers switch the flag, so keys in other groups are ignored; the value is
        // everything after the first "=", and a repeated key overrides the earlier one.
        if (line.startsWith(u'['))
            inMainGroup = line == QLatin1String("[Desktop Entry]");
        else if (inMainGroup && line.section(u'=', 0, 0).trimmed() == key)
            value = line.section(u'=', 1).trimmed();
    }
    return value;
}

}

LoginItemService::LoginItemService(QString entryPath, QString executable, QString name)
    : entryPath_(std::move(entryPath)), executable_(std::move(executable)), name_(std::move(name))
{
}

LoginItemService LoginItemService::mainAppService()
{
    const kit::ApplicationInfo& app = kit::application();
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                           + QStringLiteral("/autostart/");
    QString identifier = ns::Bundle::mainBundle()->bundleIdentifier();
    // A bundle without an identifier still gets a fixed file name, so register, status and
    // unregister all agree on one path.
    if (identifier.isEmpty())
        identifier = QStringLiteral("com.kelvane.nocturo");
    return LoginItemService(folder + identifier + QStringLiteral(".desktop"), app.executablePath(),
                            infoLocalizedAppName(app));
}

QString LoginItemService::desktopEntry() const
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name_ + QStringLiteral("\nExec=")
           + execArgument(executable_) + QStringLiteral("\nX-GNOME-Autostart-enabled=true\n");
}

LoginItemService::Status LoginItemService::status() const
{
    // A missing executable is reported before the entry is looked at, so an entry left behind
    // after the program moved reads NotFound; RequiresApproval is never produced here.
    if (executable_.isEmpty() || !QFileInfo::exists(executable_))
        return NotFound;
    QFile file(entryPath_);
    // An entry that can't be opened, including one that doesn't exist, counts as not registered.
    if (!file.open(QIODevice::ReadOnly))
        return NotRegistered;
    const QString text = QString::fromUtf8(file.readAll());
    if (entryValue(text, QStringLiteral("Hidden")) == QLatin1String("true")
        || entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) == QLatin1String("false"))
        return NotRegistered;
    return Enabled;
}

bool LoginItemService::registerAndReturnError(QString& error) const
{
    // The autostart folder may not exist yet. QSaveFile writes a temporary file, and commit
    // replaces the entry only when everything was written, so a failed write leaves any old entry
    // untouched.
    QDir().mkpath(QFileInfo(entryPath_).absolutePath());
    QSaveFile file(entryPath_);
    if (!file.open(QIODevice::WriteOnly) || file.write(desktopEntry().toUtf8()) < 0 || !file.commit()) {
        error = file.errorString();
        return false;
    }
    return true;
}

bool LoginItemService::unregisterAndReturnError(QString& error) const
{
    QFile file(entryPath_);
    // An entry that is already gone counts as removed.
    if (!file.exists() || file.remove())
        return true;
    error = file.errorString();
    return false;
}

void LoginItemService::openSystemSettingsLoginItems() const
{
    // Opens the autostart folder with the desktop's handler for local folders.
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(entryPath_).absolutePath()));
}

}
