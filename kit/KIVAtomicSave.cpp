/*
 * Saves through a private folder: atomicSaveLocation makes one with mkdtemp beside the
 * destination, the bytes are written and fsynced into it, and atomicSaveReplace renames the file
 * over the destination, syncs the destination's folder and removes the private folder. writeToFile
 * chains these steps for a JSON value and removes its folder on each failure; OpenAsJSONItem reads
 * a file whole and parses it. POSIX failures travel as IOException built from errno and become
 * errorText through IOExceptionMessageMake.
 */
#include "kit/KIVAtomicSave.h"

#include "kit/KIVFileErrors.h"
#include "kit/KIVSystem.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace KIV {

namespace {

QString systemErrorText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Writes all bytes and flushes them to the disk before the rename makes them visible.
void writeWholeFile(const QString& path, const QByteArray& bytes)
{
    // Mode 0666 is narrowed by the process's umask; O_TRUNC empties a file already at the path.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0)
        throw IOException(errno);
    qsizetype written = 0;
    // write may take only part of the buffer: with 100 bytes and a first write of 60, the next
    // call writes the remaining 40 from offset 60; EINTR retries the call.
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw IOException(error);
        }
        written += n;
    }
    // The descriptor is closed even when the flush fails; the first failure is the one reported.
    const int syncError = ::fsync(fd) == 0 ? 0 : errno;
    const int closeError = ::close(fd) == 0 ? 0 : errno;
    if (syncError != 0 || closeError != 0)
        throw IOException(syncError != 0 ? syncError : closeError);
}

QByteArray readWholeFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw IOException(errno);
    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        // Reads in 64 KiB chunks until read returns 0, retrying on EINTR.
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            throw IOException(error);
        }
        if (n == 0)
            break;
        bytes.append(buffer, n);
    }
    ::close(fd);
    return bytes;
}

// Makes the rename itself durable.
void syncFolder(const QString& folder)
{
    // A failure to open or sync the folder is ignored; the rename has already happened.
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}

std::optional<QFileInfo> atomicSaveLocation(const std::optional<QFileInfo>& destination, bool create,
                                            QString& errorText)
{
    QString reference;
    if (destination) {
        reference = destination->absoluteFilePath();
    } else {
        reference = QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);
        if (reference.isEmpty()) {
            errorText = QStringLiteral("Destination: ") + systemErrorText(ENOENT);
            return std::nullopt;
        }
    }
    // Beside the destination, so the final rename never crosses a volume.
    const QString parent = QFileInfo(reference).absolutePath();
    // mkdtemp replaces XXXXXX with characters that make the name unique and creates the folder;
    // for /home/u/Docs/a.json the folder goes into /home/u/Docs. With no destination the Desktop
    // path is the reference, so the folder lands in the Desktop's parent.
    QByteArray pattern = QFile::encodeName(parent + QStringLiteral("/.nocturo-save-XXXXXX"));
    if (!::mkdtemp(pattern.data())) {
        const int error = errno;
        errorText = QStringLiteral("Temp: ") + systemErrorText(error);
        if (useDetailedLogging)
            log(QStringLiteral("KIV.atomicSaveLocation ") + systemErrorText(error) + QStringLiteral(" (errno ")
                + QString::number(error) + QStringLiteral(") making a folder in ") + parent);
        return std::nullopt;
    }
    // With create false the folder is removed at once, so the returned path names nothing yet.
    if (!create)
        ::rmdir(pattern.constData());
    return QFileInfo(QFile::decodeName(pattern));
}

bool atomicSaveReplace(const QFileInfo& destination, const QFileInfo& withItem, QString& errorText,
                       bool deleteTemporaryFolder)
{
    // Taken before the checks; it is used only for the removal at the end.
    const QString temporaryFolder = withItem.absolutePath();
    if (withItem.filePath().isEmpty()) {
        errorText = QStringLiteral("Can't resolve withItem \"") + withItem.filePath() + QStringLiteral("\".");
        return false;
    }
    if (destination.filePath().isEmpty()) {
        errorText = QStringLiteral("Can't resolve destination \"") + destination.filePath() + QStringLiteral("\".");
        return false;
    }
    const QString target = destination.absoluteFilePath();
    const QByteArray from = QFile::encodeName(withItem.absoluteFilePath());
    const QByteArray to = QFile::encodeName(target);
    struct stat old {};
    // Only an existing regular file lends its permission bits to the new file; otherwise the new
    // file keeps the mode it was created with.
    if (::stat(to.constData(), &old) == 0 && S_ISREG(old.st_mode))
        ::chmod(from.constData(), old.st_mode & 07777);
    // rename replaces the destination in one step on the same volume; on failure the destination
    // is left as it was and the temporary item stays for the caller to remove.
    if (::rename(from.constData(), to.constData()) != 0) {
        errorText = systemErrorText(errno);
        return false;
    }
    syncFolder(QFileInfo(target).absolutePath());
    if (deleteTemporaryFolder)
        QDir(temporaryFolder).removeRecursively();
    return true;
}

bool writeToFile(const QJsonValue& json, const QFileInfo& file, QString& errorText, bool compact)
{
    std::optional<QFileInfo> folder = atomicSaveLocation(file, true, errorText);
    if (!folder) {
        // A folder of our own inside the shared temporary folder, never the shared
        // folder itself, where anyone may have put a file or link of the same name.
        // What atomicSaveLocation wrote stays in errorText.
        QString unused;
        folder = atomicSaveLocation(QFileInfo(QDir::tempPath() + QStringLiteral("/save")), true, unused);
        if (!folder)
            return false;
    }
    const QString folderPath = folder->absoluteFilePath();
    // The temporary file carries the destination's name, so the rename changes only its folder.
    const QFileInfo temporary(folderPath + u'/' + file.fileName());
    // A failed save leaves the destination as it was and no folder of ours behind.
    auto discard = [&] { QDir(folderPath).removeRecursively(); };

    if (!json.isObject() && !json.isArray()) {
        errorText = QStringLiteral("1 A JSON item is an object or an array.");
        discard();
        return false;
    }
    const QJsonDocument document = json.isObject() ? QJsonDocument(json.toObject()) : QJsonDocument(json.toArray());
    try {
        QDir().mkpath(folderPath);
        writeWholeFile(temporary.absoluteFilePath(),
                       document.toJson(compact ? QJsonDocument::Compact : QJsonDocument::Indented));
    } catch (const IOException& failure) {
        errorText = IOExceptionMessageMake(failure, temporary);
        discard();
        return false;
    }
    // On success atomicSaveReplace removes the folder itself; on failure discard does.
    if (!atomicSaveReplace(file, temporary, errorText, true)) {
        discard();
        return false;
    }
    return true;
}

std::optional<QJsonValue> OpenAsJSONItem(const std::optional<QFileInfo>& file, QString& errorText)
{
    if (!file) {
        errorText = QStringLiteral("No file");
        return std::nullopt;
    }
    // A new QFileInfo reads the file system now instead of values cached in the caller's object.
    const QFileInfo info(file->absoluteFilePath());
    if (!info.exists()) {
        errorText = u'"' + info.fileName() + QStringLiteral("\" doesn't exist.");
        return std::nullopt;
    }
    if (info.isDir()) {
        errorText = u'"' + info.fileName() + QStringLiteral("\" is actually a folder.");
        return std::nullopt;
    }
    QByteArray bytes;
    try {
        bytes = readWholeFile(info.absoluteFilePath());
    } catch (const IOException& failure) {
        errorText = IOExceptionMessageMake(failure, info);
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    if (parseError.error != QJsonParseError::NoError) {
        errorText = parseError.errorString();
        return std::nullopt;
    }
    // Anything that is not an array is taken as the object.
    if (document.isArray())
        return QJsonValue(document.array());
    return QJsonValue(document.object());
}

}
