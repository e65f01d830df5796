// The power settings editor: showing a source's settings, the option boxes and the display-sleep minutes.
#include "settings/settingUI5.h"

#include "bridge/AppKitFunctions.h"
#include "bridge/ui/AppKitViews.h"
#include "fw/DialogRequest.h"
#include "fw/Text.h"
#include "fw/ui/SegmentedButton.h"
#include "history/window/historyApplication.h"
#include "kit/ApplicationInfo.h"
#include "kit/KIVDialogs.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVInfo.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "platform/MusicPlayer.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"

#include <cmath>
#include <limits>

namespace {

// Appended to a source's segment title while its settings keep the Mac awake: a blank,
// U+26A0 and U+FE0F, seven bytes in UTF-8.
const QString kEditorSourceWarningMark = QStringLiteral(" \u26A0\uFE0F");

// The minutes are read from and written back under this one key. sourceKeepsMacAwake spells the
// same key out in its own loop, so a change here must be made there too.
const QString kEditorDisplaySleepTimerKey = QStringLiteral("Display Sleep Timer");

// Replaces the default info text in infoLabel 0 whenever displaySleepTimer_TextChange finds fewer
// than one typed minute.
QString editorDisplaySleepWarning()
{
    return QStringLiteral("This Mac won't fall asleep, as the duration is set to 0.");
}

// The dictionary a working-copy wrapper holds, or none.
ns::MutableDictionary* editorWorkingDictionary(const std::shared_ptr<OSObject>& wrapper)
{
    // A null wrapper gives null, and every caller checks for it, so a missing source shows nothing
    // and stores nothing.
    return wrapper ? ns::cast<ns::MutableDictionary>(wrapper->Handle()) : nullptr;
}

// Whether a source's settings keep the Mac from sleeping.
bool sourceKeepsMacAwake(const ns::Dictionary* settings)
{
    // With no dictionary the source counts as letting the Mac sleep, which removes any warning
    // mark from its segment.
    if (!settings)
        return false;
    // Either timer at exactly 0 is enough. A missing key, or a value that is not a number, is
    // skipped. Example: display 10 and system 0 returns true.
    for (const char* timer : {"Display Sleep Timer", "System Sleep Timer"}) {
        const auto* minutes = ns::cast<ns::Number>(settings->valueForKey(QString::fromLatin1(timer)));
        if (minutes && minutes->longLongValue() == 0)
            return true;
    }
    // When neither timer is 0, a true network-priority flag still keeps the Mac awake; an absent
    // or false flag returns false.
    const auto* network =
        ns::cast<ns::Number>(settings->valueForKey(QStringLiteral("PrioritizeNetworkReachabilityOverSleep")));
    return network && network->boolValue();
}

// The segment's title carries the warning mark exactly while `warn` holds.
void markEditorSourceSegment(fw::SegmentedButton& selector, int index, bool warn)
{
    // An index past the last segment is ignored, so a selector holding fewer segments is left
    // untouched.
    if (index >= selector.SegmentCount())
        return;
    fw::SegmentedButton::Segment segment = selector.SegmentAt(index);
    // The check compares UTF-8 bytes: a caption "Battery" followed by the mark ends in its seven
    // bytes and counts as marked.
    const bool marked = segment.caption.toUtf8().endsWith(kEditorSourceWarningMark.toUtf8());
    // Returning when the caption is already in the wanted state keeps repeated calls from adding
    // the mark twice or chopping real text.
    if (warn == marked)
        return;
    if (warn) {
        segment.caption += kEditorSourceWarningMark;
    } else {
        // Only reached when the caption was found to end with the mark, so chopping the mark's
        // byte length removes the mark and nothing else, turning "Battery" plus mark back into
        // "Battery".
        QByteArray bytes = segment.caption.toUtf8();
        bytes.chop(kEditorSourceWarningMark.toUtf8().size());
        segment.caption = QString::fromUtf8(bytes);
    }
    // The segment was taken as a local value, so the changed caption shows only once it is written
    // back here.
    selector.SetSegment(index, segment);
}

// The system's secondary label colour in the appearance the label draws in.
ns::Ref<ns::Color> editorSecondaryLabelColor(const QObject* view)
{
    const bool dark = AppKit::NSAppearance_isDark(AppKit::NSAppearance_of(view));
    // White at alpha 140 on a dark appearance, black at alpha 128 on a light one.
    return ns::Color::fromQColor(dark ? QColor(255, 255, 255, 140) : QColor(0, 0, 0, 128));
}

// The minutes as the user typed them: a leading number, the rest ignored; empty reads 0.
double editorMinutesTyped(const QString& text)
{
    const double value = fw::Val(text);
    // Text that yields NaN counts as 0 minutes, which the caller treats as the warning case and
    // stores as 0.
    return std::isnan(value) ? 0.0 : value;
}

// The whole minutes of a typed value, its fraction dropped, kept within what a number
// of the preferences can hold.
long long editorWholeMinutes(double minutes)
{
    // Truncates toward zero: 4.9 becomes 4 and -0.5 becomes 0.
    const double whole = std::trunc(minutes);
    // -2^63 is exact in a double, so anything at or below it maps to the lowest long long.
    constexpr double lowest = double(std::numeric_limits<long long>::min());
    constexpr double highest = 9223372036854774784.0;  // the largest double below 2^63
    if (whole <= lowest)
        return std::numeric_limits<long long>::min();
    // 2^63 itself would overflow the conversion, so the cap is the largest double below it; 1e30
    // minutes becomes 9223372036854774784.
    if (whole >= highest)
        return (long long)highest;
    return (long long)whole;
}

// Whether the program may send Apple events to Music, asking the user when needed:
// 0 when it may, otherwise the system's error code (-1743 refused, -600 Music is not
// running).
int editorMusicAutomationPermission()
{
    platform::MusicPlayer::State state;
    // The state is filled in, but only the returned code is used.
    return platform::musicPlayer().playerState(state);
}

QString editorMusicPermissionExplanation(int code)
{
    // -1742 gets the same Automation instructions as -1743, with the app's localized name placed
    // in them twice.
    if (code == -1743 || code == -1742) {
        const QString name = KIV::infoLocalizedAppName(kit::application());
        return QStringLiteral("Nocturo is Not Authorized to interact with Apple Music. Please open \"System "
                              "Preferences\", select \"Security & Privacy\", select \"Automation\". Under \"")
               + name + QStringLiteral("\", select \"Music\" to allow \"") + name
               + QStringLiteral("\" to be able to pause music playback.");
    }
    if (code == -600)
        return QStringLiteral("That's weird, according to the system it can't find Apple Music to be able to control it.");
    // Any other code is shown with its raw number appended.
    return QStringLiteral("An unknown error occured: ") + QString::number(code);
}

}

void settingUI5::displayPowerSettings()
{
    // The adapter is shown when the selector is hidden, holds no segments or has its first segment
    // selected. With the second segment selected, the battery settings are shown.
    const bool showsAdapter = sourceSelector().isHidden() || sourceSelector().SegmentCount() == 0
                              || sourceSelector().SegmentAt(0).selected;
    // currentSettings is where every later edit is stored, so this choice also decides which
    // source the handlers write to.
    currentSettings = showsAdapter ? currentChargerSettings : currentBatterySettings;
    const ns::MutableDictionary* settings = editorWorkingDictionary(currentSettings);

    // While this is set, the handlers fired by the setText and setValue calls below refresh
    // warnings and labels but store nothing and skip confirmations.
    updating = true;

    // With no dictionary or no key, HostValue receives null and whatever text it makes of that is
    // shown.
    const QString minutes =
        KIV::HostValue(settings ? settings->valueForKey(kEditorDisplaySleepTimerKey) : nullptr).toString();
    // A changed text reaches displaySleepTimer_TextChange through the field's handler, which
    // refreshes the info label.
    if (displaySleepTimer().text() != minutes) {
        displaySleepTimer().setText(minutes);
    } else {
        // The form's text may already be this source's: the info text follows it all the same.
        displaySleepTimer_TextChange(displaySleepTimer());
    }

    // Covers all twelve option boxes by index, skipping any index that has no box; each box's tag
    // is the key it reads.
    for (qint64 index = 0; index <= 11; ++index) {
        settingUI5Controls::sleepValue* box = sleepValue(index);
        if (!box)
            continue;
        const auto* value = settings ? ns::cast<ns::Number>(settings->valueForKey(box->tag)) : nullptr;
        // A key the source lacks, or a value that is not a number, leaves the box unticked and
        // disabled, with the tooltip explaining why.
        if (!value) {
            box->setEnabled(false);
            box->setValue(false);
            box->setToolTip(
                kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource());
            continue;
        }
        box->setEnabled(true);
        // Box 3 shows the inverse of its stored value, so a stored 1 shows unticked;
        // sleepValue_Action inverts it back when storing.
        box->setValue(index == 3 ? !value->boolValue() : value->boolValue());
    }

    // The three checks below run after the loop and override the enabling it set for these boxes.
    if (settingUI5Controls::sleepValue* music = sleepValue(2))
        music->setEnabled(dozoveDararOdazuvazod::appleMusicHasAuthorization());
    // Bit 0 gates the Bluetooth box and bit 1 the box at index 11: a result of 2 disables the
    // first and enables the second.
    const uint8_t available = historyApplication::current().APICheckResults();
    if (settingUI5Controls::sleepValue* bluetooth = sleepValue(1)) {
        bluetooth->setEnabled((available & 1) == 1);
        if (!bluetooth->isEnabled())
            bluetooth->setToolTip(QStringLiteral("Disabled in this version of the macOS, as Apple have removed the function."));
    }
    if (settingUI5Controls::sleepValue* delay = sleepValue(11)) {
        delay->setEnabled((available & 2) == 2);
        if (!delay->isEnabled())
            delay->setToolTip(QStringLiteral("Disabled in this version of the macOS, as Apple have removed functionality."));
    }

    // Scripts follow the shown source by comparing pointers, so the adapter's sleep and wake keys
    // are used exactly when the charger settings are shown.
    const bool adapterScripts = currentSettings == currentChargerSettings;
    const QString sleepKey = QString::fromLatin1(adapterScripts ? dozoveDararOdazuvazod::kOnACSleep
                                                                : dozoveDararOdazuvazod::kOnBatterySleep);
    const QString wakeKey = QString::fromLatin1(adapterScripts ? dozoveDararOdazuvazod::kOnACWake
                                                               : dozoveDararOdazuvazod::kOnBatteryWake);
    // One entry per script row, sleep first, so both rows go through the same loop.
    const struct {
        KLFileSelector& field;
        settingUI5Controls::scriptEnabled* box;
        QString key;
    } scripts[] = {{scriptsSleepField(), scriptEnabled(0), sleepKey}, {scriptsWakeField(), scriptEnabled(1), wakeKey}};
    for (const auto& script : scripts) {
        // Each row is reset before reading, so a missing or mistyped entry leaves it blank instead
        // of keeping the previous source's script.
        script.field.tag = script.key;
        script.field.setFilePath(QString());
        if (script.box) {
            script.box->tag = script.key;
            script.box->setValue(false);
        }
        // Without script data, or without an entry for this key, the row stays blank.
        const ns::Object* entry = currentScriptData ? currentScriptData->valueForKey(script.key) : nullptr;
        if (!entry)
            continue;
        const auto* choice = ns::cast<ns::Dictionary>(entry);
        // An entry of the wrong type is reported to the user with its description, and the row
        // stays blank.
        if (!choice) {
            KIV::msgBoxError(u'"' + script.key + QStringLiteral("\" is not a NSDictionary"), entry->debugDescription(),
                             QStringLiteral("settingUI5.displayPowerSettings"));
            continue;
        }
        const ns::Object* path = choice->valueForKey(QStringLiteral("path"));
        if (!path)
            continue;
        const auto* pathText = ns::cast<ns::String>(path);
        if (!pathText) {
            KIV::msgBoxError(u'"' + script.key + QStringLiteral(".path\" is not a NSString"), path->debugDescription(),
                             QStringLiteral("settingUI5.displayPowerSettings"));
            continue;
        }
        script.field.setFilePath(pathText->string());
        // The box is ticked unless isDisabled is present and true; a missing flag counts as
        // enabled.
        const auto* disabled = ns::cast<ns::Number>(choice->valueForKey(QStringLiteral("isDisabled")));
        if (script.box)
            script.box->setValue(!(disabled && disabled->boolValue()));
    }

    // Cleared only after every control is filled, so none of the handlers fired above stored
    // anything.
    updating = false;
}

void settingUI5::updateSelector()
{
    // Without battery options, the segment captions are left as they are.
    if (!showBatteryOptions)
        return;
    // Segment 0 stands for the charger settings and segment 1 for the battery, matching
    // displayPowerSettings.
    markEditorSourceSegment(sourceSelector(), 0, sourceKeepsMacAwake(editorWorkingDictionary(currentChargerSettings)));
    markEditorSourceSegment(sourceSelector(), 1, sourceKeepsMacAwake(editorWorkingDictionary(currentBatterySettings)));
}

void settingUI5::sleepValue_Action(settingUI5Controls::sleepValue& control)
{
    // The warning beside a box follows its tick, also while the editor fills the boxes.
    const auto showWarning = [this](qint64 label, qint64 icon, bool visible) {
        if (settingUI5Controls::warningLabel* warning = warningLabel(label)) {
            warning->setVisible(visible);
            if (settingUI5Controls::iconWell* well = iconWell(icon))
                well->setVisible(!warning->isHidden());
        }
    };

    // Each warning box pairs a label with an icon: box 0 uses label 0 and icon 1, box 3 label 1
    // and icon 2, box 4 label 2 and icon 3, and box 7 label 3 and icon 4, the last shown while the
    // box is unticked.
    switch (control.Index) {
    case 0:
        showWarning(0, 1, control.Value());
        break;
    case 1:
        // While the form is being filled, the Bluetooth box neither asks for confirmation nor
        // stores.
        if (updating)
            return;
        // Ticking it asks for confirmation only when battery options are off. On Cancel the box is
        // unticked under updating, so the reset itself isn't stored, and the return leaves the
        // stored value unchanged.
        if (control.Value() && !showBatteryOptions) {
            fw::DialogRequest request;
            request.message = QStringLiteral("Please ensure you have a wired keyboard and mouse connected");
            request.explanation =
                QStringLiteral("\"Disable Bluetooth during sleep\" will prevent all Bluetooth devices from waking "
                               "this Mac, including Bluetooth Keyboards and Mice. Please ensure there is a wired "
                               "keyboard or mouse connected to this Mac before disabling Bluetooth during sleep.");
            request.icon = fw::DialogIcon::Caution;
            request.actionCaption = QStringLiteral("Disable Bluetooth during sleep");
            request.cancelCaption = fw::DialogRequest::kCancel;
            request.within = this;
            if (KIV::runDialog(request).button == fw::DialogButton::Cancel) {
                updating = true;
                control.setValue(false);
                updating = false;
                return;
            }
        }
        break;
    case 2: {
        // Skipped while filling or before macOS 10.14; in that case the change is stored as usual.
        if (updating || !KIV::operatingSystemIsAtLeastVersion(10, 14, 0))
            break;
        // Permission 0 falls through to storing. Any other code reports the error, unticks the box
        // without storing, records that Music is not authorized and returns, leaving the stored
        // value as before.
        const int permission = editorMusicAutomationPermission();
        if (permission == 0)
            break;
        KIV::msgBoxError(QStringLiteral("Unable to interact with Apple Music"), editorMusicPermissionExplanation(permission),
                         QStringLiteral("settingUI5.sleepValue.Action"));
        if (control.Value()) {
            updating = true;
            control.setValue(false);
            updating = false;
        }
        dozoveDararOdazuvazod::setAppleMusicHasAuthorization(false);
        return;
    }
    case 3:
        showWarning(1, 2, control.Value());
        break;
    case 4:
        showWarning(2, 3, control.Value());
        break;
    case 7:
        showWarning(3, 4, !control.Value());
        break;
    default:
        break;
    }

    // From here on only user changes remain: each is logged, stored in the shown source, and then
    // the segment marks are refreshed.
    if (updating)
        return;
    ns::MutableDictionary* settings = editorWorkingDictionary(currentSettings);
    // The dictionary's address is logged as a number, which tells the charger and battery
    // dictionaries apart.
    KIV::log(QStringLiteral("settingUI5.sleepValue.Action ") + control.tag + QStringLiteral(" value: ")
             + (control.Value() ? u'1' : u'0') + QStringLiteral(" source: ")
             + QString::number(quintptr(settings)));
    // With no tag or no source nothing is stored, but the marks are still refreshed.
    if (!control.tag.isEmpty() && settings) {
        // Box 3 is stored inverted, mirroring displayPowerSettings; values are kept as the
        // integers 1 or 0.
        const bool stored = control.Index == 3 ? !control.Value() : control.Value();
        settings->setObject(ns::Number::withInteger(stored ? 1 : 0).get(), control.tag);
    }
    // Needed because a box such as the network-priority one can change whether the source keeps
    // the Mac awake.
    updateSelector();
}

void settingUI5::displaySleepTimer_TextChange(fw::TextField& control)
{
    const double minutes = editorMinutesTyped(control.text());
    // Anything below one minute warns: "0.5" warns and stores 0, and "abc" reads as 0 and warns
    // too.
    const bool warn = minutes < 1;
    const QString info = warn ? editorDisplaySleepWarning() : kDisplaySleepInfoDefault();

    // The label is restyled only when its text changes, so font, colour and icon switch only when
    // moving between the default and warning texts.
    if (settingUI5Controls::infoLabel* label = infoLabel(0); label && label->text() != info) {
        label->setText(info);
        QFont font = label->font();
        font.setBold(warn);
        label->setFont(font);
        const ns::Ref<ns::Color> colour =
            warn ? AppKit::NSColor_controlTextColor(label) : editorSecondaryLabelColor(label);
        AppKit::setTextNSColor(*label, colour.get());
        // Icon well 0 is shown with the warning and hidden with the default text.
        if (settingUI5Controls::iconWell* icon = iconWell(0))
            icon->setVisible(warn);
    }

    // While filling, the label follows the field but nothing is stored.
    if (updating)
        return;
    if (ns::MutableDictionary* settings = editorWorkingDictionary(currentSettings))
        settings->setObject(ns::Number::withInteger(editorWholeMinutes(minutes)).get(), kEditorDisplaySleepTimerKey);
    // A display timer of 0 now marks the shown source's segment.
    updateSelector();
}
