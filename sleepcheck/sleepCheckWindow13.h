#pragma once
// The sleep check: a sheet of the history window that shows what keeps the Mac from idle
// sleep now (three settings, each with a verdict and a fix) and the processes that hold
// sleep-preventing power assertions, refreshed every second while it can be seen.
//
// The class is one window; its parts live in files of their own: the form, its events
// and the "Test" box (sleepCheckWindow13.cpp), the control instances
// (sleepCheckWindow13Controls.h), the setting row (sleepCheckSettingPreventingSleep.*),
// the settings check (sleepCheckWindow13Settings.cpp), the fixes
// (sleepCheckWindow13Fixes.cpp), the live list (sleepCheckWindow13List.cpp), who each
// listed process is (sleepCheckWindow13Identity.cpp, sleepCheckProcesses.*) and the owner
// names (sleepCheckOwnerNames.*).
#include "bridge/nsAppKit.h"
#include "controls/integration/NSWindowDelegates.h"
#include "fw/ui/Window.h"
#include "sleepcheck/sleepCheckWindow13Controls.h"
#include "tracking/assertions/ui/sleepPreventerView.h"

#include <QPointer>
#include <QString>

#include <map>
#include <memory>

class KIVFlexView;
class NCWindowBackgroundManager;
class NSScrollView;

namespace fw {
class CheckBox;
class PushButton;
class Separator;
}

class sleepCheckWindow13 : public fw::Window,
                           public NSWindowDelegates::NSWindowDelegate,
                           public sleepPreventerHost {
    Q_OBJECT

public:
    static constexpr int kWidth = 580;
    static constexpr int kHeight = 500;
    static constexpr int kMinimumHeight = 400;
    static constexpr int kMaximumHeight = 32000;
    // The window's occlusion state when it can be seen (the visible bit with 0x2000) and
    // when it cannot (0x2000 alone).
    static constexpr qint64 kOcclusionVisible = 8194;
    static constexpr qint64 kOcclusionHidden = 8192;
    static inline const QString kHelpPage = QStringLiteral("interface/sleepCheck.html");
    static inline const QString kNoteWrittenMessage = QStringLiteral("nocturo.note.written");

    // Builds the window hidden; create<sleepCheckWindow13>() runs its Open, and the caller
    // shows it with ShowWithin on the history window.
    explicit sleepCheckWindow13(QWidget* parent = nullptr);
    ~sleepCheckWindow13() override;

    // Whether a sleep check window is open now (from its Open to its Close), so that
    // callers open at most one.
    static bool windowIsOpen() { return isOpen_; }

    // The owner-name table: replaces the name of a process or assertion owner that it
    // knows with a friendly one and the message with an explanation, and gives its icon
    // (nil when it has none). What it does not know comes back unchanged, icon nil. Needs
    // no window.
    static void cleanedUpNameMessage(QString& name, QString& message, ns::Ref<ns::Image>& icon);

    // ---- Window events ----
    void Open() override;
    void Close() override;
    void Activate() override;
    void Paint(fw::Graphics& g, const fw::PaintAreas& areas) override;
    // Return and Escape press "Close".
    bool KeyDown(const QString& key) override;

    // ---- Control accessors ----
    fw::Timer& Timer1() override;
    fw::CheckBox& preventSleepCheckBox() const;
    sleepCheckSettingPreventingSleep& networkPreference() const;
    // Member 0 or 1; null for another index.
    fw::Label* groupTitle(qint64 index) const;
    sleepCheckSettingPreventingSleep& displayTimer() const;
    sleepCheckSettingPreventingSleep& systemSleepTimer() const;
    fw::PushButton& closeButton() const;
    fw::PushButton& helpButton() const;
    NSScrollView& scrollie() const;
    KIVFlexView& page() const;
    NCWindowBackgroundManager& NCWBM() const;
    fw::Separator& Separator1() const;

    // ---- Control handlers, each receiving the control that raised the event ----
    void Timer1_Action(fw::Timer& sender);
    void preventSleepCheckBox_Action(fw::CheckBox& sender);
    void networkPreference_fixThis(sleepCheckSettingPreventingSleep& sender);
    void displayTimer_fixThis(sleepCheckSettingPreventingSleep& sender);
    void displayTimer_Open(sleepCheckSettingPreventingSleep& sender);
    void systemSleepTimer_fixThis(sleepCheckSettingPreventingSleep& sender);
    void closeButton_Action(fw::PushButton& sender);
    void helpButton_Action(fw::PushButton& sender);
    void scrollie_scrollerStyleChanged(NSScrollView& sender);
    void scrollie_Open(NSScrollView& sender);

    // ---- The "Test" box's hold on the Mac ----
    // The assertion the "Test" box holds for this program, 0 when none. Setting it lets
    // go of the one held before.
    qint64 sleepPreventionToken() const { return msleepPreventionToken; }
    void setSleepPreventionToken(qint64 token);

    // ---- The settings check ----
    // Reads the settings in force and sets the message, verdict and Fix button of the
    // three rows.
    virtual void updateSettings();
    // "Power Source State" of the first power source, "AC Power" when there is none or
    // it cannot be read.
    static QString currentPowerSource();

    // ---- The fixes ----
    // Changes the pmset setting for the source in use after the user's approval; then
    // refreshes the rows, records the change as a note and announces it.
    virtual void fixSetting(const QString& setting, const QString& value, const QString& description);
    // The pmset command of a fix on that power source.
    static QString fixCommand(const QString& setting, const QString& value, const QString& powerSource);
    static QString fixPrompt();

    // ---- The live list ----
    // Reads the power assertions anew, dims and later removes the rows of processes that
    // let go, and adds rows at the top for processes that hold one now.
    virtual void updateList(bool animate);

    // ---- Native window events ----
    void NSWindow_didChangeOcclusionState(quintptr window) override;
    // Whether the window can be seen: kOcclusionVisible, else kOcclusionHidden.
    virtual qint64 occlusionState() const;

private:
    void Layout();
    void CreateControls();
    void _CreateControls0();
    // The records of processes that hold a kept assertion, by process ID.
    using preventerTable = std::map<qint64, sleepPreventerRef>;
    preventerTable readPreventers() const;
    void matchRows(preventerTable& preventers);
    void addRows(const preventerTable& preventers);

    static inline bool isOpen_ = false;
    qint64 msleepPreventionToken = 0;

    std::unique_ptr<sleepCheckWindow13Controls::_wrapper_Timer1> mTimer1;
    QPointer<fw::CheckBox> mpreventSleepCheckBox;
    QPointer<sleepCheckWindow13Controls::settingRowInstance> mnetworkPreference;
    QPointer<sleepCheckWindow13Controls::groupTitle> mgroupTitle[2];
    QPointer<sleepCheckWindow13Controls::settingRowInstance> mdisplayTimer;
    QPointer<sleepCheckWindow13Controls::settingRowInstance> msystemSleepTimer;
    QPointer<fw::PushButton> mcloseButton;
    QPointer<fw::PushButton> mhelpButton;
    QPointer<NSScrollView> mscrollie;
    QPointer<KIVFlexView> mpage;
    QPointer<NCWindowBackgroundManager> mNCWBM;
    QPointer<fw::Separator> mSeparator1;
};
