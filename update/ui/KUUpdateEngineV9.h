#pragma once
// The update window, which is also the update engine: the class-wide members (settings,
// log, configuration, entry points) come from KUUpdateEngineV9Settings; an instance is
// the one window that runs a check, shows the release it found, downloads the archive
// and hands it to the Installer.
#include "fw/Timer.h"
#include "fw/ui/Window.h"
#include "update/ArchiveDownload.h"
#include "update/KUUpdateEngineV9Settings.h"
#include "update/TALNFileSync.h"
#include "update/UpdateFeed.h"

#include <QJsonObject>
#include <QPointer>

#include <array>
#include <functional>
#include <optional>

class QProgressBar;
class QStackedWidget;
namespace fw {
class CheckBox;
class ImageWell;
class Label;
class MenuItem;
class PopupMenu;
class PushButton;
class TextArea;
}

class KUUpdateEngineV9 : public fw::Window, public KUUpdateEngineV9Settings {
    Q_OBJECT
public:
    KUUpdateEngineV9();
    ~KUUpdateEngineV9() override;

    // Entry points.
    static void checkAtLaunch();
    static void checkNow();
    static KUUpdateEngineV9* sharedUpdateWindow();
    static void setMenuitem(fw::MenuItem* item);
    static fw::MenuItem* menuitem() { return mmenuitem; }
    // Whether the Option key is held; tests replace it.
    static inline std::function<bool()> optionKeyDown;
    static bool optionHeldNow();

    void run();

    // Window state.
    std::int64_t mode = interactive;
    QString updateData;
    QString updateFileURL;
    QString appBundleIdentifier;
    QString systemCPUArchitecture;
    OperatingSystemVersion systemOperatingVersion;
    double buildDateTotalSeconds = 0;
    std::optional<QJsonObject> currentUpdate;
    bool isDownloading = false;
    // Whether the release notes are scrolled, so that their shadow shows.
    bool showsPocket = false;
    std::optional<QFileInfo> downloadedFile() const { return mdownloadedFile; }
    void setDownloadedFile(const std::optional<QFileInfo>& file);

    // Members of the form.
    QStackedWidget* PagePanel1 = nullptr;
    fw::TextArea* logViewer = nullptr;
    fw::Label* progressTitle = nullptr;
    QWidget* ProgressWheel1 = nullptr;
    fw::ImageWell* alertIcon = nullptr;
    fw::Label* progressMessage = nullptr;
    std::array<fw::PushButton*, 2> checkAgainButton{};
    fw::PushButton* productPageButton = nullptr;
    fw::ImageWell* appIcon = nullptr;
    fw::Label* updateTitle = nullptr;
    fw::PopupMenu* optionsButton = nullptr;
    fw::Label* updateSubTitle = nullptr;
    fw::TextArea* changeInformation = nullptr;
    std::array<fw::PushButton*, 2> backButton{};
    fw::PushButton* preferencesButton = nullptr;
    std::array<fw::Label*, 4> prefsLabel{};
    fw::PopupMenu* prefsFrequencyMenu = nullptr;
    fw::CheckBox* prefsIncludePrereleases = nullptr;
    QProgressBar* downloadProgress = nullptr;
    fw::PushButton* buttonUpdateAction = nullptr;
    QWidget* notesShadow = nullptr;
    fw::PushButton* prefsResetCache = nullptr;
    fw::Label* PrefsLastDataUpdate = nullptr;
    fw::Label* prefsNextCheckDate = nullptr;
    TALNFileSync* fileSync = nullptr;
    ArchiveDownload* downloader = nullptr;
    fw::Timer progressCalculator;
    fw::Timer safeQuit;
    fw::Timer safeClose;

    // Handlers the form attaches; public so tests can drive them.
    void optionsButton_Change();
    void buttonUpdateAction_Action();
    void prefsResetCache_Action();
    void showLog();
    void showPreferences();
    void processUpdateData();
    void displayError(const QString& title, const QString& message);
    void rebuildOptionsButton();

    // The Installer hand-over; tests replace it.
    static inline std::function<bool(const QFileInfo&, QString&)> installerLauncher;
    // What quitting the application means; tests replace it.
    static inline std::function<void()> quitApplication;

protected:
    void Open() override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString& key) override;
    void Resized() override;
    void AddMenuHandlers() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();
    // Gives the content area (below the menu bar) that size; 0 keeps a dimension.
    void resizeContent(int contentWidth, int contentHeight);
    void updateProgress();
    void updateLayout();
    void fitTitle();
    void renderNotes(const QString& notes);
    void showUpdateDetails();
    std::optional<QJsonObject> findMatchingRecord();
    void fileSync_complete();
    bool fileSync_validateFile(const QFileInfo& file);
    void downloadRemoteArchive(const QFileInfo& destination);
    void downloader_FileReceived(const QString& url, const QFileInfo& file);
    void progressCalculator_Action();
    void performUpdate(const QFileInfo& archive);
    bool haveAlreadyDownloadThisFile();
    ArchiveExpectation currentExpectation() const;
    QString currentText(const char* key) const;
    std::int64_t currentInteger(const char* key) const;
    void PagePanel1_Change();
    void backButton_Action();
    void prefsFrequencyMenu_Change();
    void changeInformation_scrolled(bool scrolled);
    void placeNotesShadow();

    std::optional<QFileInfo> mdownloadedFile;
    int lastViewedPanel = 0;
    int lastWindowHeight = 200;
    bool updating = false;
    std::uint64_t downloadProgressLastValue = 0;
    std::uint64_t downloadProgressCurrentValue = 0;
    std::uint64_t downloadProgressTotalSize = 0;

    static inline QPointer<KUUpdateEngineV9> msharedUpdateWindow;
    static inline fw::MenuItem* mmenuitem = nullptr;
};
