/*
 * Keeps one local file matching the remote resource at URL, using TALNLight's request events.
 * syncWithFile starts a sync. A missing file, or one with no stored remote date, is downloaded at
 * once. Otherwise a HEAD is sent, and receivedHeaders compares the server's Last-Modified with the
 * date kept in an extended attribute of the file. A download lands in a temporary file beside the
 * target; receivedFile lets onValidateFile decide, then atomically replaces the local file and
 * stores the new date. connectionStatus records each stage, and onComplete closes the paths
 * through receivedHeaders, receivedFile and Error.
 */
#include "update/TALNFileSync.h"

#include "fw/Text.h"
#include "kit/KIVAtomicSave.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFileOperations.h"
#include "kit/KIVSystem.h"

#include <QDir>

const QString TALNFileSync::kRemoteDateAttribute = QStringLiteral("com.kelvane.remoteModDate");

QString TALNFileSync::storedDate() const
{
    // No file has been given yet, so there is no attribute to read.
    if (!localFile)
        return {};
    const std::optional<QByteArray> bytes = KIV::xattrGet(localFile->absoluteFilePath(), kRemoteDateAttribute);
    // Read as Latin-1 because receivedFile writes the date with toLatin1; an absent attribute
    // gives an empty string.
    return bytes ? QString::fromLatin1(*bytes) : QString();
}

QString TALNFileSync::localFileLastDate()
{
    // A file that doesn't exist yet has no date, and that is not treated as an error.
    if (!localFile || !QFileInfo::exists(localFile->absoluteFilePath()))
        return {};
    const QString date = storedDate();
    // The file exists but carries no stored date, which the dialog reports; the empty date is
    // still returned.
    if (date.isEmpty())
        KIV::msgBoxError(QStringLiteral("File Sync Error"),
                         QStringLiteral("The local version of the file vanished while we were comparing dates"),
                         QStringLiteral("TALNFileSync.localFileLastDate.Get"), *localFile);
    return date;
}

void TALNFileSync::logAction(const QString& line) const
{
    if (logActions)
        KIV::log(line);
}

void TALNFileSync::raiseComplete()
{
    if (onComplete)
        onComplete();
}

void TALNFileSync::syncWithFile(const QFileInfo& file)
{
    // started holds until the HEAD or the download moves it on.
    connectionStatus = started;
    // Set before any branch, since storedDate, downloadToTempFile and receivedFile all read it.
    localFile = file;
    if (!QFileInfo::exists(file.absoluteFilePath())) {
        logAction(QStringLiteral("TALNFileSync.syncWithFile file doesn't exist"));
        downloadToTempFile();
        return;
    }
    // A stored date is the only thing a HEAD can be compared with; without one the file is fetched
    // again.
    if (!storedDate().isEmpty()) {
        logAction(QStringLiteral("TALNFileSync.syncWithFile requesting remote headers"));
        getHeaders();
    } else {
        logAction(QStringLiteral("TALNFileSync.syncWithFile unable to remote mod date"));
        downloadToTempFile();
    }
}

void TALNFileSync::receivedHeaders(Socket, const QVariantMap& attributes, const QString&, int)
{
    // Every request made by createNewSocket carries "command"; when it is absent the sync is
    // marked failed and onComplete is not raised.
    if (!attributes.contains(QStringLiteral("command"))) {
        KIV::log(QStringLiteral("TALNFileSync.receivedHeaders \"command\" was not found in the objAttributes dictionary."));
        connectionStatus = failed;
        return;
    }
    // The base reports headers for GET replies too; only the HEAD's headers decide whether to
    // download.
    if (!fw::eq(attributes.value(QStringLiteral("command")).toString(), QStringLiteral("HEAD")))
        return;
    // A stored date gone since the sync began (the file or its attribute removed) means
    // the copy can no longer be trusted as current: fetch it again.
    const QString stored = storedDate();
    // remoteModificationDate was set from Last-Modified by the base just before this call; only an
    // exact match with the stored text keeps the current file.
    if (stored.isEmpty() || !fw::eq(stored, remoteModificationDate)) {
        downloadToTempFile();
        return;
    }
    logAction(QStringLiteral("TALNFileSync.receivedHeaders header suggests file hasn't changed"));
    connectionStatus = current;
    raiseComplete();
}

void TALNFileSync::downloadToTempFile()
{
    logAction(QStringLiteral("TALNFileSync.downloadToTempFile requesting remote file"));
    QString error;
    // Without a folder for the temporary copy the sync fails with code -1, raising onSyncError
    // only.
    const std::optional<QFileInfo> folder = KIV::atomicSaveLocation(localFile, true, error);
    if (!folder) {
        connectionStatus = failed;
        if (onSyncError)
            onSyncError(-1, error);
        return;
    }
    connectionStatus = downloading;
    if (onUpdatingLocalContent)
        onUpdatingLocalContent();
    // The temporary file keeps the local file's name inside that folder, e.g. folder/feed.json for
    // feed.json.
    tempFile = QFileInfo(QDir(folder->absoluteFilePath()).filePath(localFile->fileName()));
    getFile(*tempFile);
}

void TALNFileSync::receivedFile(Socket, const QVariantMap&, const QString&, int, const QFileInfo& file)
{
    // With no handler the download is refused, so the local file is only replaced when a validator
    // accepts it.
    const bool accepted = onValidateFile ? onValidateFile(file) : false;
    if (accepted) {
        QString error;
        if (KIV::atomicSaveReplace(*localFile, *tempFile, error, true)) {
            logAction(QStringLiteral("TALNFileSync.receivedFile downloaded remote file"));
            // The date is stored only after the replace succeeds, so a later sync's HEAD is
            // compared with the copy actually on disk.
            KIV::xattrSet(localFile->absoluteFilePath(), kRemoteDateAttribute, remoteModificationDate.toLatin1());
            connectionStatus = current;
            raiseComplete();
        } else {
            connectionStatus = failed;
            // Code -2 marks a replace that failed.
            if (onSyncError)
                onSyncError(-2, error);
            raiseComplete();
        }
        return;
    }
    connectionStatus = failed;
    QString ignored;
    // A refused download is removed along with its folder; deletion errors are ignored.
    KIV::deleteViaNSWorkspace(*tempFile, ignored);
    KIV::deleteViaNSWorkspace(QFileInfo(tempFile->absolutePath()), ignored);
    raiseComplete();
}

void TALNFileSync::Error(Socket, const QVariantMap&, qint64 code, const QString& message)
{
    logAction(QStringLiteral("TALNFileSync.Error ") + message);
    connectionStatus = failed;
    // A download that failed leaves nothing behind to be mistaken for the feed.
    if (tempFile) {
        QString ignored;
        if (QFileInfo::exists(tempFile->absoluteFilePath()))
            KIV::deleteViaNSWorkspace(*tempFile, ignored);
        KIV::deleteViaNSWorkspace(QFileInfo(tempFile->absolutePath()), ignored);
        tempFile.reset();
    }
    if (onSyncError)
        onSyncError(code, message);
    raiseComplete();
}

// Left empty, so in-memory bodies never reach onReceivedContent for this class; a sync only uses
// HEAD and file downloads.
void TALNFileSync::receivedContent(Socket, const QVariantMap&, const QString&, int, const QByteArray&) {}
