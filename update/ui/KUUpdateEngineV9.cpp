/*
 * Checks for, picks and shows the one update release offered to this Mac, in a single shared
 * window. checkAtLaunch, checkNow and the menu item all go through sharedUpdateWindow and run().
 * run() either uses feed text already placed in updateData, or points fileSync at the feed address
 * and syncs it into a file in the caches folder. fileSync_validateFile decides whether a download
 * may replace the cached feed, and fileSync_complete reads the result into updateData.
 * processUpdateData then builds a FeedContext from the fields Open filled in and shows one of
 * three outcomes: the error page (page 0), a quiet close in silent mode, or the details page (page
 * 2), whose text comes from currentUpdate.
 */
#include "update/ui/KUUpdateEngineV9.h"

#include "fw/Text.h"
#include "fw/ui/Application.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/MainMenuBar.h"
#include "fw/ui/PopupMenu.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/TextArea.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFileNames.h"
#include "kit/KIVFileOperations.h"
#include "kit/KIVFolders.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "kit/ui/MainMenuBar.h"
#include "platform/SystemInfo.h"
#include "bridge/AppKitImages.h"
#include "bridge/macOSSystem.h"
#include "controls/dressing/ProgressWheel.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsAppKit.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVDurations.h"

#include <QApplication>
#include <QMenuBar>
#include <QScrollBar>
#include <QDir>
#include <QProgressBar>
#include <QScreen>
#include <QStyle>
#include <QStackedWidget>
#include <QUrl>

bool KUUpdateEngineV9::optionHeldNow()
{
    // An installed optionKeyDown callback takes precedence over asking the system. Without one,
    // the live Option key state is read as Qt's AltModifier.
    if (optionKeyDown)
        return optionKeyDown();
    return QGuiApplication::queryKeyboardModifiers().testFlag(Qt::AltModifier);
}

KUUpdateEngineV9::KUUpdateEngineV9()
{
    // Closing deletes the window, so sharedUpdateWindow creates a fresh one afterwards instead of
    // reusing it.
    setAttribute(Qt::WA_DeleteOnClose);
    setMenuBar(&MainMenuBar::instance());
    setWindowTitle(QStringLiteral("Untitled"));
    // The sizes add contentOrigin().y(), so 400 and 200 are the heights of the content area below
    // that origin, not of the whole window.
    resize(600, 400 + contentOrigin().y());
    setMinimumSize(400, 200 + contentOrigin().y());
    setMaximumSize(32000, 32000);
    // resize above runs before createControls builds the page panel, which is why placePagePanel
    // and updateLayout check for missing controls.
    createControls();
}

KUUpdateEngineV9::~KUUpdateEngineV9() = default;

// ---- Entry points ---------------------------------------------------------------------

KUUpdateEngineV9* KUUpdateEngineV9::sharedUpdateWindow()
{
    // The existing window is reused only while it is open; otherwise a new one replaces it, so
    // there is never more than one update window in use.
    if (msharedUpdateWindow && msharedUpdateWindow->isOpen())
        return msharedUpdateWindow.data();
    msharedUpdateWindow = fw::Window::create<KUUpdateEngineV9>();
    return msharedUpdateWindow.data();
}

void KUUpdateEngineV9::setMenuitem(fw::MenuItem* item)
{
    mmenuitem = item;
    item->setText(kMenuCaptionCheckForUpdates());
    // Auto-enabling is turned off and the item is enabled once, so it stays available; the handler
    // returns true to mark the command as handled.
    item->setAutoEnabled(false);
    item->setEnabled(true);
    if (fw::Application* app = fw::Application::instance())
        app->AddMenuHandler(item->Name(), [] {
            checkNow();
            return true;
        });
}

void KUUpdateEngineV9::checkAtLaunch()
{
    addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch currentBuild: ") + buildDateAtGMT().SQLDateTime());
    // This holds the "b" value (a GMT SQL date-time) that processUpdateData stored for the last
    // release it found and did not ignore.
    const QString offered = storedUpdateAvailable();
    if (!offered.isEmpty()) {
        fw::Date date;
        // A zero offset makes the stored text read as GMT, the same basis as buildDateAtGMT.
        date.setGMTOffset(0);
        bool readable = true;
        // Unreadable stored text is logged as it stands and treated as an expired offer.
        try {
            date.setSQLDateTime(offered);
        } catch (const fw::UnsupportedFormatException&) {
            readable = false;
        }
        addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch update: ") + (readable ? date.SQLDateTime() : offered));
        // The offer stays valid only while the release is newer than the running build. Once that
        // release is installed, its date is no longer greater, so the offer is cleared. In either
        // valid branch the return skips the scheduled check.
        if (readable && date.TotalSeconds() > buildDateAtGMT().TotalSeconds()) {
            addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch updateAvailable message still valid."));
            if (showIfUpdatesFoundWhileOnSilent) {
                KUUpdateEngineV9* window = sharedUpdateWindow();
                window->hide();
                window->run();
            } else {
                mupdateAvailable = true;
                klNotificationCenter::send(QStringLiteral("KUUpdateEngineV9.updateAvailable"), true, QVariant());
            }
            return;
        }
        addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch update is not valid"));
        setUpdateAvailable(QString());

        const QString last = lastDownloadedFile();
        addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch lastDownloadedFile: \"") + last + QStringLiteral("\"."));
        const QFileInfo file(QUrl(last).toLocalFile());
        const std::optional<QFileInfo> folder = cacheFolder();
        // The saved value is a URL converted to a local path. The file is trashed only when its
        // folder, after cleanPath, is the cache folder itself, so a path pointing anywhere else is
        // left alone.
        if (!last.isEmpty() && file.exists() && folder && folder->exists() &&
            QDir::cleanPath(file.absolutePath()) == QDir::cleanPath(folder->absoluteFilePath())) {
            QString error;
            // A failed move to the trash is only logged; the scheduled check still goes ahead.
            if (!KIV::moveToTrash(file, error))
                addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch failed to remove \"") + file.fileName() +
                         QStringLiteral("\", error: ") + error);
            else
                addToLog(QStringLiteral("KUUpdateEngineV9.checkAtLaunch removed \"") + file.fileName() + QStringLiteral("\"."));
        }
    }
    // The schedule decides from the frequency setting and the time of the last check. Its log line
    // is optional.
    const LaunchScheduleDecision decision = launchScheduleDecision(frequency(), lastUpdateCheck(), fw::Date());
    if (!decision.logLine.isEmpty())
        addToLog(decision.logLine);
    if (!decision.check)
        return;
    // The time of this check is written before the check runs.
    if (decision.writeLastCheck)
        setLastUpdateCheck(fw::Date());
    if (updateFileURLDefault.isEmpty()) {
        KIV::log(QStringLiteral("KUUpdateEngineV9.checkAtLaunch NO update file URL specified."));
        return;
    }
    KUUpdateEngineV9* window = sharedUpdateWindow();
    window->hide();
    // Silent mode lets processUpdateData close the hidden window when there is nothing to show.
    window->mode = silent;
    window->run();
}

void KUUpdateEngineV9::checkNow()
{
    KUUpdateEngineV9* window = sharedUpdateWindow();
    window->run();
    KIV::showWhenReady(*window);
}

void KUUpdateEngineV9::run()
{
    // The checking page is shown before any feed is read.
    progressTitle->setText(kCaptionCheckingForUpdates());
    updateProgress();
    fileSync->signingPublicKey = signingPublicKey.toLatin1();
    // Feed text placed in updateData beforehand skips the download entirely.
    if (!updateData.isEmpty()) {
        addToLog(QStringLiteral("KUUpdateEngineV9.run processing passed update data."));
        processUpdateData();
        return;
    }
    if (updateFileURL.isEmpty()) {
        displayError(QStringLiteral("Unable to check for upates"), QStringLiteral("No URL specified for the remote update file."));
        return;
    }
    fileSync->flushCache();
    fileSync->URL = updateFileURL;
    // The cache file is named after the last path segment of the address, e.g. "a/b/feed.json"
    // gives "feed.json". An address ending in '/' gives an empty name, which is refused below.
    const QString name = updateFileURL.section(QLatin1Char('/'), -1);
    QString error;
    const QFileInfo caches = KIV::folderCaches(kit::application(), error);
    if (caches.filePath().isEmpty()) {
        KIV::msgBoxError(QStringLiteral("Unable to perform check as we cannot access our own cache folder"), error,
                         QStringLiteral("KUUpdateEngineV9.run"), std::nullopt);
        return;
    }
    if (name.isEmpty()) {
        displayError(QStringLiteral("Unable to check for upates"), QStringLiteral("The update file's address names no file."));
        return;
    }
    // fileSync downloads into this cache file. It calls fileSync_validateFile and
    // fileSync_complete when it is done.
    fileSync->syncWithFile(QFileInfo(QDir(caches.absoluteFilePath()).filePath(name)));
}

// ---- Window events ----------------------------------------------------------------------

void KUUpdateEngineV9::Open()
{
    resize(500, 200 + contentOrigin().y());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    const fw::Date built = buildDateAtGMT();
    addToLog(QStringLiteral("KUUpdateEngineV9.Open build date at GMT: ") + built.SQLDateTime());
    // These fields are what findMatchingRecord later copies into the FeedContext, so a check uses
    // the values gathered here.
    buildDateTotalSeconds = built.TotalSeconds();
    systemOperatingVersion = makeOperatingSystemVersion(platform::systemInfo().productVersion);
    // The Mac's own processor, not the one this build was made for: a translated build
    // is offered the Mac's native release first.
    systemCPUArchitecture = macOSSystem::architectureShortName(macOSSystem::systemCPUArchitecture());
    appBundleIdentifier = KIV::infoBundleIdentifier(kit::application());
    // Each opening starts again from the default feed address.
    updateFileURL = updateFileURLDefault;
    setWindowTitle(KIV::infoLocalizedAppName(kit::application()) + QStringLiteral(" Updates"));
    if (KIV::operatingSystemisAtLeastBigSur) {
        // The look of macOS 11: the pages on the content background, moved up by 10 points
        // (the menu bar stays above them), the release notes without a frame, and the
        // notes' scrolling followed for their shadow.
        setBackgroundRole(QPalette::Base);
        setAutoFillBackground(true);
        // placePagePanel applies the shift: the panel starts 10 higher and is 10 taller.
        pagePanelShift = 10;
        placePagePanel();
        if (auto* bar = findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly))
            bar->raise();
        changeInformation->setFrameShape(QFrame::NoFrame);
        connect(changeInformation->verticalScrollBar(), &QScrollBar::valueChanged, this,
                [this](int value) { changeInformation_scrolled(value != 0); });
    }
}

bool KUUpdateEngineV9::CancelClose(bool)
{
    // Only an active download asks for confirmation; otherwise closing proceeds.
    if (!isDownloading)
        return false;
    fw::DialogRequest request;
    request.message = QStringLiteral("Are you sure you wish to Close the current download?");
    request.explanation = QStringLiteral("You can restart it at any time, by selecting \"Updates\" from the \"") +
                          KIV::infoLocalizedAppName(kit::application()) + QStringLiteral("\" menu.");
    request.actionCaption = QStringLiteral("Close");
    request.cancelCaption = fw::DialogRequest::kCancel;
    request.within = this;
    // Choosing Cancel returns true, which keeps the window open and the download running.
    if (KIV::runDialog(request).button == fw::DialogButton::Cancel)
        return true;
    // Confirmed: the downloader's connections are dropped and the progress timer is stopped before
    // the window may close.
    downloader->disconnect();
    progressCalculator.setRunMode(fw::Timer::RunModes::Off);
    isDownloading = false;
    return false;
}

bool KUUpdateEngineV9::KeyDown(const QString& key)
{
    // "l" opens the log.
    if (fw::eq(key, QStringLiteral("l"))) {
        showLog();
        return true;
    }
    // Escape presses the cancel button, as it does in a dialog.
    if (key == QChar(27) && buttonUpdateAction->isVisibleTo(this) && buttonUpdateAction->isEnabled() &&
        fw::eq(buttonUpdateAction->text(), kCaptionCancel())) {
        buttonUpdateAction->click();
        return true;
    }
    return false;
}

void KUUpdateEngineV9::Resized()
{
    updateLayout();
}

void KUUpdateEngineV9::resizeEvent(QResizeEvent* event)
{
    // The page panel fills the content area at every size, also the sizes a hidden window
    // is given, which raise no Resized.
    placePagePanel();
    fw::Window::resizeEvent(event);
}

void KUUpdateEngineV9::placePagePanel()
{
    // The panel top is the content origin minus the shift, and its height grows by the same
    // amount, so its bottom always meets the window's bottom edge.
    if (PagePanel1)
        PagePanel1->setGeometry(contentOrigin().x(), contentOrigin().y() - pagePanelShift, width(),
                                height() - contentOrigin().y() + pagePanelShift);
}

void KUUpdateEngineV9::resizeContent(int contentWidth, int contentHeight)
{
    // A height of 0 or less is passed as 0 rather than having the content origin added to it.
    KIV::smoothResize(*this, contentWidth, contentHeight > 0 ? contentHeight + contentOrigin().y() : 0, true);
}

void KUUpdateEngineV9::AddMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileClose"), [this] {
        close();
        return true;
    });
}

// ---- The checking page --------------------------------------------------------------------

void KUUpdateEngineV9::fitTitle()
{
    // The title is sized to its text, so the centring in updateLayout uses the real text width.
    progressTitle->setWidth(progressTitle->sizeHint().width());
}

// Puts page 0 in its busy state: the wheel shows and the error-page icon and buttons are hidden.
void KUUpdateEngineV9::updateProgress()
{
    fitTitle();
    ProgressWheel1->show();
    alertIcon->hide();
    mcheckAgainButton[1]->hide();
    productPageButton->hide();
    preferencesButton->hide();
    PagePanel1->setCurrentIndex(0);
    updateLayout();
}

void KUUpdateEngineV9::updateLayout()
{
    if (!progressTitle)
        return;
    // Page 0: the caution image or the wheel stands beside the title. Busy, the wheel and
    // the title are centred as one group and the message follows the title; with no
    // image at all the hidden wheel is parked so that the title starts 20 from the edge.
    const int panelLeft = PagePanel1->x() - contentOrigin().x();
    const int panelWidth = PagePanel1->width();
    const int wheelWidth = ProgressWheel1->width();
    const bool error = !alertIcon->isHidden();
    const bool busy = !error && !ProgressWheel1->isHidden();
    // With no image, the wheel sits 8 − wheelWidth from the edge, so the title lands at 8 − w + w
    // + 12 = 20.
    int wheelLeft = 8 - wheelWidth;
    if (error)
        wheelLeft = 20;
    else if (busy)
        wheelLeft = int(panelLeft + (panelWidth - (wheelWidth + 12 + progressTitle->Width())) / 2.0);
    ProgressWheel1->setLeft(wheelLeft);
    progressTitle->setLeft(wheelLeft + wheelWidth + 12);
    if (busy) {
        progressTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        progressTitle->setLocks(false, true, false, false);
        progressMessage->setLeft(progressTitle->Left());
        progressMessage->setWidth(progressTitle->Width());
    } else {
        // When not busy, the title stretches to 20 short of the window's right edge.
        progressTitle->setWidth(width() - progressTitle->Left() - 20);
        progressTitle->setAlignment((error ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter);
        progressTitle->setLocks(true, true, true, false);
        // The message of an error stands under its title, wherever the busy layout left it.
        if (error) {
            progressMessage->setLeft(progressTitle->Left());
            progressMessage->setWidth(progressTitle->Width());
        }
    }
    // The caution image always takes the wheel's place.
    alertIcon->setLeft(ProgressWheel1->Left());
    alertIcon->setTop(ProgressWheel1->Top());

    // Page 3: captions and controls centred as one block, the buttons centred below.
    const int total = mprefsLabel[0]->Width() + 12 + prefsFrequencyMenu->Width();
    mprefsLabel[0]->setLeft(int(panelLeft + (panelWidth - total) / 2.0));
    // Labels 1 to 3 line up under label 0.
    for (int index = 1; index < 4; ++index)
        mprefsLabel[size_t(index)]->setLeft(mprefsLabel[0]->Left());
    prefsFrequencyMenu->setLeft(mprefsLabel[0]->Left() + mprefsLabel[0]->Width() + 12);
    prefsIncludePrereleases->setLeft(prefsFrequencyMenu->Left());
    PrefsLastDataUpdate->setLeft(prefsFrequencyMenu->Left());
    prefsNextCheckDate->setLeft(prefsFrequencyMenu->Left());
    mcheckAgainButton[0]->setLeft(int(panelLeft + (panelWidth - mcheckAgainButton[0]->Width()) / 2.0));
    prefsResetCache->setLeft(mcheckAgainButton[0]->Left());
    if (notesShadow)
        placeNotesShadow();
}

void KUUpdateEngineV9::displayError(const QString& title, const QString& message)
{
    progressTitle->setText(title);
    progressMessage->setText(message);
    fitTitle();
    ProgressWheel1->hide();
    // The system warning icon is drawn at 32 by 32.
    alertIcon->setImage(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32).toImage());
    alertIcon->show();
    // The message's height follows its wrapped text at its current width, plus 4.
    progressMessage->setHeight(progressMessage->heightForWidth(progressMessage->width()) + 4);
    progressMessage->show();
    // The layout runs after the alert icon is shown, because updateLayout picks the error layout
    // from that icon's visibility.
    updateLayout();
    mcheckAgainButton[1]->show();
    productPageButton->show();
    preferencesButton->show();
    PagePanel1->setCurrentIndex(0);
    addToLog(QStringLiteral("KUUpdateEngineV9.displayError ") + title + QStringLiteral("; ") + message);
}

// ---- Feed result ---------------------------------------------------------------------------

bool KUUpdateEngineV9::fileSync_validateFile(const QFileInfo& file)
{
    // The file fileSync currently holds is the cached feed the download is measured against.
    return acceptDownloadedFeed(file, fileSync->localFile, signingPublicKey.toLatin1(), appBundleIdentifier);
}

void KUUpdateEngineV9::fileSync_complete()
{
    addToLog(QStringLiteral("KUUpdateEngineV9.fileSync.complete"));
    if (!fileSync->localFile || !fileSync->localFile->exists()) {
        displayError(QStringLiteral("Failed to receive update data"), QStringLiteral("Local file doesn't exist"));
        return;
    }
    QFile file(fileSync->localFile->absoluteFilePath());
    // A file that cannot be opened, or one larger than kMaximumFeedSize, is refused without being
    // read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaximumFeedSize) {
        displayError(QStringLiteral("Failed to read update data file"),
                     QString::number(static_cast<int>(file.error())) + QLatin1Char(' ') + file.errorString());
        return;
    }
    // The text is stored as a QString; findMatchingRecord converts it back to UTF-8 bytes.
    updateData = QString::fromUtf8(file.readAll());
    processUpdateData();
}

std::optional<QJsonObject> KUUpdateEngineV9::findMatchingRecord()
{
    FeedContext context;
    context.updateData = updateData.toUtf8();
    context.signingPublicKey = signingPublicKey.toLatin1();
    context.appBundleIdentifier = appBundleIdentifier;
    context.systemCPUArchitecture = systemCPUArchitecture;
    context.systemOperatingVersion = systemOperatingVersion;
    context.buildDateTotalSeconds = buildDateTotalSeconds;
    context.showPrereleases = showPrereleases();
    context.ignoreUpdateID = ignoreUpdateID();
    context.silent = mode == silent;
    // The log callback goes to the shared log. The error callback puts the problem on this
    // window's page 0.
    FeedReporting report{[](const QString& line) { addToLog(line); },
                         [this](const QString& title, const QString& message) { displayError(title, message); }};
    // The leading :: calls the free function declared with the feed, not this member.
    return ::findMatchingRecord(context, report);
}

void KUUpdateEngineV9::processUpdateData()
{
    // Only log lines added during this check are searched below.
    const int errorsBefore = updateLog.size();
    currentUpdate = findMatchingRecord();
    const QString ownArchitecture = KIV::infoArchitecture(kit::application(), false);
    // If the Mac's own processor finds nothing, the search is repeated for the architecture this
    // build was made for. The member keeps that value until Open sets it again.
    if (!currentUpdate && !fw::eq(ownArchitecture, systemCPUArchitecture)) {
        addToLog(QStringLiteral("No records found for \"") + systemCPUArchitecture + QStringLiteral("\", trying \"") +
                 ownArchitecture + QStringLiteral("\"."));
        systemCPUArchitecture = ownArchitecture;
        currentUpdate = findMatchingRecord();
    }
    if (!currentUpdate) {
        if (mode == silent) {
            addToLog(QStringLiteral("Closeing due to no update and silent check."));
            // Closing is left to the single-shot safeClose timer instead of happening inside this
            // call.
            safeClose.setRunMode(fw::Timer::RunModes::Single);
            return;
        }
        // A faulty feed keeps its error on the page rather than reading "no update".
        for (int i = errorsBefore; i < updateLog.size(); ++i) {
            if (updateLog.at(i).contains(QStringLiteral("  displayError ")))
                return;
        }
        progressTitle->setText(QStringLiteral("No updates available at this time"));
        fitTitle();
        progressMessage->setText(QString());
        updateProgress();
        mcheckAgainButton[1]->show();
        productPageButton->show();
        preferencesButton->show();
        ProgressWheel1->hide();
        // updateProgress laid the page out as busy, with the wheel showing. With the wheel now
        // hidden, the title is centred by hand, e.g. panel 500 and title 300 give 100.
        progressTitle->setLeft((PagePanel1->width() - progressTitle->width()) / 2);
        resizeContent(width(), 200);
        return;
    }
    // An ignored release (its "h" equals ignoreUpdateID) is not stored for the launch check, but
    // is still shown below.
    if (!fw::eq(ignoreUpdateID(), currentText("h")))
        setUpdateAvailable(currentText("b"));
    // A silent check closes when a release is found, unless the showIfUpdatesFoundWhileOnSilent
    // flag is set.
    if (mode == silent && !showIfUpdatesFoundWhileOnSilent) {
        addToLog(QStringLiteral("Closeing due to update while silently checking."));
        safeClose.setRunMode(fw::Timer::RunModes::Single);
        return;
    }
    showUpdateDetails();
}

void KUUpdateEngineV9::showUpdateDetails()
{
    KIV::showWhenReady(*this);
    if (const ns::Ref<ns::Image> icon = AppKit::NSImage_withName(QStringLiteral("NSApplicationIcon")))
        appIcon->setImage(icon->image());
    updateTitle->setText(currentText("v") + QStringLiteral(" is available for this Mac."));
    const QString version = QStringLiteral("Current version is ") + KIV::infoVersionString(kit::application()) +
                            QStringLiteral(".");
    // "c" is the download size; 0 or less, or a missing value, leaves only the version line.
    const std::int64_t size = currentInteger("c");
    updateSubTitle->setText(size > 0 ? KIV::formatBytes(static_cast<std::uint64_t>(size)) + QStringLiteral(" download. ") + version
                                     : version);
    renderNotes(currentText("i"));
    resizeContent(600, 500);
    // Page 2 holds the release details, the notes and the actions.
    PagePanel1->setCurrentIndex(2);
    rebuildOptionsButton();
}

QString KUUpdateEngineV9::currentText(const char* key) const
{
    // With no record, or a missing key, the result is an empty string.
    return currentUpdate ? currentUpdate->value(QLatin1String(key)).toString() : QString();
}

std::int64_t KUUpdateEngineV9::currentInteger(const char* key) const
{
    if (!currentUpdate)
        return 0;
    const QJsonValue value = currentUpdate->value(QLatin1String(key));
    return value.isString() ? static_cast<std::int64_t>(fw::Val(value.toString())) : static_cast<std::int64_t>(value.toDouble());
}

ArchiveExpectation KUUpdateEngineV9::currentExpectation() const
{
    // A negative size is raised to 0 before the unsigned cast, e.g. −5 becomes 0. The size is
    // paired with the record's "h".
    return {static_cast<std::uint64_t>(std::max<std::int64_t>(0, currentInteger("c"))), currentText("h")};
}

void KUUpdateEngineV9::setDownloadedFile(const std::optional<QFileInfo>& file)
{
    // The file is kept in the member and also saved through storeDownloadedFile.
    mdownloadedFile = file;
    storeDownloadedFile(file);
}
