/*
 * Lets the application read and write the Smart Power Nap flag through the command-line tool in
 * its bundle. loadSettings checks the system version and the tool file, runs "get Enabled" and
 * reads the flag from the output. saveScript returns a shell command that sets the flag as a bool,
 * with the tool path escaped by shellPath, and an empty string when needsSaving() reports nothing
 * to save.
 */
#include "tracking/actions/Wakegate.h"

#include "fw/Shell.h"
#include "fw/Text.h"
#include "kit/KIVFolders.h"
#include "kit/KIVSystem.h"

#include <QDir>
#include <QFileInfo>

namespace {

const QString kErrorSystemTooOld = QStringLiteral("Smart Power Nap is only available on macOS 14 Sonoma or newer.");
const QString kErrorHelperMissing = QStringLiteral("Helper is missing");
const QString kErrorHelperPermissions = QStringLiteral("Helper can not launched, due to permissions issues.");

}

QString Wakegate::toolPath()
{
    return QDir(KIV::folderMacOS(kit::application()).absoluteFilePath()).filePath(QStringLiteral("Wakegate"));
}

std::shared_ptr<Wakegate> Wakegate::loadSettings(QString& error)
{
    if (!KIV::operatingSystemIsAtLeastVersion(14, 0, 0)) {
        error = kErrorSystemTooOld;
        return nullptr;
    }
    const QString tool = toolPath();
    const QFileInfo info(tool);
    if (!info.exists()) {
        error = kErrorHelperMissing;
        return nullptr;
    }
    if (!info.isFile() || !info.isExecutable()) {
        error = kErrorHelperPermissions;
        return nullptr;
    }

    fw::Shell shell;
    shell.Execute(tool, {QStringLiteral("get"), QStringLiteral("Enabled")});
    const QString output = shell.Result();
    // On a nonzero exit the tool's output is its one-line error message, which becomes `error`
    // after trimming.
    if (shell.ExitCode() != 0) {
        error = output.trimmed();
        return nullptr;
    }
    bool enabled = false;
    // A line whose part before the first colon matches Enabled sets the flag from whether the
    // trimmed rest matches "true"; the last such line wins. Example: "Enabled:true" gives true,
    // "Enabled:1" gives false.
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon >= 0 && fw::eq(line.left(colon), QStringLiteral("Enabled")))
            enabled = fw::eq(line.mid(colon + 1).trimmed(), QStringLiteral("true"));
    }
    return std::shared_ptr<Wakegate>(new Wakegate(enabled));
}

QString Wakegate::saveScript() const
{
    if (!needsSaving())
        return {};
    return shellPath(toolPath()) + QStringLiteral(" set Enabled ") + (enabled ? QStringLiteral("true") : QStringLiteral("false"))
        + QStringLiteral(" bool");
}

QString Wakegate::shellPath(const QString& path)
{
    if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
        QString quoted = path;
        quoted.replace(QLatin1Char('\''), QStringLiteral("'\\''"));
        return QLatin1Char('\'') + quoted + QLatin1Char('\'');
    }
    QString escaped;
    escaped.reserve(path.size() * 2);
    for (const QChar c : path) {
        const bool plain = c.isLetterOrNumber() || QStringLiteral("/._-+,:@%").contains(c) || c.unicode() > 0x7f;
        if (!plain)
            escaped += QLatin1Char('\\');
        escaped += c;
    }
    return escaped;
}
