// What the user does with an offered release: the options pull-down, the Update button,
// Reset Cache; and the archive download and the hand-over to the Installer they start.
#include "update/ui/KUUpdateEngineV9.h"

#include "fw/Text.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVDurations.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVFileOperations.h"
#include "kit/KIVInfo.h"
#include "kit/KIVTypeIdentifiers.h"
#include "kit/KIVSystem.h"
#include "bridge/AppKitImages.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "update/InstallHandover.h"
#include "update/ReleaseNotes.h"

#include <QDesktopServices>
#include <QDir>
#include <QProgressBar>
#include <QStackedWidget>
#include <QUrl>

#include <cstdio>

// Draws the notes into the text area's own document in the window's font, with the text colour for
// the body and the palette's Mid colour as the second colour.
void KUUpdateEngineV9::renderNotes(const QString& notes)
{
    renderReleaseNotes(*changeInformation->document(), notes, font(), palette().color(QPalette::Text),
                       palette().color(QPalette::Mid));
}

namespace {

// The image of each options row: the system symbol from macOS 11 on, the named image
// before. Where the desktop has no stand-in for a symbol, our own drawing of it (shipped
// among the resources as "<symbol>Template") takes its place.
struct updateOptionRowImage {
    const char* tag;
    const char* symbol;
    const char* named;
};
constexpr updateOptionRowImage kUpdateOptionRowImages[] = {
    {"now", "arrow.triangle.2.circlepath", "NSSynchronize"},
    {"download", "square.and.arrow.down", "NSTransferDownload"},
    {"moveUpdateFile", "folder", "NSToolbarFolderMoveTo"},
    // The menu's semibold weight is drawn into our eye.
    {"ignore", "eye.slash", "NSCircleDelete"},
    {"prefs", "gearshape", "NSImageNamePreferencesGeneral"},
};

// Returns a 16 by 16 image for the row whose tag is given, or nullptr when no entry has that tag
// or no image is found. Separators and the face row carry no tag, so they match nothing and keep
// no image.
ns::Ref<ns::Image> updateOptionImageFor(const QString& tag, bool atLeastBigSur)
{
    for (const updateOptionRowImage& row : kUpdateOptionRowImages) {
        if (tag != QLatin1String(row.tag))
            continue;
        ns::Ref<ns::Image> image;
        if (atLeastBigSur) {
            // From Big Sur on, the system symbol is tried first; when it is missing, the resource
            // named after the symbol plus "Template" is tried.
            image = AppKit::systemSymbol(QLatin1String(row.symbol));
            if (!image)
                image = AppKit::NSImage_withName(QLatin1String(row.symbol) + QStringLiteral("Template"));
        } else {
            image = AppKit::NSImage_withName(QLatin1String(row.named));
        }
        // Every image found is scaled and padded to 16 by 16, so rows line up whatever size the
        // source image has.
        return image ? AppKit::NSImage_scaleAndPadToSize(image.get(), 16, 16) : nullptr;
    }
    return nullptr;
}

}

// Rebuilds the pull-down from the current release. Row 0 is the gear face, row 1 a separator, and
// then come the action rows, the Ignore row and Settings. The signal blocker keeps clear() and
// AddRow from raising Change, which would otherwise run optionsButton_Change on a half-built list.
void KUUpdateEngineV9::rebuildOptionsButton()
{
    const QSignalBlocker quiet(optionsButton);
    optionsButton->clear();
    optionsButton->AddRow(QString());
    // The face keeps its untinted image under kSourceImageRole, so applyTemplateImages can tint it
    // again whenever the appearance changes.
    optionsButton->setItemData(0, optionsFaceImage, kSourceImageRole);
    addMenuRow(*optionsButton, QStringLiteral("-"));
    const std::int64_t size = currentInteger("c");
    // A size of 0 or less means the release has no archive to fetch. "Update Now" is then offered
    // only when a link "u" exists, and choosing it opens that link instead of downloading.
    if (size <= 0) {
        if (!currentText("u").isEmpty()) {
            optionsButton->AddRow(QStringLiteral("Update Now"), QStringLiteral("now"));
            addMenuRow(*optionsButton, QStringLiteral("-"));
        }
    } else {
        optionsButton->AddRow(QStringLiteral("Update Now"), QStringLiteral("now"));
        // When a valid archive is already on disk, the row moves that file instead of fetching it
        // again.
        if (haveAlreadyDownloadThisFile())
            optionsButton->AddRow(QStringLiteral("Save this update..."), QStringLiteral("moveUpdateFile"));
        else
            optionsButton->AddRow(QStringLiteral("Download this update..."), QStringLiteral("download"));
        addMenuRow(*optionsButton, QStringLiteral("-"));
    }
    optionsButton->AddRow(QStringLiteral("Ignore Version ") + currentText("v"), QStringLiteral("ignore"));
    const bool ignored = fw::eq(ignoreUpdateID(), currentText("h"));
    // The Ignore row, the last row added so far, shows a check mark while this release's "h" is
    // the one stored as ignored.
    optionsButton->setItemData(optionsButton->RowCount() - 1, ignored ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
    addMenuRow(*optionsButton, QStringLiteral("-"));
    optionsButton->AddRow(QStringLiteral("Settings"), QStringLiteral("prefs"));

    const bool atLeastBigSur = KIV::operatingSystemisAtLeastBigSur;
    // Images start at row 2, since the face has its own image and row 1 is a separator.
    for (int row = 2; row < optionsButton->RowCount(); ++row) {
        if (const ns::Ref<ns::Image> image = updateOptionImageFor(optionsButton->RowTag(row).toString(), atLeastBigSur))
            optionsButton->setItemData(row, image->image(), kSourceImageRole);
    }
    applyTemplateImages();
    // Selecting row 0 keeps the gear face showing after the rebuild.
    optionsButton->setListIndex(0);
}

// Runs the option chosen from the pull-down. The row's tag is read first, because the selection is
// put back on row 0 straight away.
void KUUpdateEngineV9::optionsButton_Change()
{
    const QString tag = optionsButton->RowTag(optionsButton->ListIndex()).toString();
    {
        // A pull-down: the gear row shows again once a row was chosen.
        const QSignalBlocker quiet(optionsButton);
        // Blocked, so that moving back to row 0 does not raise Change and call this handler again.
        optionsButton->setListIndex(0);
    }
    // Row 0 has an empty tag, so coming back to the face runs nothing.
    if (!currentUpdate || tag.isEmpty())
        return;
    // The archive name is the last path segment of the link. For example, ".../files/App.pkg"
    // gives "App.pkg".
    const QString archiveName = currentText("u").section(QLatin1Char('/'), -1);
    // Asks for a save location, suggesting the archive name, with a file-type filter built from
    // its extension when it has one. Cancel or an empty path gives nullopt.
    auto askForLocation = [&]() -> std::optional<QFileInfo> {
        fw::DialogRequest request;
        request.kind = fw::DialogKind::SaveFile;
        request.suggestedName = archiveName;
        const QString extension = KIV::nameExtension(archiveName);
        if (!extension.isEmpty())
            request.fileTypes = {extension + QStringLiteral(" (*.") + extension + QLatin1Char(')')};
        request.within = this;
        const fw::DialogAnswer answer = KIV::runDialog(request);
        if (answer.button == fw::DialogButton::Cancel || answer.path.isEmpty())
            return std::nullopt;
        return QFileInfo(answer.path);
    };

    if (fw::eq(tag, QStringLiteral("now"))) {
        // A release without an archive size has nothing to install here, so its link is opened in
        // the browser instead.
        if (currentInteger("c") <= 0) {
            QDesktopServices::openUrl(QUrl(currentText("u")));
            return;
        }
        if (haveAlreadyDownloadThisFile()) {
            performUpdate(*mdownloadedFile);
            return;
        }
        // With a cache folder, the archive goes there without a prompt. Any older file of the same
        // name is removed first, so the download does not collide with it.
        if (const std::optional<QFileInfo> folder = cacheFolder()) {
            const QString target = QDir(folder->absoluteFilePath()).filePath(archiveName);
            QFile::remove(target);
            downloadRemoteArchive(QFileInfo(target));
        } else if (const std::optional<QFileInfo> chosen = askForLocation()) {
            downloadRemoteArchive(*chosen);
        }
    } else if (fw::eq(tag, QStringLiteral("download")) || fw::eq(tag, QStringLiteral("moveUpdateFile"))) {
        const std::optional<QFileInfo> chosen = askForLocation();
        if (!chosen)
            return;
        if (!haveAlreadyDownloadThisFile()) {
            downloadRemoteArchive(*chosen);
            return;
        }
        addToLog(QStringLiteral("KUUpdateEngineV9.optionsButton.Change moving file to ") + chosen->absoluteFilePath());
        // QFile::rename does not overwrite, so any file already at the chosen path is removed
        // first.
        QFile::remove(chosen->absoluteFilePath());
        if (QFile::rename(mdownloadedFile->absoluteFilePath(), chosen->absoluteFilePath())) {
            // Only a successful move updates the stored file, which is then revealed in the
            // Finder.
            setDownloadedFile(QFileInfo(chosen->absoluteFilePath()));
            KIV::showInFinder(*mdownloadedFile);
        }
    } else if (fw::eq(tag, QStringLiteral("later"))) {
        close();
    } else if (fw::eq(tag, QStringLiteral("ignore"))) {
        // Choosing Ignore on the release that is already ignored undoes it: the release counts as
        // available again under its "b" value, and the check mark goes.
        if (fw::eq(ignoreUpdateID(), currentText("h"))) {
            setUpdateAvailable(currentText("b"));
            setIgnoreUpdateID(QString());
            rebuildOptionsButton();
            return;
        }
        fw::DialogRequest request;
        request.message = QStringLiteral("Are you sure you want to ignore this version?");
        request.explanation = QStringLiteral("You will no longer be notified about this update, \nthis update will still "
                                             "appear when selecting \"") +
                              kMenuCaptionCheckForUpdates() + QStringLiteral("\" from the ") +
                              KIV::infoLocalizedAppName(kit::application()) + QStringLiteral(" menu.");
        request.actionCaption = QStringLiteral("Ignore");
        request.cancelCaption = fw::DialogRequest::kCancel;
        request.within = this;
        // Anything other than the Ignore button, such as Cancel, leaves the settings untouched.
        if (KIV::runDialog(request).button != fw::DialogButton::Action)
            return;
        // Stores this release's "h" as ignored and clears the available-update marker, then
        // rebuilds so that the check mark shows.
        setIgnoreUpdateID(currentText("h"));
        setUpdateAvailable(QString());
        rebuildOptionsButton();
    } else if (fw::eq(tag, QStringLiteral("prefs"))) {
        showPreferences();
    }
}

// One button with two roles, told apart by its caption: Cancel while a download runs, Update once
// an archive has arrived. Any other caption, or Update with no archive known, does nothing.
void KUUpdateEngineV9::buttonUpdateAction_Action()
{
    const QString caption = buttonUpdateAction->text();
    if (fw::eq(caption, kCaptionCancel())) {
        addToLog(QStringLiteral("Cancelling the download..."));
        // Cancelling puts back the offer view that downloadRemoteArchive replaced: the notes at a
        // 400-point content height, the options button instead of this one, and the offer's title
        // and subtitle.
        changeInformation->show();
        resizeContent(width(), 400);
        buttonUpdateAction->hide();
        optionsButton->show();
        downloadProgress->hide();
        // The rate timer stops and isDownloading drops, so progressCalculator_Action writes
        // nothing more into the subtitle.
        progressCalculator.setRunMode(fw::Timer::RunModes::Off);
        downloader->disconnect();
        isDownloading = false;
        updateTitle->setText(currentText("v") + QStringLiteral(" is now available for this Mac."));
        const QString version = QStringLiteral("Current version is ") + KIV::infoVersionString(kit::application()) +
                                QStringLiteral(".");
        const std::int64_t size = currentInteger("c");
        // The subtitle gives the archive size only when the release states one. For example, a
        // positive "c" gives the formatted size, then "download.", then the current version.
        updateSubTitle->setText(size > 0 ? KIV::formatBytes(static_cast<std::uint64_t>(size)) +
                                               QStringLiteral(" download. ") + version
                                         : version);
        return;
    }
    if (!fw::eq(caption, kCaptionUpdate()) || !mdownloadedFile)
        return;
    // Option-click reveals the downloaded archive in the Finder instead of installing it.
    if (optionHeldNow()) {
        KIV::showInFinder(*mdownloadedFile);
        return;
    }
    const QString type = KIV::UTI(*mdownloadedFile);
    // Only files whose type conforms to an installer package go to the Installer. Any other type
    // gets manual steps and is revealed in the Finder.
    if (KIV::UTTypeConformsTo(type, {QStringLiteral("com.apple.installer-package-archive")})) {
        performUpdate(*mdownloadedFile);
        return;
    }
    const QString name = KIV::infoLocalizedAppName(kit::application());
    fw::DialogRequest request;
    request.message = QStringLiteral("Please manually install this update.");
    request.explanation = QStringLiteral("This version of ") + name + QStringLiteral(" doesn't know how to install this \"") +
                          type + QStringLiteral("\", so please perfom a manual update.\n1. Quit \"") + name +
                          QStringLiteral("\".\n2. Double click the file \"") + mdownloadedFile->fileName() +
                          QStringLiteral("\".");
    request.within = this;
    KIV::runDialog(request);
    KIV::showInFinder(*mdownloadedFile);
}

// Option-click reveals the cache folder when there is one. A plain click moves the downloaded
// archive, the stored feed file and the cache folder to the Trash, and clears the feed data kept
// in memory.
void KUUpdateEngineV9::prefsResetCache_Action()
{
    const std::optional<QFileInfo> folder = cacheFolder();
    if (optionHeldNow() && folder) {
        KIV::showInFinder(*folder);
        return;
    }
    // Called for its side effect: when the stored download path still validates, mdownloadedFile
    // is filled in, so that this archive is trashed too.
    haveAlreadyDownloadThisFile();
    QString ignored;
    if (mdownloadedFile && mdownloadedFile->exists()) {
        // Trashing failures are collected in a string that is never read, so each step runs
        // regardless of the others.
        KIV::moveToTrash(*mdownloadedFile, ignored);
        setDownloadedFile(std::nullopt);
    }
    updateData.clear();
    if (fileSync->localFile && fileSync->localFile->exists())
        KIV::moveToTrash(*fileSync->localFile, ignored);
    PrefsLastDataUpdate->setText(QString());
    if (folder && folder->exists()) {
        KIV::moveToTrash(*folder, ignored);
        // Runs only after the folder itself was trashed, so that a later cacheFolder call starts
        // from scratch.
        resetCacheFolderForTesting();
    }
}

// ---- Archive download -------------------------------------------------------------------

void KUUpdateEngineV9::downloadRemoteArchive(const QFileInfo& destination)
{
    // Hides the notes and shrinks the content to 20 points below where the notes began, leaving
    // only the title, the progress bar and the button.
    changeInformation->hide();
    resizeContent(width(), changeInformation->Top() + 20);
    buttonUpdateAction->show();
    // The Cancel button takes the options button's place at the same top edge. It is not the
    // default, so Return does not cancel.
    buttonUpdateAction->setTop(optionsButton->Top());
    buttonUpdateAction->setText(kCaptionCancel());
    buttonUpdateAction->setDefault(false);
    optionsButton->hide();
    downloadProgress->show();
    // A 0 to 0 range shows a busy bar. The bar becomes a percentage only once the headers announce
    // the expected size.
    downloadProgress->setRange(0, 0);
    updateTitle->setText(QStringLiteral("Downloading version \"") + currentText("v") + QStringLiteral("\"..."));
    updateSubTitle->setText(QStringLiteral("Calculating time remaining..."));
    // The rate baseline goes back to 0, so the first tick counts every byte received so far.
    downloadProgressLastValue = 0;
    // Repeating ticks every 1000 ms, as set when the form is built, feed the rate and time-left
    // text until the download ends, fails or is cancelled.
    progressCalculator.setRunMode(fw::Timer::RunModes::Multiple);
    isDownloading = true;
    addToLog(QStringLiteral("KUUpdateEngineV9.downloadRemoteArchive downloading \"") + currentText("u") +
             QStringLiteral("\" to \"") + destination.absoluteFilePath() + QStringLiteral("\"."));
    // The expectation built from the current release goes with the request.
    downloader->start(currentText("u"), destination, currentExpectation());
}

// Runs once per timer period while downloading. It turns the bytes gained since the last tick into
// a rate and an estimate of the time left.
void KUUpdateEngineV9::progressCalculator_Action()
{
    if (!isDownloading)
        return;
    // The difference of the unsigned counters is read as signed, so a counter that went backwards
    // gives a negative delta. Such a tick, like a tick without progress, is skipped and keeps the
    // old baseline.
    const auto delta = static_cast<std::int64_t>(downloadProgressCurrentValue - downloadProgressLastValue);
    if (delta <= 0)
        return;
    // For example, with a 1000 ms period, 2,000,000 new bytes give 2,000,000 bytes per second.
    // With 10,000,000 total and 4,000,000 received, that leaves 3 seconds.
    const double seconds = progressCalculator.Period() / 1000.0;
    const double rate = static_cast<double>(delta) / seconds;
    const double remaining =
        static_cast<double>(static_cast<std::int64_t>(downloadProgressTotalSize - downloadProgressCurrentValue)) / rate;
    updateSubTitle->setText(KIV::formatBytes(downloadProgressCurrentValue) + QStringLiteral(" of ") +
                            KIV::formatBytes(downloadProgressTotalSize) + QStringLiteral(" at ") +
                            KIV::formatBytes(static_cast<std::uint64_t>(rate)) + QStringLiteral("ps. ") +
                            KIV::formatTimeDuration(remaining, 4) + QStringLiteral(" remaining..."));
    // The baseline moves only after a tick that showed progress.
    downloadProgressLastValue = downloadProgressCurrentValue;
}

// Called when the archive has arrived. It stops the rate timer and stores the file, and the Cancel
// button becomes Update.
void KUUpdateEngineV9::downloader_FileReceived(const QString&, const QFileInfo& file)
{
    isDownloading = false;
    progressCalculator.setRunMode(fw::Timer::RunModes::Off);
    addToLog(QStringLiteral("File download finished, checking..."));
    addToLog(QStringLiteral("Storing a reference to the download file"));
    setDownloadedFile(file);
    updateTitle->setText(QStringLiteral("Downloaded version ") + currentText("v"));
    updateSubTitle->setText(QStringLiteral("Click \"Update\" when ready to install."));
    buttonUpdateAction->setText(kCaptionUpdate());
    // Update becomes the default button, so Return starts the install.
    buttonUpdateAction->setDefault(true);
    downloadProgress->hide();
}

// Reports whether the stored download path names a file that matches the current release. Only on
// success is mdownloadedFile set; otherwise it is left as it was.
bool KUUpdateEngineV9::haveAlreadyDownloadThisFile()
{
    const QString stored = lastDownloadedFile();
    if (stored.isEmpty()) {
        addToLog(QStringLiteral("KUUpdateEngineV9.haveAlreadyDownloadThisFile no path"));
        return false;
    }
    QString error;
    // The path is stored as a URL string and read back as a local file.
    const QFileInfo file(QUrl(stored).toLocalFile());
    // Without a current release, or with a release of size 0 or less, there is nothing to check
    // the file against.
    if (!currentUpdate || currentInteger("c") <= 0) {
        addToLog(QStringLiteral("KUUpdateEngineV9.haveAlreadyDownloadThisFile no release to compare with"));
        return false;
    }
    // The file must satisfy the current release's expectation; the reason for a mismatch goes to
    // the log.
    if (!validateDownloadedFile(file, currentExpectation(), error)) {
        addToLog(QStringLiteral("KUUpdateEngineV9.haveAlreadyDownloadThisFile ") + error);
        return false;
    }
    mdownloadedFile = file;
    return true;
}

// Hands the archive to the Installer, or to the test hook when one is set. On failure it shows an
// error and reveals the file so the user can open it by hand.
void KUUpdateEngineV9::performUpdate(const QFileInfo& archive)
{
    addToLog(QStringLiteral("KUUpdateEngineV9.performUpdate ") + KIV::shortpath(archive.absoluteFilePath()));
    QString error;
    const bool opened = installerLauncher ? installerLauncher(archive, error) : openWithInstaller(archive, error);
    if (!opened) {
        KIV::msgBoxError(QStringLiteral("Unable to launch the update file \"") + archive.fileName() + QStringLiteral("\"."),
                         QStringLiteral("The macOS has prevented us from automatically launching this update file, "
                                        "please manually double click it to open it."),
                         QStringLiteral("KUUpdateEngineV9.performUpdate"), std::nullopt);
        KIV::showInFinder(archive);
    }
    // Whether or not the hand-over worked, the window hides and a single safeQuit tick, 100 ms
    // later, quits the application.
    hide();
    safeQuit.setRunMode(fw::Timer::RunModes::Single);
}
