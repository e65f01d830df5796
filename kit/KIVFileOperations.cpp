#include "kit/KIVFileOperations.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/xattr.h>
#include <unistd.h>

namespace KIV {

namespace {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

std::filesystem::path fsPath(const QFileInfo& file)
{
    return std::filesystem::path(QFile::encodeName(file.absoluteFilePath()).toStdString());
}

}

bool createHardLink(const QFileInfo& link, const QFileInfo& existing, QString& errorText)
{
    const QByteArray from = QFile::encodeName(existing.absoluteFilePath());
    const QByteArray to = QFile::encodeName(link.absoluteFilePath());
    if (::link(from.constData(), to.constData()) == 0)
        return true;
    errorText = systemErrorText(errno);
    return false;
}

bool deleteViaNSWorkspace(const QFileInfo& file, QString& errorText)
{
    const std::filesystem::path path = fsPath(file);
    std::error_code error;
    // remove_all is content with a path that is not there; the file manager is not.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) {
        errorText = systemErrorText(error ? error.value() : ENOENT);
        return false;
    }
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
    if (size < 1)
        return std::nullopt;
    QByteArray bytes(size, Qt::Uninitialized);
    const ssize_t read = ::getxattr(file.constData(), attribute.constData(), bytes.data(), size_t(size));
    if (read < 1)
        return std::nullopt;
    bytes.truncate(read);
    return bytes;
}

bool isExecutable(const QFileInfo& file)
{
    return ::access(QFile::encodeName(file.absoluteFilePath()).constData(), X_OK) == 0;
}

}
