#pragma once
// Installed applications that a test chooses: the data folders point at a temporary
// folder that holds only the desktop entries the test adds.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

class DesktopEntries {
public:
    DesktopEntries() : savedHome_(qgetenv("XDG_DATA_HOME")), savedDirs_(qgetenv("XDG_DATA_DIRS"))
    {
        QDir(dir_.path()).mkpath(QStringLiteral("system/applications"));
        qputenv("XDG_DATA_HOME", (dir_.path() + "/home").toUtf8());
        qputenv("XDG_DATA_DIRS", (dir_.path() + "/system").toUtf8());
    }
    ~DesktopEntries()
    {
        restore("XDG_DATA_HOME", savedHome_);
        restore("XDG_DATA_DIRS", savedDirs_);
    }
    DesktopEntries(const DesktopEntries&) = delete;
    DesktopEntries& operator=(const DesktopEntries&) = delete;

    QString path() const { return dir_.path(); }

    // Writes "<id>.desktop" with the [Desktop Entry] lines given.
    void add(const QString& id, const QByteArray& lines)
    {
        QFile file(dir_.path() + "/system/applications/" + id + ".desktop");
        if (file.open(QIODevice::WriteOnly))
            file.write("[Desktop Entry]\nType=Application\n" + lines);
    }

private:
    static void restore(const char* name, const QByteArray& value)
    {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }

    QTemporaryDir dir_;
    QByteArray savedHome_;
    QByteArray savedDirs_;
};
