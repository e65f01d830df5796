/*
 * Wraps one O_PATH descriptor that the object owns and closes; currentPath asks the kernel,
 * through /proc/self/fd, for the name the file has now.
 */
#include "bridge/FileReference.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

FileReference::FileReference(const QString& path)
    : fd_(::open(QFile::encodeName(path).constData(), O_PATH | O_CLOEXEC))
{
}

FileReference::~FileReference()
{
    if (fd_ >= 0)
        ::close(fd_);
}

FileReference::FileReference(FileReference&& other) noexcept
    : fd_(std::exchange(other.fd_, -1))
{
}

FileReference& FileReference::operator=(FileReference&& other) noexcept
{
    // Swapping hands this object's old descriptor to the source, which closes it when destroyed.
    std::swap(fd_, other.fd_);
    return *this;
}

QString FileReference::currentPath() const
{
    if (fd_ < 0)
        return {};
    struct stat info {};
    // A deleted file has no name left to report.
    if (::fstat(fd_, &info) != 0 || info.st_nlink == 0)
        return {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd_);
    QByteArray target(4096, Qt::Uninitialized);
    const ssize_t length = ::readlink(link.constData(), target.data(), size_t(target.size()));
    if (length <= 0 || length >= target.size())
        return {};
    target.truncate(length);
    return QFile::decodeName(target);
}
