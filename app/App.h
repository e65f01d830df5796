#pragma once
// The application object: start-up in its Open event, the documents handed to the
// program, the menu commands that belong to no window, and quitting. It owns the sleep
// tracker and the Bluetooth manager for the life of the process.
#include "app/DockBadge.h"
#include "bridge/messaging/klNotificationListener.h"
#include "bridge/messaging/userNotifications.h"
#include "diagnostics/NocturoCrashDetector.h"
#include "fw/ui/Application.h"
#include "fw/ui/Window.h"
#include "history/window/historyApplication.h"
#include "kit/ApplicationInfo.h"
#include "preferences/preferencesApplication.h"
#include "tracking/trackingApplication.h"

#include <QFileInfo>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

class bluetoothManager;
class sleepTracker;
class statusBarHandler;


class App final : public QObject,
                  public fw::Application,
                  public kit::BundleApplicationInfo,
                  public trackingApplication,
                  public historyApplication,
                  public preferencesApplication,
                  public userNotifications::userNotificationsDelegate,
                  public klNotificationListener {
    Q_OBJECT

public:
    // The bits of APICheckResults.
    static constexpr uint8_t kBluetoothPowerControl = 1;
    static constexpr uint8_t kBackgroundTaskDelay = 2;
    // The user default that skips the question before quitting.
    static inline const QString kDoNotAskToQuitKey = QStringLiteral("App.doNotAskToQuit");

    App();
    ~App() override;

    // The application object while one exists.
    static App* instance();

    // Events.
    void Open() override;
    void NewDocument() override;
    void OpenDocument(const QFileInfo& file) override;
    bool CancelClose() override;
    void Close() override;
    void Activate() override;
    void Deactivate() override;
    void EnableMenuItems() override;

    // The sleep tracker; null before the Open event made it, or when the application
    // support folder is missing.
    const std::shared_ptr<sleepTracker>& tracker() const override { return tracker_; }
    void setTracker(std::shared_ptr<sleepTracker> tracker) override { tracker_ = std::move(tracker); }

    // The main window (held weakly), and showing it: made when there is none.
    fw::Window* mainWindow() const override { return mainWindow_; }
    void setMainWindow(fw::Window* window) override { mainWindow_ = window; }
    void showMainWindow() override;

    // The menu-bar status item's handler, made in the Open event; null before.
    statusBarHandler* statusHandler() const { return statusHandler_.get(); }

    // Set once at start-up by the check of the private system functions.
    uint8_t APICheckResults() const override { return apiCheckResults_; }
    // Whether the power-management preferences have a "Battery Power" profile; worked out
    // on the first read.
    bool hasBattery() const override;
    // From the user default "enableExperimentalFeatures", read at launch.
    bool experimentalFeatures() const override { return experimentalFeatures_; }
    void setExperimentalFeatures(bool on) override { experimentalFeatures_ = on; }

    // historyApplication: the history windows reach the tracker's live history. A tracker
    // whose history could not be opened (a damaged file, already reported) counts as none,
    // so the main window says so instead of reading from nothing.
    bool hasTracker() const override;
    nocturoDatabase* trackerDatabase() const override;
    sleepTracker* historyTracker() const override { return tracker_.get(); }
    // A new power settings editor, or a new sleep check, as a sheet of the history window.
    bool showSettingsEditor(fw::Window& parent) override;
    bool showSleepCheck(fw::Window& parent) override;
    bool showViewOptions(fw::Window& sender) override;
    // A new welcome window as a sheet of the history window: on the first run it asks
    // before skipping, from the Help menu it does not.
    bool showWelcomeWindow(fw::Window& parent) override;
    bool showSkippableWelcomeWindow(fw::Window& parent) override;
    // The event report viewer of a record: the open one brought to the front, or a new one.
    bool showOpenReportViewer(qint64 rowID) override;
    void showReportViewer(const std::shared_ptr<eventReport>& report) override;

    // The diagnostics object, made late in the Open event and released when the
    // application is about to quit.
    const std::shared_ptr<NocturoCrashDetector>& appDiagnostics() const { return diagnostics_; }
    // An exception that nothing caught: a report file and a reporter window, and the
    // program goes on.
    void UnhandledException(const std::exception_ptr& error);

    // trackingApplication: the diagnostics and the power daemon's process ID the start-up
    // probe found.
    trackingDiagnostics* diagnostics() override { return diagnostics_.get(); }
    qint64 powerDPID() const override;
    // trackingApplication: the bad-sleep count goes onto the Dock badge, the alert sound.
    qint64 badSleeps() const override { return trackingApplication::badSleeps(); }
    void setBadSleeps(qint64 count) override;
    void beep() override;

    // userNotificationsDelegate.
    bool UserNotification_shouldPresent(userNotifications::userNotification& notification) override;
    void UserNotification_didActivateNotification(userNotifications::userNotification& notification) override;

    // The menu commands the application serves for every window.
    bool _FileOpen_Action();
    bool _FileQuit_Action();
    bool _EditFind_Action();
    bool _EditFindNext_Action();
    bool _EditPreferences_Action();
    bool _ViewMainWindow_Action();
    bool _ViewProcessCPUUsage_Action();
    bool _HelpApphelp_Action();
    bool _HelpContactpublisher_Action();
    bool _HelpVisitpublishersWebsite_Action();
    bool _HelpSpreadthewordaboutNocturo_Action();
    bool _HelpJointheKelvanemailinglist_Action();

    // "app.appearanceChanged": the application icon follows the appearance.
    void notificationReceived(const QString& name, const QVariant& value1, const QVariant& value2) override;
    // The application icon for the appearance in effect: the dark one while it is dark.
    static void updateApplicationIcon();

    // The steps of the Open event in the order they ran.
    const QStringList& openStepsRun() const { return openSteps_; }

    // Stand-ins for tests: the Dock badge, the alert sound and what showing a record
    // does in the main window.
    void setDockBadge(std::unique_ptr<dockBadge> badge) { badge_ = std::move(badge); }
    void setAlertSound(std::function<void()> sound) { alertSound_ = std::move(sound); }
    void setRecordHighlighter(std::function<void(fw::Window&, qint64 rowid)> highlighter)
    {
        highlightRecord_ = std::move(highlighter);
    }

private:
    void step(const QString& name, const std::function<void()>& body);
    void connectTracker();
    void forwardSystemNotifications();
    void checkPrivateSystemFunctions();
    void registerMenuHandlers();
    static void configureUpdateEngine();
    void showRecord(const QString& sessionID, qint64 type);
    // Whether quitting may go on; asks the user unless told not to ask again.
    bool confirmQuit();
    bool powerNapRepairWanted() const;
    fw::Window* makeMainWindow();
    fw::Window* frontDocumentWindow() const;
    // A history window showing the file, or null with the reason in `error`.
    fw::Window* openHistoryFile(const QFileInfo& file, QString& error);

    std::shared_ptr<sleepTracker> tracker_;
    std::shared_ptr<NocturoCrashDetector> diagnostics_;
    std::unique_ptr<bluetoothManager> bluetooth_;
    std::unique_ptr<statusBarHandler> statusHandler_;
    std::unique_ptr<dockBadge> badge_;
    std::function<void()> alertSound_;
    std::function<void(fw::Window&, qint64)> highlightRecord_;
    QPointer<fw::Window> mainWindow_;
    QMetaObject::Connection quitConnection_;
    QStringList openSteps_;
    uint8_t apiCheckResults_ = 0;
    bool experimentalFeatures_ = false;
    mutable int hasBattery_ = -1;
};
