/*
 * Finds the program's helper folders and maps the commands in table() to files of the given name
 * in the libexec folder. Any other program name is returned unchanged.
 */
#include "platform/ToolTable.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

namespace platform {

namespace {

const QHash<QString, QString>& table()
{
    // Absolute paths and bare names of pmset and log both map, so either spelling resolves to the
    // same file.
    static const QHash<QString, QString> entries{
        {"/usr/bin/pmset", "pmset"}, {"pmset", "pmset"}, {"/usr/bin/log", "log"}, {"log", "log"},
        {"/bin/ps", "ps"},
        {"/System/Library/CoreServices/Installer.app/Contents/MacOS/Installer", "installer"}};
    return entries;
}

}

QString libexecDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("NOCTURO_LIBEXEC_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    // Without the variable, the running executable's folder is used when it holds powerd, and
    // otherwise ../libexec/nocturo beside it: /opt/x/bin/app gives /opt/x/libexec/nocturo.
    const QString executable = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString executableFolder = executable.section(QLatin1Char('/'), 0, -2);
    if (QFileInfo::exists(executableFolder + QStringLiteral("/powerd")))
        return executableFolder;
    return QDir::cleanPath(executableFolder + QStringLiteral("/../libexec/nocturo"));
}

QString shareDirectory()
{
    const QString fromEnvironment = qEnvironmentVariable("NOCTURO_SHARE_DIR");
    if (!fromEnvironment.isEmpty())
        return QDir::cleanPath(fromEnvironment);
    // With the default libexec folder /opt/x/libexec/nocturo, this gives /opt/x/share/nocturo.
    return QDir::cleanPath(libexecDirectory() + QStringLiteral("/../../share/nocturo"));
}

QString resolveCommand(const QString& program)
{
    const auto found = table().constFind(program);
    if (found == table().constEnd())
        return program;
    return standInPath(found.value());
}

QString standInPath(const QString& name)
{
    return libexecDirectory() + QLatin1Char('/') + name;
}

}
