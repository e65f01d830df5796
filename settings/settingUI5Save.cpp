// The power settings editor: Save and Cancel, and the pmset argument names.
#include "settings/settingUI5.h"

#include "bridge/messaging/klNotificationCenter.h"
#include "bridge/nsValues.h"
#include "fw/Date.h"
#include "fw/Text.h"
#include "fw/ui/DialogHost.h"
#include "history/window/historyApplication.h"
#include "kit/KIVAppleScript.h"
#include "kit/KIVErrorDialogs.h"
#include "kit/KIVHelpers.h"
#include "kit/KIVSystem.h"
#include "kit/KIVValues.h"
#include "settings/settingUI5SaveSteps.h"
#include "tracking/actions/Wakegate.h"
#include "tracking/actions/dozoveDararOdazuvazod.h"
#include "tracking/nocturoDatabase.h"
#include "tracking/sleepTracker.h"

#include <utility>

namespace {

// Context handed to every error dialog that Save shows and to its history record.
const QString kSaveContext = QStringLiteral("settingUI5.button_saveSettings.Action");
const QString kSavePrompt =
    QStringLiteral("Modifying the power management settings requires approval by you, the customer.");
const QString kUnableToModify = QStringLiteral("Unable to modiy the Power Management settings");
const QString kRestartTitle = QStringLiteral("Please restart your Mac");
const QString kRestartMessage = QStringLiteral(
    "Some of these settings need the Mac to be restarted to take effect. So please restart as soon as possible");
const QString kUnableToRecord = QStringLiteral("Unable to record the settings change in the history");
// The reason shown when no connected tracker offers a database, because then no write is tried and
// the error text keeps this value.
const QString kHistoryNotOpen = QStringLiteral("The history is not open.");
// Followed directly by the status word, as in "Smart Power Nap changed to Enabled"; it is added
// once per Save, not per source.
const QString kSmartPowerNapChangedTo = QStringLiteral("Smart Power Nap changed to ");

// Preference key to pmset argument name; looked up with letter case ignored.
const std::pair<const char*, const char*> kPMSetArguments[] = {
    {"DarkWakeBackgroundTasks", "powernap"},
    {"TCPKeepAlivePref", "tcpkeepalive"},
    {"Wake On LAN", "womp"},
    {"ProximityDarkWake", "proximitywake"},
    {"Wake On AC Change", "acwake"},
    {"PrioritizeNetworkReachabilityOverSleep", "networkoversleep"},
    {"TTYSPreventSleep", "ttyskeepawake"},
    {"System Sleep Timer", "sleep"},
    {"Display Sleep Timer", "displaysleep"},
};

// The program's own sleep actions: the working copy's key, the bit in the source's
// option set and the label of the change list.
struct ownOptionRow {
    // Key in the source's working dictionary whose number is read as the box's tick; a missing
    // value or one that is no number counts as unticked.
    const char* key;
    // Mask tested and set in the option set; each row has its own bit, so no row overwrites
    // another.
    quint64 bit;
    // Label placed in the change list entry; it lacks the "Disable" of the box caption.
    QString label;
};
// Rows are handled for each source in this order. Example: a stored set of 136 (128 + 8) with only
// the Wi-Fi box ticked gives Bluetooth an "Enabled" entry and a new set of 128.
const ownOptionRow kOwnOptionRows[] = {
    {"RUV_SleepWiFi", 128, QStringLiteral("Wi-Fi during sleep")},
    {"RUV_SleepBlueTooth", 8, QStringLiteral("Bluetooth during sleep")},
    {"RUV_SleepAppleMusic", 1024, QString(QChar(0xF8FF)) + QStringLiteral(" Music during sleep")},
    {"RUV_BackgroundTaskDelay", 0x40000, QStringLiteral("Short task delay after sleep")},
};

// Script keys and their fixed labels, which stand alone as change list entries, with no status or
// source.
const std::pair<const char*, const char*> kScriptLabels[] = {
    {dozoveDararOdazuvazod::kOnACSleep, "Sleep on AC power script"},
    {dozoveDararOdazuvazod::kOnACWake, "Wake on AC power script"},
    {dozoveDararOdazuvazod::kOnBatterySleep, "Sleep on battery script"},
    {dozoveDararOdazuvazod::kOnBatteryWake, "Wake on battery script"},
};

// A missing value or one that is no number gives false, so an absent key reads as an unticked box.
bool saveNumberAsBool(const ns::Object* value)
{
    const auto* number = ns::cast<ns::Number>(value);
    return number && number->boolValue();
}

// Two-level lookup: a missing holder, a handle that is no dictionary, or a missing or
// non-dictionary entry under key all give null, and addSystemSettingChanges then skips that
// source.
const ns::Dictionary* saveSubDictionary(const std::shared_ptr<OSObject>& holder, const QString& key)
{
    const auto* all = holder ? ns::cast<ns::Dictionary>(holder->Handle()) : nullptr;
    return all ? ns::cast<ns::Dictionary>(all->valueForKey(key)) : nullptr;
}

const ns::Dictionary* saveDictionaryOf(const std::shared_ptr<OSObject>& holder)
{
    return holder ? ns::cast<ns::Dictionary>(holder->Handle()) : nullptr;
}

// Writes only when detailed logging is on, and every detail line carries the action's prefix.
void saveLogDetail(const QString& text)
{
    if (KIV::useDetailedLogging)
        KIV::log(QStringLiteral("settingUI5.button_saveSettings.Action ") + text);
}

}

namespace settingUI5Save {

// Example: enabled, label "Wake On LAN" and source "Battery" give: Enabled "Wake On LAN" on
// Battery, with the words taken from the localized template.
QString changeListEntry(bool enabled, const QString& label, const QString& source)
{
    return KIV::replaceMultiple(
        settingUI5::kChangeListEntry(),
        {{QStringLiteral("<status/>"), enabled ? settingUI5::kCaptionEnabled() : settingUI5::kCaptionDisabled()},
         {QStringLiteral("<keyLabel/>"), label},
         {QStringLiteral("<source/>"), source}});
}

void addSystemSettingChanges(const Source& source, const QHash<QString, QString>& captions, Changes& changes)
{
    // Without both the loaded and the working dictionary nothing can be compared, so the source
    // adds nothing.
    if (!source.loaded || !source.working)
        return;
    // Only keys of the loaded preferences are visited: a key that appears only in the working copy
    // produces no change.
    for (const ns::Dictionary::Entry& entry : source.loaded->entries()) {
        const auto* keyText = ns::cast<ns::String>(entry.key.get());
        if (!keyText)
            continue;
        const QString key = keyText->string();
        const ns::Object* working = source.working->objectForKey(entry.key.get());
        // A value is unchanged when both sides are the same object or compare equal; a key missing
        // from the working copy gives null here, passes on, and is logged below.
        if (working == entry.value.get() || (working && working->isEqual(entry.value.get())))
            continue;
        const QString argument = settingUI5::keytoPMSetKey(key);
        const auto* number = ns::cast<ns::Number>(working);
        // A left-out key is always logged, not only when detailed logging is on.
        if (argument.isEmpty() || !number) {
            KIV::log(QStringLiteral("settingUI5.button_saveSettings.Action left out \"") + key
                     + QStringLiteral("\": pmset has no name for it or its value is no number."));
            continue;
        }
        const qint64 value = number->longLongValue();
        // Example: "Display Sleep Timer" with working value 10 on the adaptor gives
        // "/usr/bin/pmset -c displaysleep 10".
        changes.scriptLines << QStringLiteral("/usr/bin/pmset ") + source.pmsetSwitch + u' ' + argument + u' '
                + QString::number(value);
        // For the system sleep timer 0 reads as Enabled, and for every other key 1 does; any other
        // value reads as Disabled, so a display timer of 10 is listed as Disabled.
        const qint64 expected = fw::eq(key, QStringLiteral("System Sleep Timer")) ? 0 : 1;
        // The caption comes from the option box with this key; a key with no box is shown by its
        // own name.
        changes.entries << changeListEntry(value == expected, captions.value(key, key), source.name);
    }
}

qint64 addOwnOptionChanges(const Source& source, Changes& changes)
{
    // Starts from the stored set, so bits outside the four rows pass through unchanged.
    quint64 options = quint64(source.storedOptions);
    for (const ownOptionRow& row : kOwnOptionRows) {
        const bool ticked = source.working && saveNumberAsBool(source.working->valueForKey(QLatin1String(row.key)));
        const bool wasSet = KIV::hasBitSet(quint64(source.storedOptions), row.bit);
        saveLogDetail(source.pmsetSwitch + u' ' + QLatin1String(row.key) + u' ' + KIV::stringValue(ticked) + u' '
                      + KIV::stringValue(wasSet) + u' ' + QString::number(row.bit));
        // The boxes say "Disable ...": a ticked box switches the thing off during sleep.
        if (wasSet != ticked)
            changes.entries << changeListEntry(!ticked, row.label, source.name);
        // A ticked box sets the bit and an unticked one clears it, whether or not the tick
        // changed.
        options = KIV::setBit(options, row.bit, ticked);
    }
    return qint64(options);
}

void addSmartPowerNapChange(bool needsSaving, bool enabled, const QString& command, Changes& changes)
{
    // The driver says whether the flag differs from what is stored; if it does not, nothing is
    // added.
    if (!needsSaving)
        return;
    changes.entries << kSmartPowerNapChangedTo
            + (enabled ? settingUI5::kCaptionEnabled() : settingUI5::kCaptionDisabled());
    changes.scriptLines << command;
    // Makes Save show the restart dialog, but only after the approved script has succeeded.
    changes.needsRestart = true;
}

void addScriptChanges(const ns::Dictionary* stored, const ns::Dictionary* working, Changes& changes)
{
    for (const auto& [key, label] : kScriptLabels) {
        const ns::Object* before = stored ? stored->valueForKey(QLatin1String(key)) : nullptr;
        const ns::Object* after = working ? working->valueForKey(QLatin1String(key)) : nullptr;
        // A script counts as changed when exactly one side is missing, or when both exist and
        // differ; two missing entries count as unchanged.
        const bool changed = (before == nullptr) != (after == nullptr) || (before && !before->isEqual(after));
        if (!changed)
            continue;
        // The entry is the label alone; script changes add no script line, so on their own they
        // need no approval.
        changes.entries << QLatin1String(label);
        saveLogDetail(QStringLiteral("script changed: ") + QLatin1String(label));
    }
}

void storeScripts(ns::Ref<ns::MutableDictionary>& working, Changes& changes)
{
    if (working && working->count() == 0) {
        saveLogDetail(QStringLiteral("current scripts are empty and therefore removed."));
        working = nullptr;
    }
    const ns::Ref<ns::Object> stored = dozoveDararOdazuvazod::scriptsList();
    if (!working && !stored) {
        saveLogDetail(QStringLiteral("scripts are both blank"));
        return;
    }
    // A null working list with a stored one falls through, so the store below is given null.
    if (working && working->isEqual(stored.get())) {
        saveLogDetail(QStringLiteral("scripts are the same."));
        return;
    }
    saveLogDetail(QStringLiteral("scripts have changed."));
    addScriptChanges(ns::cast<ns::Dictionary>(stored.get()), working.get(), changes);
    // Stored before anything runs, so the user's choice of scripts survives a refused
    // approval.
    dozoveDararOdazuvazod::setScriptsList(working.get());
}

QString privilegedScript(const QStringList& lines)
{
    // Example: lines a and b become "a && b"; a single line is returned as it is.
    return lines.join(QStringLiteral(" && "));
}

bool recordSettingsChange(const QString& value, const QString& context)
{
    sleepTracker* tracker = historyApplication::current().historyTracker();
    // The database is asked for only when the tracker exists and is connected.
    nocturoDatabase* database = tracker && tracker->isConnected ? tracker->database() : nullptr;
    QString error = kHistoryNotOpen;
    // After a failed write the dialog shows whatever the error text then holds.
    if (!database || !tracker->writeEvent(fw::Date(), sleepTrackerDatabase::kTypeSettingsChanged, value, error)) {
        KIV::msgBoxError(kUnableToRecord, error, context);
        return false;
    }
    // Announces the id of the row just written, together with the database it is in.
    klNotificationCenter::send(QStringLiteral("nocturo.note.written"), QVariant::fromValue(database->LastRowID()),
                               QVariant::fromValue(database));
    return true;
}

}

QString settingUI5::keytoPMSetKey(const QString& key)
{
    // Linear search of the fixed table; the first match wins.
    for (const auto& [preference, argument] : kPMSetArguments) {
        if (fw::eq(key, QLatin1String(preference)))
            return QLatin1String(argument);
    }
    // An empty name tells addSystemSettingChanges that pmset has no argument for the key.
    return {};
}

void settingUI5::button_saveSettings_Action(fw::PushButton& control)
{
    (void)control;
    using namespace settingUI5Save;

    // Maps each of the eleven option boxes (indices 0 to 10) from its settings key to its caption,
    // for the change list labels.
    QHash<QString, QString> captions;
    for (qint64 index = 0; index <= 10; ++index) {
        const settingUI5Controls::sleepValue* box = sleepValue(index);
        captions.insert(box->tag, box->text());
    }

    // The adaptor is always handled, as index 0; the battery follows only when its options are
    // shown.
    std::vector<Source> sources{{QStringLiteral("-c"), kCaptionPowerAdaptor(),
                                 saveSubDictionary(originalSettings, QStringLiteral("AC Power")),
                                 saveDictionaryOf(currentChargerSettings), dozoveDararOdazuvazod::powerAdaptorOptions()}};
    if (showBatteryOptions)
        sources.push_back({QStringLiteral("-b"), kCaptionBattery(),
                           saveSubDictionary(originalSettings, QStringLiteral("Battery Power")),
                           saveDictionaryOf(currentBatterySettings), dozoveDararOdazuvazod::batteryOptions()});

    Changes changes;
    for (const Source& source : sources)
        addSystemSettingChanges(source, captions, changes);
    // Slot 0 takes the adaptor's new option set and slot 1 the battery's, in the order of sources.
    qint64 newOptions[2] = {0, 0};
    for (size_t index = 0; index < sources.size(); ++index)
        newOptions[index] = addOwnOptionChanges(sources[index], changes);
    // With no driver there is no Smart Power Nap change.
    if (WKGT)
        addSmartPowerNapChange(WKGT->needsSaving(), WKGT->enabled, WKGT->saveScript(), changes);
    // Scripts are stored here, before approval and before the option key check, so they are kept
    // after a preview or a refused approval.
    storeScripts(currentScriptData, changes);

    // When nothing differs the window closes with no approval, no stored option sets and no
    // history row.
    if (changes.entries.isEmpty()) {
        close();
        return;
    }

    // Only pmset and Smart Power Nap lines need approval; own options and script changes are
    // stored without it.
    if (!changes.scriptLines.isEmpty()) {
        const QString script = privilegedScript(changes.scriptLines);
        // With the option key held, Save only shows the script and the entries and then returns:
        // nothing runs, no option set is stored and the window stays open.
        if (optionKeyDown()) {
            fw::DialogRequest preview;
            preview.message = QStringLiteral("script\n\n") + script + QStringLiteral("\n\n")
                + changes.entries.join(QLatin1Char('\n'));
            fw::DialogHost::run(preview);
            return;
        }
        QString error;
        // A nonzero answer means the script failed or approval was refused: the window stays open,
        // the option sets are not stored and nothing is recorded.
        if (KIV::appleScriptExecuteShellScriptWithAuthorization(script.trimmed(), kSavePrompt, error) != 0) {
            KIV::msgBoxError(kUnableToModify, error, kSaveContext);
            return;
        }
        if (changes.needsRestart) {
            fw::DialogRequest restart;
            restart.title = kRestartTitle;
            restart.message = kRestartMessage;
            fw::DialogHost::run(restart);
        }
    }

    // Reached after a successful script, or when no script was needed.
    dozoveDararOdazuvazod::setPowerAdaptorOptions(newOptions[0]);
    dozoveDararOdazuvazod::setBatteryOptions(newOptions[1]);

    // The window closes whether or not the row was written; any failure has already been shown by
    // recordSettingsChange.
    recordSettingsChange(changes.entries.join(QLatin1Char('\n')), kSaveContext);
    close();
}

void settingUI5::button_cancel_Action(fw::PushButton& control)
{
    (void)control;
    // Closes without any of Save's steps, so this action stores no working value, option set or
    // script.
    close();
}
