#pragma once
// The update window, which is also the update engine: the class-wide members (settings,
// log, configuration, entry points) come from KUUpdateEngineV9Settings; an instance is
// the one window that runs a check, shows the release it found, downloads the archive
// and hands it to the Installer.
#include "fw/Timer.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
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

class ProgressWheel;
class QAction;
class QMenu;
class QProgressBar;
class QStackedWidget;
namespace fw {
class CheckBox;
class ImageWell;
class MenuItem;
class PopupMenu;
class TextArea;
}

class KUUpdateEngineV9 : public fw::Window, public KUUpdateEngineV9Settings {
    Q_OBJECT
public:
    // The control arrays: each member knows its index, and one handler of the window
    // serves every member of its array.
    class checkAgainButton : public fw::PushButton {
    public:
        checkAgainButton(QWidget* parent, int index) : fw::PushButton(parent), Index(index) {}
        const int Index;
    };
    class backButton : public fw::PushButton {
    public:
        backButton(QWidget* parent, int index) : fw::PushButton(parent), Index(index) {}
        const int Index;
    };
    class prefsLabel : public fw::Label {
    public:
        prefsLabel(QWidget* parent, int index) : fw::Label(parent), Index(index) {}
        const int Index;
    };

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
    ProgressWheel* ProgressWheel1 = nullptr;
    fw::ImageWell* alertIcon = nullptr;
    fw::Label* progressMessage = nullptr;
    fw::PushButton* productPageButton = nullptr;
    fw::ImageWell* appIcon = nullptr;
    fw::Label* updateTitle = nullptr;
    fw::PopupMenu* optionsButton = nullptr;
    fw::Label* updateSubTitle = nullptr;
    fw::TextArea* changeInformation = nullptr;
    fw::PushButton* preferencesButton = nullptr;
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

    // Member 0 on the settings page, 1 on the checking page.
    checkAgainButton& checkAgainButtonAt(int index) const { return *mcheckAgainButton.at(std::size_t(index)); }
    // Member 0 on the log page, 1 on the settings page.
    backButton& backButtonAt(int index) const { return *mbackButton.at(std::size_t(index)); }
    // The settings page's captions, top to bottom.
    prefsLabel& prefsLabelAt(int index) const { return *mprefsLabel.at(std::size_t(index)); }

    // Handlers the form attaches; public so tests can drive them.
    void checkAgainButton_Action(checkAgainButton& sender);
    void backButton_Action(backButton& sender);
    void backButton_Open(backButton& sender);
    void productPageButton_Action();
    void prefsFrequencyMenu_Open();
    void prefsFrequencyMenu_Change();
    void prefsIncludePrereleases_Action();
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

    // The window's contextual menu: "View log..." on every page.
    bool ConstructContextualMenu(QMenu& base, int x, int y);
    bool ContextualMenuAction(QAction* item);

protected:
    void Open() override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString& key) override;
    void Resized() override;
    void AddMenuHandlers() override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void createControls();
    // Gives the content area (below the menu bar) that size; 0 keeps a dimension.
    void resizeContent(int contentWidth, int contentHeight);
    // The page panel fills the content area, moved up by pagePanelShift.
    void placePagePanel();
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
    void changeInformation_scrolled(bool scrolled);
    void placeNotesShadow();

    // Images drawn in the text colour follow the window's appearance.
    void applyTemplateImages();
    void optionsButton_Open();
    // Adds a row; "-" adds a separator.
    static void addMenuRow(fw::PopupMenu& popup, const QString& text, const QVariant& tag = {});
    // Where a row of the options button keeps its image before it is drawn in the colours
    // of the window's appearance.
    static constexpr int kSourceImageRole = Qt::UserRole + 1;
    int pagePanelShift = 0;
    QImage goLeftImage;
    QImage optionsFaceImage;

    std::array<checkAgainButton*, 2> mcheckAgainButton{};
    std::array<backButton*, 2> mbackButton{};
    std::array<prefsLabel*, 4> mprefsLabel{};
    std::optional<QFileInfo> mdownloadedFile;
    int lastViewedPanel = 0;
    int lastWindowHeight = 0;
    bool updating = false;
    std::uint64_t downloadProgressLastValue = 0;
    std::uint64_t downloadProgressCurrentValue = 0;
    std::uint64_t downloadProgressTotalSize = 0;

    static inline QPointer<KUUpdateEngineV9> msharedUpdateWindow;
    static inline fw::MenuItem* mmenuitem = nullptr;
};
