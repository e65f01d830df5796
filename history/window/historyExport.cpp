/*
 * Exports the live history database through a save panel. runExport asks for a destination, and
 * kindFor picks a Zip archive or a plain copy from that destination's type. exportHistory then
 * hands over to exportArchive or exportCopy. Both start with snapshotInto, which copies the
 * database with SQLite's online backup over a separate read-only connection. The archive path
 * snapshots into a temporary directory and zips that file with libzip; the copy path snapshots
 * into a hidden temporary file beside the destination and renames it into place. Failures come
 * back as exportResult with a SQLite, libzip or errno number, which runExport logs and shows.
 */
#include "history/window/historyExport.h"

#include "fw/DialogRequest.h"
#include "kit/ApplicationInfo.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/KIVTypeIdentifiers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <sqlite3.h>
#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace historyExport {

namespace {

const QString kExportContext = QStringLiteral("sleepHistoryViewer.FileExport");
const QString kZipFailedMessage = QStringLiteral("Exporting the Sleep History as a Zip file failed.");
const QString kCopyFailedMessage = QStringLiteral("Exporting the Sleep History failed.");
// How long the snapshot waits for a writer that is committing; a writer that keeps its
// lock longer makes the export fail rather than hang the window.
constexpr int kSnapshotBusyMilliseconds = 2000;

// A failed result; a default-constructed exportResult stands for success.
exportResult failed(int number, const QString& message)
{
    return {false, {number, message}};
}

// The handle can be null when opening could not even allocate a connection, so the message then
// comes from the result code alone; masking with 0xff reduces an extended code to its primary one,
// for example 266 (SQLITE_IOERR_READ) to 10.
exportResult sqliteFailure(sqlite3* handle, int rc)
{
    const QString message = handle ? QString::fromUtf8(sqlite3_errmsg(handle)) : QString::fromUtf8(sqlite3_errstr(rc));
    return failed(rc & 0xff, message);
}

// Copies the committed state of the history into `target` page by page in one step, so
// the whole copy is read inside one read transaction. A separate read-only connection
// is used because the live connection would also copy its own uncommitted changes.
exportResult snapshotInto(const QString& liveDatabaseFile, const QString& target)
{
    sqlite3* source = nullptr;
    sqlite3* copy = nullptr;
    // sqlite3_close_v2 does nothing for a null handle, so this can run at any stage; a handle from
    // a failed open must still be closed.
    const auto closeBoth = [&] {
        sqlite3_close_v2(source);
        sqlite3_close_v2(copy);
    };
    // A missing file is reported as ENOENT together with its path, instead of as the engine's
    // generic cannot-open error.
    if (!QFileInfo(liveDatabaseFile).isFile())
        return failed(ENOENT, QString::fromLocal8Bit(std::strerror(ENOENT)) + QStringLiteral(": ") + liveDatabaseFile);
    int rc = sqlite3_open_v2(QFile::encodeName(liveDatabaseFile).constData(), &source, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
        // The message is read before closing, because it lives in the connection that closeBoth
        // releases.
        const exportResult result = sqliteFailure(source, rc);
        closeBoth();
        return result;
    }
    sqlite3_busy_timeout(source, kSnapshotBusyMilliseconds);
    // For the archive the target is a new path in a fresh directory; for the copy it is the empty
    // temporary file, which SQLite takes as an empty database to fill.
    rc = sqlite3_open_v2(QFile::encodeName(target).constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                         nullptr);
    if (rc != SQLITE_OK) {
        const exportResult result = sqliteFailure(copy, rc);
        closeBoth();
        return result;
    }
    // Backup errors are recorded on the destination connection, which is why copy's error code and
    // message are used.
    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", source, "main");
    if (!backup) {
        const exportResult result = sqliteFailure(copy, sqlite3_errcode(copy));
        closeBoth();
        return result;
    }
    // A page count of -1 copies every page in one step, so the whole snapshot comes from a single
    // read transaction.
    rc = sqlite3_backup_step(backup, -1);
    sqlite3_backup_finish(backup);
    // Any result other than SQLITE_DONE, such as a busy source that outlasted the timeout, leaves
    // the snapshot incomplete.
    if (rc != SQLITE_DONE) {
        const exportResult result = failed(rc & 0xff, QString::fromUtf8(sqlite3_errstr(rc)));
        closeBoth();
        return result;
    }
    closeBoth();
    return {};
}

exportResult zipFailure(zip_error_t* error)
{
    const int number = zip_error_code_zip(error);
    const QString message = QString::fromUtf8(zip_error_strerror(error));
    return failed(number, message);
}

// libzip writes the archive beside the destination and renames it into place at
// zip_close, so a failed archive leaves no partial file and an older one untouched.
exportResult writeArchive(const QString& snapshot, const QString& destination)
{
    int openError = 0;
    zip_t* archive = zip_open(QFile::encodeName(destination).constData(), ZIP_CREATE | ZIP_TRUNCATE, &openError);
    if (!archive) {
        // zip_open reports failure only as an integer code, so it is wrapped in a zip_error_t to
        // get its message.
        zip_error_t error;
        zip_error_init_with_code(&error, openError);
        const exportResult result = zipFailure(&error);
        zip_error_fini(&error);
        return result;
    }
    zip_error_t sourceError;
    zip_error_init(&sourceError);
    zip_source_t* source = zip_source_file_create(QFile::encodeName(snapshot).constData(), 0, -1, &sourceError);
    if (!source) {
        const exportResult result = zipFailure(&sourceError);
        zip_error_fini(&sourceError);
        // zip_discard frees the archive without writing anything, so the destination is left as it
        // was.
        zip_discard(archive);
        return result;
    }
    zip_error_fini(&sourceError);
    const QByteArray entry = archiveEntryName(destination).toUtf8();
    if (zip_file_add(archive, entry.constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
        // When zip_file_add fails, the source still belongs to the caller and has to be freed
        // here.
        zip_source_free(source);
        const exportResult result = zipFailure(zip_get_error(archive));
        zip_discard(archive);
        return result;
    }
    // zip_close frees the archive only on success; after a failure the archive is still open and
    // is discarded.
    if (zip_close(archive) != 0) {
        const exportResult result = zipFailure(zip_get_error(archive));
        zip_discard(archive);
        return result;
    }
    return {};
}

exportResult exportArchive(const QString& liveDatabaseFile, const QString& destination)
{
    // The scratch directory and its snapshot are removed when this function returns, which is
    // after zip_close has read the snapshot file.
    QTemporaryDir scratch;
    if (!scratch.isValid())
        return failed(errno, scratch.errorString());
    // The snapshot carries the entry name, so the file inside the archive is named after the
    // destination, for example "Backup.zip" holding "Backup." plus the history extension.
    const QString snapshot = scratch.filePath(archiveEntryName(destination));
    const exportResult taken = snapshotInto(liveDatabaseFile, snapshot);
    if (!taken.ok)
        return taken;
    return writeArchive(snapshot, destination);
}

// The copy is taken into a file beside the destination and renamed over it, so the
// destination never holds a partial history.
exportResult exportCopy(const QString& liveDatabaseFile, const QString& destination)
{
    const QFileInfo target(destination);
    // The hidden ".<name>.XXXXXX" file sits in the destination's own directory, so the later
    // rename stays on one file system.
    QTemporaryFile partial(target.absoluteDir().filePath(QStringLiteral(".") + target.fileName() +
                                                        QStringLiteral(".XXXXXX")));
    // EIO stands in when the failed open left errno at zero, so the reported number is never 0.
    if (!partial.open())
        return failed(errno ? errno : EIO, partial.errorString() + QStringLiteral(": ") + target.absolutePath());
    // The file is closed so that SQLite can open the path itself; it remains on disk until the
    // QTemporaryFile is destroyed.
    partial.close();
    const exportResult taken = snapshotInto(liveDatabaseFile, partial.fileName());
    // On failure the QTemporaryFile destructor removes the partial file.
    if (!taken.ok)
        return taken;
    // rename replaces an existing destination in one step, so readers see either the old file or
    // the complete new one.
    if (std::rename(QFile::encodeName(partial.fileName()).constData(), QFile::encodeName(destination).constData()) !=
        0) {
        const int number = errno;
        return failed(number, QString::fromLocal8Bit(std::strerror(number)));
    }
    // The temporary path no longer exists after the rename, so auto-removal is turned off.
    partial.setAutoRemove(false);
    return {};
}

}

QString suggestedName(const QString& computerName, const fw::Date& now)
{
    // Example: a time such as 10:15 becomes "10-15" in the name, because ":" and the two slashes
    // are replaced before ".zip" is appended.
    const QString base = computerName + QStringLiteral(" - ") + now.AbbreviatedDate() + QStringLiteral(" at ") +
                         now.ShortTime();
    const QList<QPair<QVariant, QVariant>> pairs{
        {QStringLiteral(":"), QStringLiteral("-")},
        {QStringLiteral("/"), QStringLiteral("-")},
        {QStringLiteral("\\"), QStringLiteral("-")},
    };
    return KIV::replaceMultiple(base, pairs) + QStringLiteral(".zip");
}

exportKind kindFor(const QString& destination)
{
    const QString type = KIV::UTI(QFileInfo(destination));
    // Any type that conforms to Zip gets an archive, and every other type, including an unknown
    // one, gets a plain copy.
    return KIV::UTTypeConformsTo(type, {FileTypeGroup1::ZipFile().identifier}) ? exportKind::zipArchive
                                                                                 : exportKind::plainCopy;
}

QString archiveEntryName(const QString& destination)
{
    // Only the first extension of the sleep-history file type is used.
    return KIV::nameWithoutExtension(QFileInfo(destination)) + QStringLiteral(".") +
           FileTypeGroup1::sleepHistory().extensions.constFirst();
}

exportResult exportHistory(const QString& liveDatabaseFile, const QString& destination, exportKind kind)
{
    return kind == exportKind::zipArchive ? exportArchive(liveDatabaseFile, destination)
                                          : exportCopy(liveDatabaseFile, destination);
}

bool runExport(QWidget* window, const QString& liveDatabaseFile)
{
    fw::DialogRequest request;
    request.kind = fw::DialogKind::SaveFile;
    request.within = window;
    request.suggestedName = suggestedName(KIV::infoComputerName(kit::application()), fw::Date());
    // The combined filter string is split on ";;" into one entry per file type for the save panel.
    request.fileTypes = (FileTypeGroup1::ZipFile() + FileTypeGroup1::sleepHistory()).filter().split(QStringLiteral(";;"));
    const fw::DialogAnswer answer = KIV::runDialog(request);
    // Only a cancel or an empty path returns false; any export that was attempted returns true,
    // whether it worked or not.
    if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
        return false;

    const QString destination = answer.path;
    const exportKind kind = kindFor(destination);
    const exportResult result = exportHistory(liveDatabaseFile, destination, kind);
    if (!result.ok) {
        const QString detail = QString::number(result.error.number) + QStringLiteral(" \"") + result.error.message +
                               QStringLiteral("\".");
        // The log line and the dialog text name the engine that failed, chosen by the export kind.
        if (kind == exportKind::zipArchive) {
            KIV::log(kExportContext + QStringLiteral(" Zip failed ") + detail + QStringLiteral(" ") + destination);
            KIV::msgBoxError(kZipFailedMessage, QStringLiteral("Zip gave the following error ") + detail,
                             kExportContext, QFileInfo(liveDatabaseFile));
        } else {
            KIV::log(kExportContext + QStringLiteral(" copy failed ") + detail + QStringLiteral(" ") + destination);
            KIV::msgBoxError(kCopyFailedMessage, QStringLiteral("The copy gave the following error ") + detail,
                             kExportContext, QFileInfo(liveDatabaseFile));
        }
    }
    // Whatever exists at the destination is revealed, which after a failed export is the untouched
    // older file.
    if (QFileInfo::exists(destination))
        KIV::showInFinder(QFileInfo(destination));
    return true;
}

}
