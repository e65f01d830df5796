/*
 * Runs the application object. The constructor registers it with the kit, the tracking, history
 * and preferences layers and the unhandled-exception hook, and the destructor removes these in
 * reverse order. Open performs the launch as a fixed sequence of named steps: menus, native
 * patches, the sleep tracker, notifications, update checks, diagnostics and window restoration.
 * Menu commands come in through the handlers registerMenuHandlers adds. Opening documents,
 * clicking notifications and quitting lead to the history, report and dialog windows, with
 * tracker_, mainWindow_ and diagnostics_ as the state these paths share.
 */
#include "app/App.h"

#include "about/splashScreen.h"

#include "reports/ui/reportViewer.h"
#include "history/rows/wakeReasonNaming.h"
#include "history/window/sleepHistoryViewer.h"
#include "history/viewoptions/viewOptions.h"
#include "about/KLLargeAboutBox.h"
#include "bridge/Foundation.h"
#include "controls/integration/HostCanvasDelegates.h"
#include "controls/integration/HostListBoxHacker.h"
#include "controls/integration/HostToolbarDelegate.h"
#include "controls/integration/KLWindowRestoration.h"
#include "controls/integration/NSWindowDelegates.h"
#include "diagnostics/diagnosticsFolders.h"
#include "diagnostics/threadedConfigurationObtainer.h"
#include "diagnostics/throwTrace.h"
#include "diagnostics/ui/KIVExceptionReporter.h"
#include "diagnostics/ui/probeAccessWarning.h"
#include "bridge/messaging/nsNotifications.h"
#include "bridge/messaging/klNotificationCenter.h"
#include "fw/Format.h"
#include "fw/UserDefaults.h"
#include "fw/ui/Window.h"
#include "help/helpBook.h"
#include "help/ui/KLHelpViewer.h"
#include "kit/FileTypeGroup1.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVDebugOptions.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVFolders.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "kit/templateStrings.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVMenus.h"
#include "kit/ui/KIVWindowHelpers.h"
#include "kit/ui/MainMenuBar.h"
#include "outreach/socialMediaWindow.h"
#include "outreach/joinMailingListWindow.h"
#include "platform/PowerPreferences.h"
#include "platform/Services.h"
#include "platform/SystemInfo.h"
#include "preferences/preferencesWindow.h"
#include "settings/settingUI5.h"
#include "sleepcheck/sleepCheckWindow13.h"
#include "statusbar/statusBarHandler.h"
#include "update/UpdateCrypto.h"
#include "update/ui/KUUpdateEngineV9.h"
#include "bridge/HostValue.h"
#include "bridge/nsSystem.h"
#include "tracking/actions/PrivateFunctionsCheck.h"
#include "tracking/actions/SleepActionBits.h"
#include "tracking/actions/bluetoothManager.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"
#include "tracking/cpumonitor/ui/ProcessCPUUsage.h"
#include "tracking/sleepTracker.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QGuiApplication>
#include <QIcon>
#include <QMetaObject>
#include <QUrl>

namespace {

const QString kAppContext = QStringLiteral("App");

// The user's answer to a question before quitting.
enum class quitAnswer { quit, repairAndQuit, stay };

}

// The unhandled-exception hook goes to UnhandledException, which adds the diagnostics checkpoint
// when diagnostics_ exists.
App::App() : badge_(std::make_unique<launcherEntryBadge>())
{
    kit::setApplication(this);
    trackingApplication::install(this);
    historyApplication::install(this);
    preferencesApplication::install(this);
    throwTrace::setRecording(true);
    fw::setUnhandledExceptionHandler([this](std::exception_ptr error) { UnhandledException(error); });
}

// Runs in the reverse order of the constructor. The quit connection goes first, so its lambda,
// which reads tracker_, can no longer run.
App::~App()
{
    QObject::disconnect(quitConnection_);
    preferencesApplication::install(nullptr);
    fw::setUnhandledExceptionHandler({});
    diagnostics_.reset();
    historyApplication::install(nullptr);
    trackingApplication::install(nullptr);
    kit::setApplication(nullptr);
}

// Null when the framework's application object is not an App.
App* App::instance()
{
    return dynamic_cast<App*>(fw::Application::instance());
}

// The name is appended before the body runs, so when a body throws, the last entry of openSteps_
// names the step that threw.
void App::step(const QString& name, const std::function<void()>& body)
{
    openSteps_.append(name);
    body();
}

void App::Open()
{
    // Errors from the debug options are only logged, so the launch goes on.
    step(QStringLiteral("debugOptions"), [] {
        // Command and Option held at launch: Control and Alt on this keyboard.
        const Qt::KeyboardModifiers held = QGuiApplication::queryKeyboardModifiers();
        if (held.testFlag(Qt::ControlModifier) && held.testFlag(Qt::AltModifier)) {
            try {
                KIV::debugOptionsPresent();
            } catch (const std::exception& e) {
                KIV::log(QStringLiteral("App.Open debug options: ") + QString::fromUtf8(e.what()));
            }
        }
    });
    // Version flags, the native modules' class handles and the launch line come first:
    // everything after reads them.
    step(QStringLiteral("kitSetup"),
         [] { KIV::initWithArguments({{QStringLiteral("NSApplicationCrashOnExceptions"), true}}); });

    // Each later step that calls bar.Child assumes the named item exists in the main menu bar.
    MainMenuBar& bar = MainMenuBar::instance();
    step(QStringLiteral("openRecentAndCloseAll"), [&bar] {
        KIV::makeOpenRecent(*bar.Child(QStringLiteral("FileOpenRecent")));
        KIV::makeCloseAll(*bar.Child(QStringLiteral("FileCloseAll")));
    });
    // Before any window opens: the framework's views forward their native messages.
    step(QStringLiteral("nativePatches"), [] {
        HostListBoxHacker::hack();
        HostCanvasDelegates::init();
        NSWindowDelegates::init();
        // The toolbar delegate is patched only from Big Sur on.
        if (KIV::operatingSystemisAtLeastBigSur)
            HostToolbarDelegate::hack();
    });
    step(QStringLiteral("preferencesCaption"), [&bar] {
        // From Ventura on the caption becomes "Settings"; in every case the menu item is given the
        // caption followed by three dots.
        if (KIV::operatingSystemisAtLeastVentura)
            templateStrings::setCaptionPreferences(QStringLiteral("Settings"));
        bar.Child(QStringLiteral("EditPreferences"))->setText(templateStrings::kCaptionPreferences() + QStringLiteral("..."));
    });
    step(QStringLiteral("fullScreenAndAbout"), [&bar] {
        KIV::makeFullScreenMenuItem(*bar.Child(QStringLiteral("ViewEnterFullScreen")));
        KLLargeAboutBox::setMenuItem(bar.Child(QStringLiteral("HelpAboutAppName")));
    });
    step(QStringLiteral("experimentalFeatures"), [this] {
        // Read once at launch; changing the default while the program runs has no effect until the
        // next launch.
        experimentalFeatures_ = fw::UserDefaults::standardUserDefaults().boolForKey(QStringLiteral("enableExperimentalFeatures"));
    });
    step(QStringLiteral("windowMenu"), [&bar] {
        KIV::makeWindowMenu(*bar.Child(QStringLiteral("WindowMenu")));
        KIV::setSupportsTabbing(false);
    });
    step(QStringLiteral("helpItem"), [&bar] {
        fw::MenuItem* item = bar.Child(QStringLiteral("HelpApphelp"));
        // Without a help book the item goes out of sight; its name stays for the windows'
        // accessors.
        const bool available = KLHelpViewer::isHelpAvailable();
        KLHelpViewer::install();
        if (available)
            KLHelpViewer::helpMenuItem(*item);
        item->action()->setVisible(available);
    });
    step(QStringLiteral("appearance"), [this] {
        KIV::followDesktopAppearance();
        updateApplicationIcon();
        // Appearance changes arrive in notificationReceived, which swaps the application icon
        // between its light and dark files.
        klNotificationCenter::listen(this, {QStringLiteral("app.appearanceChanged")});
    });
    step(QStringLiteral("sleepTracker"), [this] {
        connectTracker();
        // Before any window names a wake reason.
        wakeReasonNaming::loadSettings();
    });
    step(QStringLiteral("systemNotifications"), [this] { forwardSystemNotifications(); });
    step(QStringLiteral("bluetoothManager"), [this] { bluetooth_ = std::make_unique<bluetoothManager>(); });
    step(QStringLiteral("userNotificationsDelegate"), [this] { userNotifications::registerDelegate(this); });
    step(QStringLiteral("updateEngine"), [] { configureUpdateEngine(); });
    // Every fifth counted launch until the user has answered on the page.
    step(QStringLiteral("mailingList"), [] {
        joinMailingListWindow::showOnLaunchNumber = 5;
        if (joinMailingListWindow::shouldShow())
            joinMailingListWindow::joinMailingListWindowInstance()->Show();
    });
    step(QStringLiteral("menuHandlers"), [this] { registerMenuHandlers(); });
    // The launch check: a crash of the last run goes into the history and a notice.
    step(QStringLiteral("diagnostics"), [this] {
        QDir().mkpath(diagnosticsFolders::userLogs());
        // The lambda reads tracker_ when it is called, not now, so it yields null while no tracker
        // exists, for example when connectTracker returned early.
        diagnostics_ = NocturoCrashDetector::make([this]() -> sleepTrackerDatabase* { return tracker_.get(); });
        KIVAppDiagnostics::logMessages = KIV::useDetailedLogging;
    });
    // Reopens the windows of the last run; the object is done once it has.
    step(QStringLiteral("windowRestoration"), [] {
        // Only history windows are restored; for any other class identifier the lambda returns
        // null and that window is not reopened.
        KLWindowRestoration reopening([](const QString& classIdentifier) -> fw::Window* {
            // A history window makes itself the main window, or opens its file, as it
            // restores its data.
            if (classIdentifier != sleepHistoryViewer::kClassIdentifier)
                return nullptr;
            return fw::Window::create<sleepHistoryViewer>();
        });
    });
    step(QStringLiteral("startupProbe"), [this] {
        probeAccessWarning::install();
        // The configuration is gathered one second (1000 ms) after this step, not during the
        // launch itself.
        fw::CallLater(1000, this, [] { threadedConfigurationObtainer::obtainConfiguration(); });
    });
    step(QStringLiteral("statusBarHandler"), [this] { statusHandler_ = std::make_unique<statusBarHandler>(); });
    step(QStringLiteral("privateSystemFunctions"), [this] { checkPrivateSystemFunctions(); });
}

// Sets up the update engine: the signing key, the fingerprint key read from the bundle's info
// dictionary, the feed address and the menu item, and finally a check at launch.
void App::configureUpdateEngine()
{
    // The feed-signing key (DER SubjectPublicKeyInfo, 2048-bit RSA) and the feed's address.
    KUUpdateEngineV9::signingPublicKey = QStringLiteral(
    "30820122300d06092a864886f70d01010105000382010f003082010a0282010100b1600a8be40f40182f98640c4a61ad"
    "781bbbf26ab2c3d4f4decdf88b7795ea1b8d08378759f80ba12df0231dee3f2b0b9ff4c3971b285738f517ffd9ef748c"
    "69bfab9f16bad21f11604f6f3d8eb78340f5eb919cec267759fb023fb2c861787bf97e5a8f586f3511925e08877026fb"
    "5cd9da84881f9d2acec53feeb1f7a54b7a7f7c755a330f5cc1306fc71d8e2168a2e28372edd99ce424559c8a9d0c0ce5"
    "78a1315395906602d7bbdf0833c532883b50db8f5eeb2a9f4935871c43e54a0cfb50c4851efc36b6cfac59926bb66f37"
    "30f0eda31840e4efa1f94f8919e2fb3727ceebbd72a5fcfad671f2e730ac4fe2453d6d4aaf928af438fcb53c0c9d8223"
    "b90203010001");
    updateCrypto::setFingerprintKey(
        ns::hostValue(ns::Bundle::mainBundle()->objectForInfoDictionaryKey(QStringLiteral("KUUpdateFingerprintKey")))
            .toString()
            .toUtf8());
    // Updates found during a silent check are still shown to the user.
    KUUpdateEngineV9::showIfUpdatesFoundWhileOnSilent = true;
    KUUpdateEngineV9::updateFileURLDefault = QStringLiteral("https://www.kelvane.com/nocturo/nocturo1x.kuuf");
    KUUpdateEngineV9::setMenuitem(HelpCheckforUpdates());
    KUUpdateEngineV9::checkAtLaunch();
}

// Opens the sleep history in the application-support folder and makes sure pending sessions are
// completed before the program quits.
void App::connectTracker()
{
    // Without its folder the history would land wherever the program was started.
    const QFileInfo support = KIV::folderAppSupport(kit::application());
    // When no folder is known, tracker_ stays null: hasTracker is false, NewDocument shows no
    // window and showRecord does nothing.
    if (support.filePath().isEmpty())
        return;
    tracker_ = sleepTracker::create();
    // The history lives in sleepHistory.sqlite inside that folder.
    tracker_->file = QDir(support.absoluteFilePath()).filePath(QStringLiteral("sleepHistory.sqlite"));
    tracker_->connect();
    // However the program ends (Quit, its last window closed, a signal routed to Quit),
    // the sleeps it has seen are stored before the history closes.
    quitConnection_ = QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, [this] {
        if (tracker_)
            tracker_->completePendingSessions();
    });
}

void App::forwardSystemNotifications()
{
    // The history window listens for these through the program's own centre.
    klNotificationCenter::registerForOSNotifications(
        QString::fromLatin1(ns::kCFLocaleCurrentLocaleDidChangeNotification), Foundation::NSNotificationCenter_defaultCenter());
    klNotificationCenter::registerForOSNotifications(
        QStringLiteral("NSWorkspaceAccessibilityDisplayOptionsDidChangeNotification"), ns::workspaceNotificationCenter());
}

// Keeps the check's results in apiCheckResults_ and reports the missing functions, one per line,
// in a single error box; when nothing is missing, nothing is shown.
void App::checkPrivateSystemFunctions()
{
    QStringList missing;
    apiCheckResults_ = tracking::checkPrivateSystemFunctions(&missing);
    if (missing.isEmpty())
        return;
    KIV::msgBoxError(QStringLiteral("Some system functions are not available"),
                     QStringLiteral("The sleep actions that need them stay off:\n") + missing.join(QLatin1Char('\n')),
                     QStringLiteral("App.Open"));
}

// Each menu item name is tied to its _Action method; every one of those methods returns true.
void App::registerMenuHandlers()
{
    AddMenuHandler(QStringLiteral("FileOpen"), [this] { return _FileOpen_Action(); });
    AddMenuHandler(QStringLiteral("FileQuit"), [this] { return _FileQuit_Action(); });
    AddMenuHandler(QStringLiteral("EditFind"), [this] { return _EditFind_Action(); });
    AddMenuHandler(QStringLiteral("EditFindNext"), [this] { return _EditFindNext_Action(); });
    AddMenuHandler(QStringLiteral("EditPreferences"), [this] { return _EditPreferences_Action(); });
    AddMenuHandler(QStringLiteral("ViewMainWindow"), [this] { return _ViewMainWindow_Action(); });
    AddMenuHandler(QStringLiteral("ViewProcessCPUUsage"), [this] { return _ViewProcessCPUUsage_Action(); });
    AddMenuHandler(QStringLiteral("HelpApphelp"), [this] { return _HelpApphelp_Action(); });
    AddMenuHandler(QStringLiteral("HelpContactpublisher"), [this] { return _HelpContactpublisher_Action(); });
    AddMenuHandler(QStringLiteral("HelpVisitpublishersWebsite"),
                   [this] { return _HelpVisitpublishersWebsite_Action(); });
    AddMenuHandler(QStringLiteral("HelpSpreadthewordaboutNocturo"),
                   [this] { return _HelpSpreadthewordaboutNocturo_Action(); });
    AddMenuHandler(QStringLiteral("HelpJointheKelvanemailinglist"),
                   [this] { return _HelpJointheKelvanemailinglist_Action(); });
}

// The reopened status is used up once: it is reset to idle, so the next NewDocument shows the main
// window.
void App::NewDocument()
{
    // The windows of the last run were reopened instead.
    if (KLWindowRestoration::status == KLWindowRestoration::statusValue::reopened) {
        KLWindowRestoration::status = KLWindowRestoration::statusValue::idle;
        return;
    }
    // Nothing happens without a tracker or when a main window already exists.
    if (!tracker_ || mainWindow_)
        return;
    showMainWindow();
}

fw::Window* App::makeMainWindow()
{
    auto* window = fw::Window::create<sleepHistoryViewer>();
    window->makeMainWindow();
    return window;
}

bool App::hasTracker() const
{
    return trackerDatabase() != nullptr;
}

// Null unless there is a tracker, it has a database and that database is connected.
nocturoDatabase* App::trackerDatabase() const
{
    nocturoDatabase* database = tracker_ ? tracker_->database() : nullptr;
    return database && database->IsConnected() ? database : nullptr;
}

bool App::showSettingsEditor(fw::Window& parent)
{
    fw::Window::create<settingUI5>()->ShowWithin(parent);
    return true;
}

bool App::showSleepCheck(fw::Window& parent)
{
    fw::Window::create<sleepCheckWindow13>()->ShowWithin(parent);
    return true;
}

bool App::showWelcomeWindow(fw::Window& parent)
{
    fw::Window::create<splashScreen>()->ShowWithin(parent);
    return true;
}

// Differs from showWelcomeWindow only in setting askToSkip to false before the window is shown.
bool App::showSkippableWelcomeWindow(fw::Window& parent)
{
    splashScreen* window = fw::Window::create<splashScreen>();
    window->askToSkip = false;
    window->ShowWithin(parent);
    return true;
}

bool App::showViewOptions(fw::Window& sender)
{
    (void)sender;
    viewOptions* window = viewOptions::implicitWindow();
    // To the front of its level without taking the key focus from the history window.
    window->setAttribute(Qt::WA_ShowWithoutActivating, true);
    window->show();
    window->raise();
    return true;
}

// An existing main window is brought to the front and activated; otherwise a new one is made and
// mainWindow_ is set only after showWhenReady.
void App::showMainWindow()
{
    if (mainWindow_) {
        mainWindow_->show();
        mainWindow_->raise();
        mainWindow_->activateWindow();
        return;
    }
    fw::Window* window = makeMainWindow();
    KIV::showWhenReady(*window);
    mainWindow_ = window;
}

void App::notificationReceived(const QString& name, const QVariant&, const QVariant&)
{
    if (name == QLatin1String("app.appearanceChanged"))
        updateApplicationIcon();
}

// The icon files lie beside the resources folder, under icons/hicolor/scalable/apps; the dark or
// light file is chosen by the application's appearance.
void App::updateApplicationIcon()
{
    const QDir icons(KIV::folderResources(kit::application()).absoluteFilePath()
                     + QStringLiteral("/../icons/hicolor/scalable/apps"));
    const QString file = icons.filePath(KIV::applicationIsDark() ? QStringLiteral("com.kelvane.nocturo-dark.svg")
                                                                 : QStringLiteral("com.kelvane.nocturo.svg"));
    // A missing file leaves the current icon as it is.
    if (QFileInfo::exists(file))
        QApplication::setWindowIcon(QIcon(file));
}

// hasBattery_ caches a tri-state: -1 for not yet asked, 0 or 1 once known. The first call decides,
// and no power preferences count as no battery; that answer is kept too.
bool App::hasBattery() const
{
    if (hasBattery_ < 0) {
        const std::optional<QVariantMap> preferences = platform::powerPreferences().copyPMPreferences();
        hasBattery_ = preferences && preferences->contains(QStringLiteral("Battery Power")) ? 1 : 0;
    }
    return hasBattery_ == 1;
}

void App::setBadSleeps(qint64 count)
{
    trackingApplication::setBadSleeps(count);
    // The count is formatted with thousands separators, so 1234 shows as "1,234"; a count of 0 or
    // less clears the badge.
    badge_->setBadgeLabel(count > 0 ? fw::Format(double(count), QStringLiteral("###,###,###")) : QString());
}

// A sound set in alertSound_ replaces the system beep.
void App::beep()
{
    if (alertSound_)
        alertSound_();
    else
        QApplication::beep();
}

// Every notification is presented, whatever window is in front.
bool App::UserNotification_shouldPresent(userNotifications::userNotification&)
{
    return true;
}

// A notification carrying the diagnostics notice mark leads to the crash report; any other opens
// the event named by its sessionID and type.
void App::UserNotification_didActivateNotification(userNotifications::userNotification& notification)
{
    const QVariantMap userInfo = KIV::HostValue(notification.userInfoNSDictionary()).toMap();
    if (userInfo.contains(KIVAppDiagnostics::kNoticeMarkKey)) {
        if (diagnostics_)
            diagnostics_->reportCrashes(userInfo);
        return;
    }
    showRecord(userInfo.value(QStringLiteral("sessionID")).toString(), userInfo.value(QStringLiteral("type")).toLongLong());
}

// Finds the event's rowid with bound parameters, brings the main window forward and highlights the
// row.
void App::showRecord(const QString& sessionID, qint64 type)
{
    if (!tracker_ || !tracker_->database())
        return;
    // rowid stays -1 when no row matches; the window is still shown but nothing is highlighted.
    qint64 rowid = -1;
    try {
        // The banner's values come from outside the program: bound, never spliced.
        fw::RowSet row = tracker_->database()->SelectSQL(
            QStringLiteral("SELECT events.rowid, events.* FROM events WHERE events.sessionUUID = ? AND events.type = ?;"),
            sessionID, type);
        if (!row.AfterLastRow())
            rowid = row.Column(QStringLiteral("rowid")).Int64Value();
    } catch (const fw::DatabaseException& e) {
        KIV::log(QStringLiteral("App.UserNotification_didActivateNotification ") + QString::fromUtf8(e.what()));
        // A database error is logged and the main window is not shown.
        return;
    }
    showMainWindow();
    if (rowid < 0 || !mainWindow_)
        return;
    // A highlightRecord_ hook, when set, takes the place of the history viewer's own highlighting.
    if (highlightRecord_)
        highlightRecord_(*mainWindow_, rowid);
    else if (auto* viewer = dynamic_cast<sleepHistoryViewer*>(mainWindow_.data()))
        viewer->highlightRecordViaRowID(rowid);
}

// A file already shown in a window only brings that window forward; otherwise the type is checked,
// then existence, then the file is opened by its type.
void App::OpenDocument(const QFileInfo& file)
{
    const QFileInfo target(file.absoluteFilePath());
    if (fw::Window* shown = KIV::findWindowForFile(*this, target)) {
        shown->show();
        shown->raise();
        shown->activateWindow();
        return;
    }
    const FileTypeGroup1::FileType* type = FileTypeGroup1::typeOfFile(target);
    QString error;
    fw::Window* window = nullptr;
    // Only history and event files are accepted; an unknown type or any other type stops here with
    // the same message.
    if (!type || !(type == &FileTypeGroup1::sleepHistory() || type == &FileTypeGroup1::sleepEvent()))
        error = QStringLiteral("Nocturo opens history files (.sleepHistory) and event reports (.sleepEvent).");
    else if (!target.isFile())
        error = QStringLiteral("The file does not exist.");
    else if (type == &FileTypeGroup1::sleepHistory())
        window = openHistoryFile(target, error);
    else
        window = reportViewer::openDocument(target, error);

    if (!window) {
        QString message = templateStrings::kOpenFileErrorMessage();
        // The template's <type/> and <name/> placeholders are filled in, with "Unknown file type"
        // when no type was found.
        message.replace(QStringLiteral("<type/>"), type ? type->displayName : QStringLiteral("Unknown file type"));
        message.replace(QStringLiteral("<name/>"), target.fileName());
        // The file is handed to the error box only when it exists.
        KIV::msgBoxError(message, error, QStringLiteral("App.OpenDocument"),
                         target.exists() ? std::optional<QFileInfo>(target) : std::nullopt);
        return;
    }
    window->setMenuBar(&MainMenuBar::instance());
    // A history window binds its file itself, recent documents included.
    if (!KIV::NSDocument(*window)) {
        ns::Ref<ns::Document> document = KIV::NSDocumentCreateFromFolderItem(target);
        KIV::setNSDocument(*window, document.get());
        // Files reopened by window restoration are not added to the recent items again.
        if (KLWindowRestoration::status != KLWindowRestoration::statusValue::restoring)
            KIV::NSDocumentAddToRecentItems(document.get());
    }
    // Where it stood at the last run, else beside the front document window.
    fw::Window* front = frontDocumentWindow();
    // Without stored window data, the new window is placed 10 pixels right and down from the front
    // document window, if there is one.
    if (!KLWindowRestoration::restoreWindowData(*window, target) && front)
        window->move(front->pos() + QPoint(10, 10));
    KIV::showWhenReady(*window);
}

// openFile fills error; on failure the new window is closed and null is returned.
fw::Window* App::openHistoryFile(const QFileInfo& file, QString& error)
{
    auto* window = fw::Window::create<sleepHistoryViewer>();
    if (!window->openFile(file, error)) {
        window->close();
        return nullptr;
    }
    window->setFile(file);
    return window;
}

// Returns the first visible history or report window in openWindows order, or null when there is
// none.
fw::Window* App::frontDocumentWindow() const
{
    for (fw::Window* window : fw::Window::openWindows()) {
        if ((dynamic_cast<sleepHistoryViewer*>(window) || dynamic_cast<reportViewer*>(window)) && window->isVisible())
            return window;
    }
    return nullptr;
}

// Stores the open windows and ends the diagnostics, then returns false, so closing is never
// cancelled here.
bool App::CancelClose()
{
    // Quitting asks nothing here: the question belongs to the Quit command.
    KLWindowRestoration::storeOpenWindows();
    // The breadcrumb goes once the last open trail has ended: a clean quit.
    diagnostics_.reset();
    return false;
}

// Sends the error to the reporter with the publisher's name and support address and, when
// diagnostics exist, their last checkpoint.
void App::UnhandledException(const std::exception_ptr& error)
{
    const kit::ApplicationInfo& app = kit::application();
    KIVExceptionReporter::reportException(error, KIV::infoPublisherName(app), KIV::infoPublisherSupportEmail(app),
                                          diagnostics_ ? diagnostics_->checkPointWithMethodName() : QString());
}

qint64 App::powerDPID() const
{
    return threadedConfigurationObtainer::powerDPID;
}

void App::Close() {}

void App::Activate()
{
    if (statusHandler_)
        statusHandler_->applicationActivated();
}

// Window positions are saved each time the program loses focus, not only when it quits.
void App::Deactivate()
{
    KLWindowRestoration::AutoSave();
    if (statusHandler_)
        statusHandler_->applicationDeactivated();
}

// The check marks show whether a main window exists and whether the CPU usage window is open.
void App::EnableMenuItems()
{
    MainMenuBar& bar = MainMenuBar::instance();
    bar.Child(QStringLiteral("ViewMainWindow"))->setHasCheckMark(mainWindow_ != nullptr);
    bar.Child(QStringLiteral("ViewProcessCPUUsage"))->setHasCheckMark(ProcessCPUUsage::isOpen);
}

bool App::_FileOpen_Action()
{
    fw::DialogRequest request;
    request.kind = fw::DialogKind::OpenFile;
    // The document types' filter string is split on ";;" into one entry per file type.
    request.fileTypes = FileTypeGroup1::documentTypes().filter().split(QStringLiteral(";;"));
    const fw::DialogAnswer answer = KIV::runDialog(request);
    // A cancelled dialog gives an empty path, and nothing is opened.
    if (!answer.path.isEmpty())
        OpenDocument(QFileInfo(answer.path));
    return true;
}

// Quit is called only when confirmQuit agrees; the menu action counts as handled either way.
bool App::_FileQuit_Action()
{
    if (confirmQuit())
        Quit();
    return true;
}

bool App::powerNapRepairWanted() const
{
    // On Apple silicon, Wi-Fi switched off during sleep without Power Nap leaves the Mac
    // without network when it wakes in the dark.
    if (platform::systemInfo().architecture != QLatin1String("arm64"))
        return false;
    // The Wi-Fi bit set in either the battery or the power-adaptor options is enough.
    const bool wifiOff = ((dozoveDararOdazuvazod::batteryOptions() | dozoveDararOdazuvazod::powerAdaptorOptions())
                          & tracking::sleepBits::kWifiChosen) != 0;
    if (!wifiOff)
        return false;
    const std::optional<QVariantMap> preferences = platform::powerPreferences().copyPMPreferences();
    if (!preferences)
        return false;
    // Any power source whose DarkWakeBackgroundTasks is 0 asks for the repair; a source without
    // that key does not count.
    for (auto source = preferences->cbegin(); source != preferences->cend(); ++source) {
        const QVariantMap settings = source.value().toMap();
        if (settings.contains(QStringLiteral("DarkWakeBackgroundTasks"))
            && settings.value(QStringLiteral("DarkWakeBackgroundTasks")).toInt() == 0)
            return true;
    }
    return false;
}

// Two separate questions. When the Power Nap repair is wanted, only that question is asked and the
// "do not ask" default is ignored; otherwise the plain quit question is asked unless the user has
// turned it off.
bool App::confirmQuit()
{
    if (powerNapRepairWanted()) {
        fw::DialogRequest request;
        request.icon = fw::DialogIcon::Caution;
        request.message = QStringLiteral("Power Nap is off while Wi-Fi is switched off during sleep");
        request.explanation = QStringLiteral(
            "Without Nocturo running, Wi-Fi may stay off after sleep. Switch Power Nap back on for all power "
            "sources before quitting?");
        request.actionCaption = QStringLiteral("Switch On and Quit");
        request.alternateCaption = QStringLiteral("Quit");
        request.cancelCaption = fw::DialogRequest::kCancel;
        const fw::DialogAnswer answer = KIV::runDialog(request);
        // Cancel keeps the program running; Quit (the alternate button) quits without changing any
        // setting.
        if (answer.button == fw::DialogButton::Cancel)
            return false;
        if (answer.button == fw::DialogButton::Action) {
            QString result;
            const int status = KIV::appleScriptExecuteShellScriptWithAuthorization(
                QStringLiteral("/usr/bin/pmset -a powernap 1"),
                QStringLiteral("Nocturo wants to switch Power Nap on."), result);
            // A status of -128 keeps the program running. Any other non-zero status shows the
            // script's output in an error box, and the program still quits.
            if (status == -128)
                return false;
            if (status != 0)
                KIV::msgBoxError(QStringLiteral("Power Nap could not be switched on"), result,
                                 QStringLiteral("App._FileQuit_Action"));
        }
        return true;
    }

    fw::UserDefaults& defaults = fw::UserDefaults::standardUserDefaults();
    if (defaults.boolForKey(kDoNotAskToQuitKey))
        return true;
    fw::DialogRequest request;
    request.icon = fw::DialogIcon::Question;
    request.message = QStringLiteral("Do you want to quit Nocturo?");
    request.explanation = QStringLiteral("Nocturo records your Mac's sleep only while it is running.");
    request.actionCaption = QStringLiteral("Quit");
    request.cancelCaption = fw::DialogRequest::kCancel;
    request.suppressionCaption = QStringLiteral("Do not ask me again");
    const fw::DialogAnswer answer = KIV::runDialog(request);
    // Anything but the Quit button, Cancel included, keeps the program running.
    if (answer.button != fw::DialogButton::Action)
        return false;
    // The suppression is stored only together with a confirmed quit.
    if (answer.suppressionChecked)
        defaults.setBool(true, kDoNotAskToQuitKey);
    return true;
}

namespace {

// The first responder: the focused widget, else one of its parents, that can find text.
bool sendTextFinderAction(int tag)
{
    // Walks from the focused widget up through its parents; the first widget that has
    // performTextFinderAction(int) gets the tag (1 for Find, 2 for Find Next).
    for (QWidget* responder = QApplication::focusWidget(); responder; responder = responder->parentWidget()) {
        // Returns false when no widget has the method, or whatever invokeMethod reports.
        if (responder->metaObject()->indexOfMethod("performTextFinderAction(int)") >= 0)
            return QMetaObject::invokeMethod(responder, "performTextFinderAction", Q_ARG(int, tag));
    }
    return false;
}

}

// False when no report viewer shows that record; otherwise that viewer is brought forward and true
// is returned.
bool App::showOpenReportViewer(qint64 rowID)
{
    reportViewer* viewer = reportViewer::viewerOfRecord(rowID);
    if (!viewer)
        return false;
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return true;
}

// A null report is ignored; each call makes a new viewer.
void App::showReportViewer(const std::shared_ptr<eventReport>& report)
{
    if (!report)
        return;
    auto* viewer = fw::Window::create<reportViewer>();
    viewer->setReportObject(report);
    KIV::showWhenReady(*viewer);
}

bool App::_EditFind_Action()
{
    sendTextFinderAction(1);
    return true;
}

bool App::_EditFindNext_Action()
{
    sendTextFinderAction(2);
    return true;
}

bool App::_EditPreferences_Action()
{
    // While a preferences window is open, the first one among the open windows is brought forward
    // instead of making another.
    if (preferencesWindow::isOpen) {
        for (fw::Window* window : fw::Window::openWindows())
            if (auto* preferences = qobject_cast<preferencesWindow*>(window)) {
                preferences->show();
                preferences->raise();
                preferences->activateWindow();
                break;
            }
        return true;
    }
    auto* preferences = fw::Window::create<preferencesWindow>();
    // The new window is hidden first, so that showWhenReady decides when it appears.
    preferences->hide();
    KIV::showWhenReady(*preferences);
    return true;
}

bool App::_ViewMainWindow_Action()
{
    showMainWindow();
    return true;
}

bool App::_ViewProcessCPUUsage_Action()
{
    ProcessCPUUsage::implicitInstance()->show();
    return true;
}

bool App::_HelpApphelp_Action()
{
    return KLHelpViewer::helpMenuItemAction(*HelpApphelp());
}

// Opens a mailto link to the publisher's support address; when no address is known, nothing
// happens.
bool App::_HelpContactpublisher_Action()
{
    const QString address = KIV::infoPublisherSupportEmail(kit::application());
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(QStringLiteral("mailto:") + address));
    return true;
}

bool App::_HelpJointheKelvanemailinglist_Action()
{
    // Asked for, the window comes whatever the launch schedule says, and counts no launch.
    joinMailingListWindow::joinMailingListWindowInstance()->Show();
    return true;
}

bool App::_HelpVisitpublishersWebsite_Action()
{
    const QString address = KIV::infoPublisherURL(kit::application());
    if (!address.isEmpty())
        QDesktopServices::openUrl(QUrl(address));
    return true;
}

// Shows the social-media window with its sections argument set to false.
bool App::_HelpSpreadthewordaboutNocturo_Action()
{
    socialMediaWindow::implicitInstance()->showSections(false);
    return true;
}
