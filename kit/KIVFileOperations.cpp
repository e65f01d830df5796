/*
 * Carries out operations a QFileInfo lacks through system calls, Qt and the file manager.
 * System-call failures become text through strerror or the error_code's message and are written to
 * errorText. moveToTrash tries Qt's trash first, falls back to the script from moveToTrashScript,
 * and then asks a FileReference where the item went. The extended-attribute functions share
 * xattrSystemName, which puts "user." before every program name.
 */
#include "kit/KIVFileOperations.h"

#include "bridge/FileReference.h"
#include "bridge/nsAppKit.h"
#include "kit/KIVAppleScript.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/xattr.h>
#include <unistd.h>

namespace KIV {

namespace {

QString fileErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::filesystem::path fsPath(const QFileInfo& file)
{
    // The path goes through Qt's file-name encoding, so non-ASCII names reach the file system as
    // Qt itself would write them.
    return std::filesystem::path(QFile::encodeName(file.absoluteFilePath()).toStdString());
}

// The Trash in the user's data folder, made when missing. Qt's trash needs it: without
// it Qt may move the item into a folder relative to the working directory instead.
bool homeTrashIsReady()
{
    const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Trash");
    // Both subfolders must exist; mkpath also returns true when they already do.
    return QDir().mkpath(trash + QStringLiteral("/files")) && QDir().mkpath(trash + QStringLiteral("/info"));
}

}

QString moveToTrashScript(const QString& path, const QString& applicationName)
{
    const QStringList lines{
        QStringLiteral("Tell Application \"Finder\""),
        QStringLiteral("activate"),
        QStringLiteral("move posix file ") + appleScriptQuoted(path) + QStringLiteral(" to the Trash"),
        QStringLiteral("End Tell"),
        QString(),
        QStringLiteral("Tell application ") + appleScriptQuoted(applicationName),
        QStringLiteral("activate"),
        QStringLiteral("End Tell"),
    };
    // The lines are joined with carriage returns. The empty line separates the two Tell blocks,
    // and the second block brings this application back to the front.
    return lines.join(u'\r');
}

std::optional<QFileInfo> moveToTrash(const QFileInfo& file, QString& errorText)
{
    const QString path = file.absoluteFilePath();
    // Taken before anything moves, so it can tell where the file manager put the item.
    const FileReference reference(path);
    QString pathInTrash;
    // Qt's trash is tried only when the home Trash is ready, and the location it reports becomes
    // the result.
    if (homeTrashIsReady() && QFile::moveToTrash(path, &pathInTrash))
        return QFileInfo(pathInTrash);

    QString scriptText;
    const QString script = moveToTrashScript(path, ns::RunningApplication::current()->localizedName());
    // A nonzero result from the script runner counts as failure, and the script's text becomes the
    // reason.
    if (appleScriptExecute(script, scriptText) != 0) {
        errorText = scriptText;
        return std::nullopt;
    }
    // The file manager may report success for an item it left alone.
    const QString now = reference.currentPath();
    if (now.isEmpty() || now.compare(path, Qt::CaseInsensitive) == 0) {
        errorText = QStringLiteral("Operation aborted");
        return std::nullopt;
    }
    return QFileInfo(now);
}

bool createHardLink(const QFileInfo& link, const QFileInfo& existing, QString& errorText)
{
    const QByteArray from = QFile::encodeName(existing.absoluteFilePath());
    const QByteArray to = QFile::encodeName(link.absoluteFilePath());
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    // errno from link() is read immediately, before any other call can change it.
    errorText = fileErrorText(errno);
    return false;
}

bool deleteViaNSWorkspace(const QFileInfo& file, QString& errorText)
{
    const std::filesystem::path path = fsPath(file);
    std::error_code error;
    // remove_all is content with a path that is not there; the file manager is not.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        // symlink_status does not follow a final link, so a dangling link still counts as present.
        // A missing path reports ENOENT unless the status call gave an error of its own.
        errorText = fileErrorText(error ? error.value() : ENOENT);
        return false;
    }
    // remove_all deletes a folder with everything inside it, and a link itself rather than its
    // target.
    std::filesystem::remove_all(path, error);
    if (!error)
        return true;
    errorText = QString::fromLocal8Bit(error.message().c_str());
    return false;
}

QByteArray xattrSystemName(const QString& name)
{
    return "user." + name.toUtf8();
}

bool xattrSet(const QString& path, const QString& name, const QByteArray& data)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = xattrSystemName(name);
    // The write flag follows this check: XATTR_REPLACE for an attribute that exists, XATTR_CREATE
    // otherwise.
    const bool exists = ::getxattr(file.constData(), attribute.constData(), nullptr, 0) >= 0;
    return ::lsetxattr(file.constData(), attribute.constData(), data.constData(), size_t(data.size()),
                       exists ? XATTR_REPLACE : XATTR_CREATE)
           == 0;
}

std::optional<QByteArray> xattrGet(const QString& path, const QString& name)
{
    const QByteArray file = QFile::encodeName(path);
    const QByteArray attribute = xattrSystemName(name);
    const ssize_t size = ::getxattr(file.constData(), attribute.constData(), nullptr, 0);
    // A size of 0 (an empty attribute) or -1 (missing, or an error) gives nothing.
    if (size < 1)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t read = ::getxattr(file.constData(), attribute.constData(), bytes.data(), size_t(size));
    // The second read can fail or return fewer bytes if the attribute changed after the size
    // query, so the array is cut to what arrived.
    if (read < 1)
        return std::nullopt;
    bytes.truncate(read);
    return bytes;
}

bool isExecutable(const QFileInfo& file)
{
    // access() checks the process's real user and group ids, not the effective ones.
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), X_OK) == 0;
}

}
