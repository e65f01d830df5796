#pragma once
// The program's own preferences: a fixed-width window whose three pages, General, Sleep
// History and Notifications, lie on one page panel chosen through the toolbar. Every
// switch stores its value the moment it changes; there is no Apply or Cancel. The Sleep
// History page also runs the pass that brings the stored records up to date and starts
// a new history.
//
// The class is one window; its parts live in files of their own: the class and its
// events (preferencesWindow.cpp), the form (preferencesWindowForm.cpp), the toolbar and
// page switching (preferencesWindowPages.cpp), the General and Sleep History switches
// (preferencesWindowSwitches.cpp), the notification grid
// (preferencesWindowNotifications.cpp) and the two history operations
// (preferencesWindowHistory.cpp).
#include "controls/dressing/CheckboxWithIntTag.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/ContainerControl.h"
#include "fw/ui/PagePanel.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Separator.h"
#include "fw/ui/Window.h"

#include <QString>

#include <array>
#include <functional>

class KIVLaunchOnLogin;
class NCWindowBackgroundManager;
class NSWindowCloseAnimation;
class QAction;
class contentCacheCanvas;
class preferencesToolbar;

// A panel of pages of which one shows at a time; each page fills the panel.
using preferencesPagePanel = fw::PagePanel;

class preferencesWindow : public fw::Window {
    Q_OBJECT

public:
    // The control sets: each member knows its index.
    class panelHeightIndicator : public fw::Separator {
    public:
        panelHeightIndicator(QWidget* parent, int index) : fw::Separator(parent), Index(index) {}
        const int Index;
    };
    class ACValue : public CheckboxWithIntTag {
    public:
        ACValue(QWidget* parent, int index) : CheckboxWithIntTag(parent), Index(index) {}
        const int Index;
    };
    class batteryValue : public CheckboxWithIntTag {
    public:
        batteryValue(QWidget* parent, int index) : CheckboxWithIntTag(parent), Index(index) {}
        const int Index;
    };
    class tLabel : public fw::Label {
    public:
        tLabel(QWidget* parent, int index) : fw::Label(parent), Index(index) {}
        const int Index;
    };

    // The page indexes.
    static constexpr int kPageGeneral = 0;
    static constexpr int kPageSleepHistory = 1;
    static constexpr int kPageNotifications = 2;
    static constexpr int kContentWidth = 500;

    // The AC masks of the notification rows, top to bottom; the battery masks are these
    // shifted left by 16.
    static constexpr std::array<qint64, 8> kNotificationMasks = {128, 4, 32, 16, 8, 2, 256, 64};
    static constexpr qint64 kAllNotificationsOff = 0x1FE01FE;
    static inline const QString kNotificationBitsKey = QStringLiteral("sleepIssueNotificationBits");

    // Builds the form hidden; create<preferencesWindow>() then runs the controls' Open
    // events and the window's Open.
    explicit preferencesWindow(QWidget* parent = nullptr);
    ~preferencesWindow() override;

    // ---- Window events ----
    void Open() override;
    void Close() override;
    bool CancelClose(bool appQuitting) override;
    bool KeyDown(const QString& key) override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    void Activate() override;
    void AddMenuHandlers() override;
    bool _FileClose_Action();

    // ---- Control accessors ----
    preferencesPagePanel& PagePanel1() const { return *mPagePanel1; }
    fw::CheckBox& aquaPinStripes() const { return *maquaPinStripes; }
    fw::Label& Label1() const { return *mLabel1; }
    fw::CheckBox& unknownWakes() const { return *munknownWakes; }
    fw::Label& Label2() const { return *mLabel2; }
    fw::CheckBox& statusHandlerShowIcon() const { return *mstatusHandlerShowIcon; }
    fw::CheckBox& statusHandlerHideDockIcon() const { return *mstatusHandlerHideDockIcon; }
    fw::CheckBox& statusHandlerHideWindows() const { return *mstatusHandlerHideWindows; }
    panelHeightIndicator& panelHeightIndicatorAt(int index) const { return *mpanelHeightIndicator.at(std::size_t(index)); }
    fw::CheckBox& experimentalFeatures() const { return *mexperimentalFeatures; }
    KIVLaunchOnLogin& KIVLaunchOnLogin1() const { return *mKIVLaunchOnLogin1; }
    fw::PushButton& findAutomatedWakes() const { return *mfindAutomatedWakes; }
    fw::PushButton& newSessionButton() const { return *mnewSessionButton; }
    fw::CheckBox& ignoreAdminWarning() const { return *mignoreAdminWarning; }
    // Rows 1 to 8; labels also 9 to 11.
    ACValue& ACValueAt(int index) const { return *mACValue.at(std::size_t(index - 1)); }
    batteryValue& batteryValueAt(int index) const { return *mbatteryValue.at(std::size_t(index - 1)); }
    tLabel& tLabelAt(int index) const { return *mtLabel.at(std::size_t(index - 1)); }
    fw::PushButton& configureNotifications() const { return *mconfigureNotifications; }
    fw::CheckBox& sonomaIsAPOS() const { return *msonomaIsAPOS; }
    NSWindowCloseAnimation& closeAnimation() const { return *mcloseAnimation; }
    NCWindowBackgroundManager& NCWBM() const { return *mNCWBM; }
    preferencesToolbar& toolie() const { return *mtoolie; }
    contentCacheCanvas& contentCacheCanvas1() const { return *mcontentCacheCanvas1; }

    // ---- Handlers of the General and Sleep History switches ----
    void aquaPinStripes_Open();
    void aquaPinStripes_Action();
    void unknownWakes_Open();
    void unknownWakes_Action();
    void statusHandlerShowIcon_Action();
    void statusHandlerHideDockIcon_Action();
    void statusHandlerHideWindows_Action();
    void experimentalFeatures_Action();
    void ignoreAdminWarning_Open();
    void ignoreAdminWarning_Action();
    void sonomaIsAPOS_Open();
    void sonomaIsAPOS_Action();

    // ---- The notification grid ----
    void ACValue_Action(ACValue& box);
    void batteryValue_Action(batteryValue& box);
    void configureNotifications_Action();

    // ---- The history operations ----
    void findAutomatedWakes_Action();
    void newSessionButton_Action();

    // ---- Toolbar and pages ----
    void toolie_Action(QAction* item);
    void updateToolbarIcons();
    // The content height of a page: its marker's top plus 8.
    int pageHeight(int page) const;
    int contentHeight() const;
    void setContentHeight(int height);

    // The Option key at this moment; tests replace it.
    static bool optionKeyDown();
    static void setOptionKeyForTesting(std::function<bool()> down);

    bool updating = false;
    qint64 lastButtonIndex = 0;
    static inline bool isOpen = false;
    qint64 notificationOptions = 0;

private:
    void CreateControls();
    void storeStatusMode(qint64 mask, bool on);
    void loadNotificationGrid();
    // 10 ms after the move: a new tracker on a new history and a new main window.
    static void relaunch();

    preferencesPagePanel* mPagePanel1 = nullptr;
    fw::CheckBox* maquaPinStripes = nullptr;
    fw::Label* mLabel1 = nullptr;
    fw::CheckBox* munknownWakes = nullptr;
    fw::Label* mLabel2 = nullptr;
    fw::CheckBox* mstatusHandlerShowIcon = nullptr;
    fw::CheckBox* mstatusHandlerHideDockIcon = nullptr;
    fw::CheckBox* mstatusHandlerHideWindows = nullptr;
    std::array<panelHeightIndicator*, 3> mpanelHeightIndicator = {};
    fw::CheckBox* mexperimentalFeatures = nullptr;
    KIVLaunchOnLogin* mKIVLaunchOnLogin1 = nullptr;
    fw::PushButton* mfindAutomatedWakes = nullptr;
    fw::PushButton* mnewSessionButton = nullptr;
    fw::CheckBox* mignoreAdminWarning = nullptr;
    std::array<ACValue*, 8> mACValue = {};
    std::array<batteryValue*, 8> mbatteryValue = {};
    std::array<tLabel*, 11> mtLabel = {};
    fw::PushButton* mconfigureNotifications = nullptr;
    fw::CheckBox* msonomaIsAPOS = nullptr;
    NSWindowCloseAnimation* mcloseAnimation = nullptr;
    NCWindowBackgroundManager* mNCWBM = nullptr;
    preferencesToolbar* mtoolie = nullptr;
    contentCacheCanvas* mcontentCacheCanvas1 = nullptr;
};
