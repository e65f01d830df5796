#pragma once
// The power settings editor: a fixed-size sheet of the history window in which the user
// sees and changes, per power source, the Mac's sleep and wake settings, the program's
// own sleep actions, Smart Power Nap and the scripts to run at sleep and at wake. Every
// edit goes into working copies; Save applies the differences through one approved pmset
// script, Cancel drops them.
//
// The class is one window; its parts live in files of their own: the class and its
// accessors (settingUI5.cpp), the form (settingUI5Form.cpp), the texts
// (settingUI5Text.cpp), opening, loading and the source switch (settingUI5Load.cpp),
// showing a source and the option boxes (settingUI5Display.cpp), Save and Cancel
// (settingUI5Save.cpp), Restore Defaults and the small handlers (settingUI5Revert.cpp),
// the script fields (settingUI5Scripts.cpp) and the Music permission
// (settingUI5Music.cpp).
#include "bridge/OSObject.h"
#include "bridge/nsCollections.h"
#include "controls/dressing/KLFileSelector.h"
#include "controls/dressing/checkboxWithTag.h"
#include "fw/ui/CheckBox.h"
#include "fw/ui/ImageWell.h"
#include "fw/ui/Label.h"
#include "fw/ui/PushButton.h"
#include "fw/ui/Separator.h"
#include "fw/ui/TextField.h"
#include "fw/ui/Window.h"

#include <QFileInfo>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Wakegate;
class contentCacheCanvas;
class settingUI5;

namespace fw {
class Canvas;
class MenuItem;
class SegmentedButton;
}

// The classes of the editor's control arrays: each member knows its index in its array,
// and the array's one handler reads it.
namespace settingUI5Controls {

class iconWell : public fw::ImageWell {
public:
    iconWell(QWidget* parent, qint64 index);
    const qint64 Index;
};

class sleepValue : public checkboxWithTag {
public:
    sleepValue(QWidget* parent, qint64 index);
    const qint64 Index;
};

class infoLabel : public fw::Label {
public:
    infoLabel(QWidget* parent, qint64 index);
    const qint64 Index;
};

class collectionHeader : public fw::Label {
public:
    collectionHeader(QWidget* parent, qint64 index);
    const qint64 Index;
};

class optionTitle : public fw::Label {
public:
    optionTitle(QWidget* parent, qint64 index);
    const qint64 Index;
};

class warningLabel : public fw::Label {
public:
    warningLabel(QWidget* parent, qint64 index);
    const qint64 Index;

    // The warning's own copy of the editor's text, localized under a key of its own.
    static QString kCaptionPreventsSleep(const QString& language = {});
};

class panelSep : public fw::Separator {
public:
    panelSep(QWidget* parent, qint64 index);
    const qint64 Index;
};

class valueIndicator : public fw::Label {
public:
    valueIndicator(QWidget* parent, qint64 index);
    const qint64 Index;
};

class scriptEnabled : public checkboxWithTag {
public:
    scriptEnabled(QWidget* parent, qint64 index);
    const qint64 Index;
};

}

class settingUI5 : public fw::Window {
    Q_OBJECT

public:
    // Builds the form hidden, 660 × 755 and not resizable; create<settingUI5>() then runs
    // the controls' Open handlers and the editor's Open, which loads the settings.
    explicit settingUI5(QWidget* parent = nullptr);
    ~settingUI5() override;

    // ---- Window events ----
    void Open() override;
    void Close() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;

    // ---- Control accessors. An array's accessor answers null for an index it lacks
    // (there is no collectionHeader 1 or 6, no panelSep 4, no optionTitle 1 to 9). ----
    fw::Canvas& controlHolder() const;
    settingUI5Controls::iconWell* iconWell(qint64 index) const;
    settingUI5Controls::sleepValue* sleepValue(qint64 index) const;
    settingUI5Controls::infoLabel* infoLabel(qint64 index) const;
    settingUI5Controls::collectionHeader* collectionHeader(qint64 index) const;
    settingUI5Controls::optionTitle* optionTitle(qint64 index) const;
    settingUI5Controls::warningLabel* warningLabel(qint64 index) const;
    fw::PushButton& notificationsButton() const;
    KLFileSelector& scriptsWakeField() const;
    fw::PushButton& button_appleMusicAuthorize() const;
    KLFileSelector& scriptsSleepField() const;
    settingUI5Controls::panelSep* panelSep(qint64 index) const;
    fw::TextField& displaySleepTimer() const;
    settingUI5Controls::valueIndicator* valueIndicator(qint64 index) const;
    fw::Label& smartPowerNapDescription() const;
    fw::CheckBox& smartPowerNap() const;
    fw::PushButton& button_saveSettings() const;
    fw::PushButton& button_cancel() const;
    fw::PushButton& button_showHelp() const;
    fw::SegmentedButton& sourceSelector() const;
    contentCacheCanvas& contentCacheCanvas1() const;
    settingUI5Controls::scriptEnabled* scriptEnabled(qint64 index) const;
    fw::Label& smartPowerNapRequires() const;
    fw::PushButton& button_revertToDefaults() const;

    // ---- Settings (opening, loading, showing) ----
    // Chooses currentSettings from the selector and fills the controls from it.
    virtual void displayPowerSettings();
    // Marks the source segments whose settings keep the Mac awake.
    virtual void updateSelector();
    // Reads the power preferences again and rebuilds the working copies.
    virtual void loadPowerSettings();
    // "AC Power" or "Battery Power": the state of the first power source, "AC Power" when
    // it cannot tell.
    QString currentPowerSource() const;
    // The pmset argument for a preference key (letter case ignored), or empty text.
    static QString keytoPMSetKey(const QString& key);

    // Whether the Option key is held: the script fields' menus offer the path to copy
    // instead of the file. Tests choose the answer (an empty function: the keyboard's).
    static bool optionKeyDown();
    static void setOptionKeyForTesting(std::function<bool()> down);

    // ---- Control handlers, each receiving the control that raised the event ----
    void iconWell_Open(settingUI5Controls::iconWell& control);
    void sleepValue_Action(settingUI5Controls::sleepValue& control);
    void infoLabel_Open(settingUI5Controls::infoLabel& control);
    void notificationsButton_Action(fw::PushButton& control);
    bool scriptsWakeField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file);
    void scriptsWakeField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu);
    void scriptsWakeField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item);
    void scriptsWakeField_Open(KLFileSelector& control);
    void scriptsWakeField_fileChanged(KLFileSelector& control);
    void scriptEnabled_Action(settingUI5Controls::scriptEnabled& control);
    void button_appleMusicAuthorize_Action(fw::PushButton& control);
    bool scriptsSleepField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file);
    void scriptsSleepField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu);
    void scriptsSleepField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item);
    void scriptsSleepField_Open(KLFileSelector& control);
    void scriptsSleepField_fileChanged(KLFileSelector& control);
    void displaySleepTimer_TextChange(fw::TextField& control);
    void smartPowerNapDescription_Open(fw::Label& control);
    void smartPowerNap_Action(fw::CheckBox& control);
    void button_saveSettings_Action(fw::PushButton& control);
    void button_cancel_Action(fw::PushButton& control);
    void button_revertToDefaults_Action(fw::PushButton& control);
    void button_showHelp_Action(fw::PushButton& control);
    void sourceSelector_Open(fw::SegmentedButton& control);
    void sourceSelector_Pressed(fw::SegmentedButton& control, qint64 segment);

    // ---- Text constants: language empty for the user's, English defaults built in ----
    static QString kCaptionDisableWifiduringsleep(const QString& language = {});
    static QString kCaptionDisableBluetoothDuringSleep(const QString& language = {});
    static QString kCaptionPauseAppleMusic(const QString& language = {});
    static QString kCaptionPreventsSleep(const QString& language = {});
    static QString kCaptionBreaksFindMy(const QString& language = {});
    static QString kAuthorizeCaption(const QString& language = {});
    static QString kWakeForMaintenanceDescriptionLong(const QString& language = {});
    static QString kCaptionPowerAdaptor(const QString& language = {});
    static QString kCaptionBattery(const QString& language = {});
    static QString kDisplaySleepInfoDefault(const QString& language = {});
    static QString kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource(
        const QString& language = {});
    static QString kMusicIntegrationRequires1015OrNewer(const QString& language = {});
    static QString kChangeListEntry(const QString& language = {});
    static QString kCaptionEnabled(const QString& language = {});
    static QString kCaptionDisabled(const QString& language = {});
    static QString kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer(
        const QString& language = {});
    static QString kUnableToResetPowerManagmentSettings(const QString& language = {});
    static QString kSettingsRevertToDefaults(const QString& language = {});

    // ---- Data ----
    // True while the editor writes its own controls: the handlers then store nothing.
    bool updating = false;
    // The Mac has a battery: both sources are shown and edited.
    bool showBatteryOptions = false;
    bool isARMMac = false;
    // The power preferences as loaded: "AC Power" and "Battery Power" dictionaries.
    std::shared_ptr<OSObject> originalSettings;
    // Working copies per source (mutable dictionaries); the battery's only with a battery.
    std::shared_ptr<OSObject> currentBatterySettings;
    std::shared_ptr<OSObject> currentChargerSettings;
    // The working copy of the source on screen: the same object as one of the two above.
    std::shared_ptr<OSObject> currentSettings;
    // 0 the power adapter, 1 the battery.
    qint64 lastSelectedSegment = 0;
    // Working copy of the user's scripts, keyed "onACSleep", "onACWake", "onBatterySleep"
    // and "onBatteryWake"; nil once Save found it empty.
    ns::Ref<ns::MutableDictionary> currentScriptData;
    // The power-nap flag's driver, or null when the flag was not read.
    std::shared_ptr<Wakegate> WKGT;

protected:
    // The form: creates every control in its order, registers it and sets its design;
    // handlers are connected only after that, so nothing the form sets reaches them.
    void CreateControls();
    void _CreateControls0();
    void _CreateControls1();
    // The window's design values: size, fixed size, title.
    void Layout();

private:
    // Lets the Mac's Music answer the Authorize button's question through the kit's
    // script runner; installed once over whatever runner is there.
    static void installMusicScriptRunner();

    // The form's members of the arrays that it makes in both halves: each with its
    // design and its handler.
    void addIconWell(qint64 index, int left, int top, int size, int tabIndex);
    void addSleepValue(qint64 index, const QString& caption);
    void addCollectionHeader(qint64 index, const QString& text, int top, int tabIndex);

    // The form's controls, owned by their Qt parents. Arrays keep their members in
    // creation order.
    fw::Canvas* controlHolder_ = nullptr;
    std::vector<settingUI5Controls::iconWell*> iconWells_;
    std::vector<settingUI5Controls::sleepValue*> sleepValues_;
    std::vector<settingUI5Controls::infoLabel*> infoLabels_;
    std::vector<settingUI5Controls::collectionHeader*> collectionHeaders_;
    std::vector<settingUI5Controls::optionTitle*> optionTitles_;
    std::vector<settingUI5Controls::warningLabel*> warningLabels_;
    std::vector<settingUI5Controls::panelSep*> panelSeps_;
    std::vector<settingUI5Controls::valueIndicator*> valueIndicators_;
    std::vector<settingUI5Controls::scriptEnabled*> scriptEnableds_;
    fw::PushButton* notificationsButton_ = nullptr;
    KLFileSelector* scriptsWakeField_ = nullptr;
    fw::PushButton* button_appleMusicAuthorize_ = nullptr;
    KLFileSelector* scriptsSleepField_ = nullptr;
    fw::TextField* displaySleepTimer_ = nullptr;
    fw::Label* smartPowerNapDescription_ = nullptr;
    fw::CheckBox* smartPowerNap_ = nullptr;
    fw::Label* smartPowerNapRequires_ = nullptr;
    fw::PushButton* button_saveSettings_ = nullptr;
    fw::PushButton* button_cancel_ = nullptr;
    fw::PushButton* button_revertToDefaults_ = nullptr;
    fw::PushButton* button_showHelp_ = nullptr;
    fw::SegmentedButton* sourceSelector_ = nullptr;
    contentCacheCanvas* contentCacheCanvas1_ = nullptr;
};
