/*
 * Resolves a document's file either through a FileReference that follows it or through the file
 * URL kept as the handle. nativePath chooses between the two. name, parent, folderitemValue and
 * isValid each derive their answer from that path.
 */
#include "bridge/folderitemReference.h"

#include "bridge/nsValues.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

folderitemReference::folderitemReference(const QFileInfo& file, bool fixedPath)
    : originalPath(file.absoluteFilePath())
    , useFixedPath(fixedPath)
{
    if (file.exists() && !fixedPath)
        reference_ = FileReference(originalPath);
    setHandle(ns::URL::fileURLWithPath(originalPath, file.isDir()).get());
}

// The parent's originalPath and reference_ stay empty, so its nativePath comes from the URL alone.
folderitemReference::folderitemReference(ns::URL* parentURL)
    : OSObject(parentURL, true)
{
}

folderitemReference::~folderitemReference() = default;

ns::URL* folderitemReference::url() const
{
    return ns::cast<ns::URL>(Handle());
}

QString folderitemReference::nativePath() const
{
    // With no followed file, the answer is the URL's path: the original path, or the folder path
    // for a parent.
    if (reference_.isEmpty())
        return url() ? url()->path() : QString();
    const QString current = reference_.currentPath();
    if (!current.isEmpty())
        return current;
    return QFileInfo::exists(originalPath) ? originalPath : QString();
}

std::optional<QFileInfo> folderitemReference::folderitemValue() const
{
    const QString path = nativePath();
    if (path.isEmpty())
        return std::nullopt;
    return QFileInfo(path);
}

QString folderitemReference::name() const
{
    const QString path = nativePath();
    if (!path.isEmpty() && QFileInfo::exists(path))
        return QFileInfo(path).fileName();
    // When nothing is at the path, the name still comes from the last component of the URL's path.
    return url() ? QFileInfo(url()->path()).fileName() : QString();
}

QString folderitemReference::displayName() const
{
    return name();
}

std::shared_ptr<folderitemReference> folderitemReference::parent() const
{
    const QString path = nativePath();
    if (path.isEmpty() || !QFileInfo::exists(path))
        return nullptr;
    const auto parentURL = ns::URL::fileURLWithPath(QFileInfo(path).absolutePath(), true);
    return std::shared_ptr<folderitemReference>(new folderitemReference(parentURL.get()));
}

bool folderitemReference::isValid(QString& errorText) const
{
    const QString path = nativePath();
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) {
        // stat sets errno on failure; an empty path is reported as if no such file exists.
        const int error = path.isEmpty() ? ENOENT : errno;
        errorText = QString::fromLocal8Bit(std::strerror(error));
        return false;
    }
    errorText.clear();
    return true;
}
