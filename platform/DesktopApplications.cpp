#include "platform/DesktopApplications.h"

#include "fw/Text.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

#include <functional>

namespace platform {

namespace {

// Reads the keys of the [Desktop Entry] group; false for an entry that is no visible
// application.
bool readEntry(const QString& path, DesktopApplication& app)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&file);
    bool inEntry = false;
    bool isApplication = false;
    bool hidden = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(u'[')) {
            inEntry = line == u"[Desktop Entry]";
            continue;
        }
        if (!inEntry || line.startsWith(u'#'))
            continue;
        const qsizetype equals = line.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == u"Name")
            app.name = value;
        else if (key == u"Icon")
            app.icon = value;
        else if (key == u"Type")
            isApplication = value == u"Application";
        else if (key == u"Hidden")
            hidden = value == u"true";
    }
    app.desktopFile = path;
    return isApplication && !hidden;
}

// Visits every entry once: an ID found in an earlier data folder hides the same ID in a
// later one, as the desktop does. The visitor returns false to stop.
void forEachApplication(const std::function<bool(const DesktopApplication&)>& visit)
{
    QSet<QString> seen;
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation)) {
        const QDir root(folder);
        QDirIterator it(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QString id = root.relativeFilePath(path);
            id.chop(8);
            id.replace(u'/', u'-');
            if (seen.contains(id))
                continue;
            seen.insert(id);
            DesktopApplication app;
            app.id = id;
            if (readEntry(path, app) && !visit(app))
                return;
        }
    }
}

} // namespace

std::optional<DesktopApplication> applicationWithIdentifier(const QString& identifier)
{
    std::optional<DesktopApplication> found;
    if (identifier.isEmpty())
        return found;
    forEachApplication([&](const DesktopApplication& app) {
        if (fw::eq(app.id, identifier))
            found = app;
        return !found;
    });
    return found;
}

std::vector<DesktopApplication> applicationsNamed(const QString& name)
{
    std::vector<DesktopApplication> found;
    if (name.isEmpty())
        return found;
    forEachApplication([&](const DesktopApplication& app) {
        if (app.name == name)
            found.push_back(app);
        return true;
    });
    return found;
}

QString iconFile(const QString& icon)
{
    if (icon.isEmpty())
        return {};
    if (QFileInfo(icon).isAbsolute())
        return QFileInfo::exists(icon) ? icon : QString();
    // An icon name never holds a path; one that does is not looked up.
    if (icon.contains(u'/') || icon == u"." || icon == u"..")
        return {};

    static const char* const sizes[] = {"scalable", "256x256", "128x128", "96x96", "64x64", "48x48", "32x32"};
    static const char* const extensions[] = {".svg", ".png", ".xpm"};
    const QStringList dataFolders = QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation);
    for (const QString& data : dataFolders) {
        for (const char* size : sizes) {
            for (const char* extension : extensions) {
                const QString path = data + QStringLiteral("/icons/hicolor/") + QLatin1String(size)
                                     + QStringLiteral("/apps/") + icon + QLatin1String(extension);
                if (QFileInfo::exists(path))
                    return path;
            }
        }
    }
    for (const QString& data : dataFolders) {
        for (const char* extension : extensions) {
            const QString path = data + QStringLiteral("/pixmaps/") + icon + QLatin1String(extension);
            if (QFileInfo::exists(path))
                return path;
        }
    }
    return {};
}

}
