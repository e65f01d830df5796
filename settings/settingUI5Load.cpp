// The power settings editor: opening, loading the power preferences, the current power source and the source switch.
#include "settings/settingUI5.h"

#include "bridge/AppKitImages.h"
#include "bridge/nsSystem.h"
#include "bridge/nsVariant.h"
#include "controls/animation/KLControlAnimator.h"
#include "controls/dressing/contentCacheCanvas.h"
#include "fw/ui/Canvas.h"
#include "fw/ui/SegmentedButton.h"
#include "history/window/historyApplication.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "kit/ui/KIVAppearance.h"
#include "kit/ui/KIVControls.h"
#include "kit/ui/KIVDrawing.h"
#include "platform/Services.h"
#include "tracking/actions/Wakegate.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <QCoreApplication>
#include <QResizeEvent>

#include <array>

namespace {

// The settings key each option box edits, by box index.
constexpr std::array<const char*, 12> kEditorOptionBoxKeys = {
    "RUV_SleepWiFi",
    "RUV_SleepBlueTooth",
    "RUV_SleepAppleMusic",
    "System Sleep Timer",
    "PrioritizeNetworkReachabilityOverSleep",
    "TTYSPreventSleep",
    "DarkWakeBackgroundTasks",
    "TCPKeepAlivePref",
    "Wake On LAN",
    "ProximityDarkWake",
    "Wake On AC Change",
    "RUV_BackgroundTaskDelay",
};

// The program's own sleep actions in each working copy, with their bits in the source's
// option set, in the order they are set.
struct EditorOwnOptionKey {
    // Settings key that this option is written under in the working copy.
    const char* key;
    // Single bit that is tested in the source's option set; the four masks do not overlap.
    uint64_t mask;
};
// Own options are written after the system entries, so a system entry of the same name is
// replaced.
constexpr std::array<EditorOwnOptionKey, 4> kEditorOwnOptionKeys = {{
    {"RUV_SleepWiFi", 128},
    {"RUV_SleepBlueTooth", 8},
    {"RUV_SleepAppleMusic", 1024},
    {"RUV_BackgroundTaskDelay", 0x40000},
}};

// Without a battery the selector's band at the top of the window goes.
constexpr int kEditorSourceSelectorBand = 36;

// Used both as the key into the power preferences and as the value compared with
// currentPowerSource, so the two must spell the source alike.
const QString kEditorACPowerSource = QStringLiteral("AC Power");
const QString kEditorBatteryPowerSource = QStringLiteral("Battery Power");

// A working copy of one source: every preference the system reports for it plus the
// program's own options, read from that source's option set.
std::shared_ptr<OSObject> loadEditorWorkingCopy(const ns::Dictionary* preferences, const QString& source,
                                          int64_t ownOptions)
{
    // The dictionary grows past its starting capacity as entries are added.
    ns::Ref<ns::MutableDictionary> copy = ns::MutableDictionary::withCapacity(1);
    // With no preferences, the copy holds only the four own options.
    if (preferences) {
        // A missing source, or one whose value is not a dictionary, adds no system entries.
        if (auto* sourcePreferences = ns::cast<ns::Dictionary>(preferences->valueForKey(source)))
            copy->addEntriesFromDictionary(sourcePreferences);
    }
    for (const EditorOwnOptionKey& option : kEditorOwnOptionKeys) {
        // For example, ownOptions 0x88 (136) has bits 128 and 8 set, so RUV_SleepWiFi and
        // RUV_SleepBlueTooth become true and the other two become false.
        const bool on = KIV::hasBitSet(uint64_t(ownOptions), option.mask);
        copy->setObject(ns::Number::withBool(on).get(), QString::fromLatin1(option.key));
    }
    // Wraps the dictionary in the shared object the editor keeps as its working copy.
    return std::make_shared<OSObject>(copy.get(), true);
}

// Makes `segment` the only selected segment of the selector.
void selectEditorSourceSegment(fw::SegmentedButton& selector, int segment)
{
    // Every segment is visited, so a segment left selected from before is cleared too.
    for (int index = 0; index < selector.SegmentCount(); ++index) {
        fw::SegmentedButton::Segment each = selector.SegmentAt(index);
        const bool selected = index == segment;
        // Only segments whose state changes are written back.
        if (each.selected != selected) {
            each.selected = selected;
            selector.SetSegment(index, each);
        }
    }
}

// A null image gives an empty QImage, so the segment keeps only its caption.
QImage sourceSegmentImage(const ns::Ref<ns::Image>& image)
{
    return image ? image->image() : QImage();
}

}

void settingUI5::Open()
{
    // Must be set before loadPowerSettings, which skips the battery copy when it is false.
    showBatteryOptions = historyApplication::current().hasBattery();

    // Box index matches kEditorOptionBoxKeys, so box 2 is the Music box edited below; indexes with
    // no box are skipped.
    for (size_t index = 0; index < kEditorOptionBoxKeys.size(); ++index) {
        if (settingUI5Controls::sleepValue* box = sleepValue(qint64(index)))
            box->tag = QString::fromLatin1(kEditorOptionBoxKeys[index]);
    }

    // The stored preference stays as it is until Save.
    const ns::Ref<ns::Object> storedScripts = dozoveDararOdazuvazod::scriptsList();
    // A mutable copy lets the editor change the list without touching the stored one.
    if (auto* scripts = ns::cast<ns::Dictionary>(storedScripts.get())) {
        ns::Ref<ns::Object> copy = scripts->mutableCopy();
        currentScriptData = ns::Ref<ns::MutableDictionary>::adopt(static_cast<ns::MutableDictionary*>(copy.take()));
    } else {
        // A null stored list starts an empty one without logging; only a list of the wrong type is
        // logged.
        if (storedScripts)
            KIV::log(QStringLiteral("settingUI5.Open the stored scripts list is not a NSDictionary: ")
                     + storedScripts->description());
        currentScriptData = ns::make<ns::MutableDictionary>();
    }

    loadPowerSettings();

    // Segment 0 (AC) is the default, so only the battery case needs a change.
    if (showBatteryOptions) {
        if (currentPowerSource() == kEditorBatteryPowerSource) {
            selectEditorSourceSegment(sourceSelector(), 1);
            // Recording the segment makes a later press on the same segment do nothing.
            lastSelectedSegment = 1;
        }
    } else {
        // For example, a 500-pixel window becomes 464 pixels high. Equal minimum and maximum fix
        // the height so it cannot be resized back.
        const int height = this->height() - kEditorSourceSelectorBand;
        const QSize before = size();
        setMinimumHeight(height);
        setMaximumHeight(height);
        resize(width(), height);
        // A hidden window hears of its new size only when it is shown; the controls
        // anchored to its bottom follow now.
        if (!isVisible() && before != size()) {
            QResizeEvent resized(size(), before);
            QCoreApplication::sendEvent(this, &resized);
        }
    }

    // Music automation needs 10.15 or later; without it the Music box is disabled and says why.
    const bool musicAutomationAvailable = KIV::operatingSystemIsAtLeastVersion(10, 15, 0);
    button_appleMusicAuthorize().setEnabled(musicAutomationAvailable);
    if (settingUI5Controls::sleepValue* music = sleepValue(2)) {
        if (!button_appleMusicAuthorize().isEnabled()) {
            music->setText(kMusicIntegrationRequires1015OrNewer());
            music->setEnabled(false);
        } else {
            // The box stays disabled until the Music permission has been recorded as granted.
            music->setEnabled(dozoveDararOdazuvazod::appleMusicHasAuthorization());
        }
    }

    sourceSelector().setVisible(showBatteryOptions);

    // Runs after loadPowerSettings and after the segment is chosen, so the values shown belong to
    // the selected source.
    displayPowerSettings();
    updateSelector();

    QString powerNapError;
    // Below major version 14, WKGT is not loaded, so the Smart Power Nap box stays disabled.
    if (ns::ProcessInfo::current()->operatingSystemVersion().majorVersion >= 14)
        WKGT = Wakegate::loadSettings(powerNapError);
    else
        smartPowerNapRequires().setVisible(true);

    // The box's handler ignores changes while it is disabled, so the loaded value is not
    // taken for the user's choice.
    smartPowerNap().setEnabled(false);
    // With no settings and no error text, the box stays disabled and the description is left
    // unchanged.
    if (WKGT) {
        smartPowerNap().setValue(WKGT->enabled);
        smartPowerNap().setEnabled(true);
    } else if (!powerNapError.isEmpty()) {
        smartPowerNapDescription().setText(powerNapError);
    }
}

void settingUI5::Close()
{
    // Drops the editor's script list; Open builds a new one.
    if (currentScriptData)
        currentScriptData = nullptr;
}

void settingUI5::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    // The controls draw themselves.
    (void)g;
    (void)areas;
}

void settingUI5::loadPowerSettings()
{
    const std::optional<QVariantMap> preferences = platform::powerPreferences().copyPMPreferences();
    // A missing preference set, or one that is not a dictionary, becomes null. originalSettings is
    // still created, and the working copies then hold only the own options.
    ns::Ref<ns::Object> loaded = preferences ? ns::objectFromVariant(*preferences) : nullptr;
    if (loaded && !ns::cast<ns::Dictionary>(loaded.get()))
        loaded = nullptr;
    originalSettings = std::make_shared<OSObject>(loaded.take(), false);
    const auto* original = ns::cast<ns::Dictionary>(originalSettings->Handle());

    // The AC copy is always rebuilt. Without a battery, currentBatterySettings keeps whatever it
    // held before.
    currentChargerSettings = loadEditorWorkingCopy(original, kEditorACPowerSource, dozoveDararOdazuvazod::powerAdaptorOptions());
    if (!showBatteryOptions)
        return;
    currentBatterySettings = loadEditorWorkingCopy(original, kEditorBatteryPowerSource, dozoveDararOdazuvazod::batteryOptions());

    if (KIV::useDetailedLogging) {
        // This runs only when battery options are shown, because the function returns earlier
        // otherwise.
        const auto* battery = ns::cast<ns::Dictionary>(currentBatterySettings->Handle());
        KIV::log(QStringLiteral("settingUI5.loadPowerSettings RUV_SleepWiFi: ")
                 + KIV::HostValue(battery->valueForKey(QStringLiteral("RUV_SleepWiFi"))).toString());
    }
}

QString settingUI5::currentPowerSource() const
{
    // Only the first reported source is read; no sources means AC.
    const std::optional<QVariantList> sources = platform::powerSources().copyPowerSources();
    if (!sources || sources->isEmpty())
        return kEditorACPowerSource;

    const ns::Ref<ns::Object> description = ns::objectFromVariant(sources->first());
    const auto* table = ns::cast<ns::Dictionary>(description.get());
    const QString stateKey = QStringLiteral("Power Source State");
    // A first entry that is not a dictionary is treated like a missing state and logged.
    const ns::Object* state = table ? table->valueForKey(stateKey) : nullptr;
    if (!state) {
        KIV::log(QStringLiteral("settingUI5.currentPowerSource No result for \"") + stateKey + u'"');
        return kEditorACPowerSource;
    }
    // The state may be a string or an array whose first element is used; any other type is logged
    // and taken as AC.
    if (const auto* text = ns::cast<ns::String>(state))
        return text->string();
    if (const auto* list = ns::cast<ns::Array>(state); list && list->count() > 0)
        return KIV::HostValue(list->objectAtIndex(0)).toString();
    KIV::log(QStringLiteral("settingUI5.currentPowerSource powerSource: ") + state->description());
    return kEditorACPowerSource;
}

void settingUI5::sourceSelector_Open(fw::SegmentedButton& control)
{
    // Needs both the AC (0) and battery (1) segments.
    if (control.SegmentCount() < 2)
        return;
    // A picture the desktop lacks leaves its segment with the caption alone.
    if (KIV::operatingSystemIsAtLeastVersion(12, 0, 0)) {
        control.SetImage(sourceSegmentImage(AppKit::systemSymbol(QStringLiteral("battery.50"))), 1);
        control.SetImage(sourceSegmentImage(AppKit::systemSymbol(QStringLiteral("powerplug"))), 0);
    } else {
        control.SetImage(sourceSegmentImage(AppKit::NSImage_withName(QStringLiteral("powerplugTemplate"))), 0);
        control.SetImage(sourceSegmentImage(AppKit::NSImage_withName(QStringLiteral("battery.50Template"))), 1);
    }
}

// The selector has already marked the new segment; displayPowerSettings is expected to show that
// source.
void settingUI5::sourceSelector_Pressed(fw::SegmentedButton& control, qint64 segment)
{
    (void)control;
    // Pressing the current segment again does not reload or animate.
    if (segment == lastSelectedSegment)
        return;

    fw::Canvas& holder = controlHolder();
    contentCacheCanvas& snapshot = contentCacheCanvas1();
    const bool toBattery = segment == 1;

    if (KIV::animationUse()) {
        // The snapshot shows the old source's controls in the holder's place. The holder then
        // moves off to the right when going to battery, or to the left when going to AC.
        const ns::Ref<ns::Image> picture = KIV::copyViewAsCGImage(holder);
        snapshot.setCachedImage(picture.get());
        snapshot.setBounds(holder.Left(), holder.Top(), holder.Width(), holder.Height());
        holder.setLeft(toBattery ? int(KIV::right(snapshot)) : -holder.Width());
    }

    // Fills the moved holder with the new source's values while the snapshot still shows the old
    // ones.
    displayPowerSettings();
    updateSelector();

    if (KIV::animationUse()) {
        // Both controls are registered before their final left edges are set. The holder returns
        // to 0 and the snapshot leaves on the opposite side.
        KLControlAnimator animator(QStringLiteral("settingUI5.sourceSelector.Pressed"));
        animator.register_(&snapshot, 0);
        animator.register_(&holder, 0);
        holder.setLeft(0);
        snapshot.setLeft(toBattery ? -snapshot.Width() : int(KIV::right(holder)));
    }

    // Set last, so the comparison above always sees the previously shown segment.
    lastSelectedSegment = segment;
}
