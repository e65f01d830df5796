/*
 * Tries a plain rename first and falls back to copyIntoPlace only when the rename fails with
 * EXDEV. The original is removed only after the copy has been synced and renamed into place. Every
 * rename goes through a process-wide Renamer that tests may set; without one it is std::rename.
 * leftoverCompanion reports the first SQLite side file found, -journal before -wal, or an empty
 * string.
 */
#include "preferences/historyFileMove.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace historyFileMove {

namespace {

Renamer& historyFileRenamer()
{
    static Renamer renamer;
    return renamer;
}

bool renameFile(const QString& from, const QString& to)
{
    // An empty std::function tests false, so std::rename serves until a test installs a Renamer.
    if (const Renamer& replaced = historyFileRenamer())
        return replaced(from, to);
    return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

// Copies into a temporary file beside the destination, makes it durable, then renames
// it over the destination, so the destination is either absent or whole.
bool copyIntoPlace(const QString& from, const QString& to, QString& error)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly)) {
        error = source.errorString();
        return false;
    }
    QTemporaryFile copy(QFileInfo(to).absolutePath() + QStringLiteral("/.nocturo-backup-XXXXXX"));
    if (!copy.open()) {
        error = copy.errorString();
        return false;
    }
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && source.error() != QFileDevice::NoError) {
            error = source.errorString();
            return false;
        }
        if (copy.write(chunk) != chunk.size()) {
            error = copy.errorString();
            return false;
        }
    }
    // flush only hands the bytes to the kernel, and fsync makes them durable before the rename
    // gives them the destination's name.
    if (!copy.flush() || ::fsync(copy.handle()) != 0) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    copy.setPermissions(source.permissions());
    if (!renameFile(copy.fileName(), to)) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Until here the QTemporaryFile deletes itself on return, so each failure above leaves nothing
    // beside the destination. Once the file is renamed, that removal is switched off.
    copy.setAutoRemove(false);
    return true;
}

}

bool move(const QString& from, const QString& to, QString& error)
{
    if (!QFileInfo(from).isFile()) {
        error = QStringLiteral("The history file is missing: ") + from;
        return false;
    }
    // canonicalFilePath is empty for a path that does not exist, so this only catches a
    // destination that exists and resolves to the history file itself.
    if (QFileInfo(from).canonicalFilePath() == QFileInfo(to).canonicalFilePath()) {
        error = QStringLiteral("The backup cannot replace the history file itself.");
        return false;
    }
    // errno is cleared so that the EXDEV test sees only what this rename set.
    errno = 0;
    if (renameFile(from, to))
        return true;
    if (errno != EXDEV) {
        error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!copyIntoPlace(from, to, error))
        return false;
    // The backup is whole on the disk: only now may the history go.
    if (!QFile::remove(from)) {
        error = QStringLiteral("The backup was made, but the history file could not be removed: ") + from;
        return false;
    }
    return true;
}

QString leftoverCompanion(const QString& database)
{
    for (const char* suffix : {"-journal", "-wal"}) {
        const QString companion = database + QLatin1String(suffix);
        if (QFileInfo::exists(companion))
            return companion;
    }
    return {};
}

void setRenamerForTesting(Renamer renamer)
{
    historyFileRenamer() = std::move(renamer);
}

}
