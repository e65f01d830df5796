// The power settings editor: the editor's texts.
#include "settings/settingUI5.h"

#include "kit/KIVLocalizedText.h"

// U+F8FF is drawn by the system fonts as the maker's logo.
#define SETTINGUI5_LOGO "\xEF\xA3\xBF"

// Each text is looked up under "settingUI5." followed by its own name, with the English text
// passed alongside and the language passed through.
QString settingUI5::kCaptionDisableWifiduringsleep(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionDisableWifiduringsleep", "Disable Wi-Fi during sleep", language);
}

QString settingUI5::kCaptionDisableBluetoothDuringSleep(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionDisableBluetoothDuringSleep", "Disable Bluetooth during sleep",
                              language);
}

QString settingUI5::kCaptionPauseAppleMusic(const QString& language)
{
    // The macro's bytes join the neighbouring literals into one, so the text carries that
    // character between "Pause " and " Music"; the key stays plain.
    return KIV::localizedText("settingUI5.kCaptionPauseAppleMusic", "Pause " SETTINGUI5_LOGO " Music during sleep",
                              language);
}

QString settingUI5::kCaptionPreventsSleep(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionPreventsSleep", "This Mac won't fall asleep", language);
}

QString settingUI5::kCaptionBreaksFindMy(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionBreaksFindMy", "Stops \"Find My Mac\" working", language);
}

QString settingUI5::kAuthorizeCaption(const QString& language)
{
    return KIV::localizedText("settingUI5.kAuthorizeCaption", "Authorize", language);
}

// The long text is written as adjacent literals, which the compiler joins into one string.
QString settingUI5::kWakeForMaintenanceDescriptionLong(const QString& language)
{
    return KIV::localizedText("settingUI5.kWakeForMaintenanceDescriptionLong",
                              "When enabled, this Mac will wake once an hour to back up using Time Machine, check "
                              "email, calendar, photos and other iCloud operations.",
                              language);
}

// The adaptor's name in change list entries, as in "... on Power Adaptor"; Save gives it to the
// adaptor's Source.
QString settingUI5::kCaptionPowerAdaptor(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionPowerAdaptor", "Power Adaptor", language);
}

// The battery's name in change list entries, used only when Save handles battery options.
QString settingUI5::kCaptionBattery(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionBattery", "Battery", language);
}

QString settingUI5::kDisplaySleepInfoDefault(const QString& language)
{
    return KIV::localizedText("settingUI5.kDisplaySleepInfoDefault",
                              "Values less than 1 will prevent the display and Mac from falling asleep.", language);
}

QString settingUI5::kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource(
    const QString& language)
{
    return KIV::localizedText(
        "settingUI5.kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource",
        "Option disabled as the macOS suggests this option may not be available on this Mac or for this power "
        "source",
        language);
}

QString settingUI5::kMusicIntegrationRequires1015OrNewer(const QString& language)
{
    // Here the macro also sits inside the key, so the key is not the plain method name and holds
    // that character; a translation must use that exact key.
    return KIV::localizedText("settingUI5.k" SETTINGUI5_LOGO "MusicIntegrationRequires1015OrNewer",
                              SETTINGUI5_LOGO " Music control requires 10.15 or newer", language);
}

// changeListEntry replaces the three tags, so a translation that drops a tag drops that part of
// each entry; the double quotes around the label belong to the template.
QString settingUI5::kChangeListEntry(const QString& language)
{
    return KIV::localizedText("settingUI5.kChangeListEntry", "<status/> \"<keyLabel/>\" on <source/>", language);
}

QString settingUI5::kCaptionEnabled(const QString& language)
{
    // Status word for change list entries and for the Smart Power Nap entry; kCaptionDisabled
    // gives the opposite word.
    return KIV::localizedText("settingUI5.kCaptionEnabled", "Enabled", language);
}

QString settingUI5::kCaptionDisabled(const QString& language)
{
    return KIV::localizedText("settingUI5.kCaptionDisabled", "Disabled", language);
}

QString settingUI5::kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer(const QString& language)
{
    // Prompt text for the approval of a reset, with its own key, apart from the prompt that Save
    // shows.
    return KIV::localizedText("settingUI5.kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer",
                              "Resetting the power management settings requires an approval by you the customer.",
                              language);
}

QString settingUI5::kUnableToResetPowerManagmentSettings(const QString& language)
{
    return KIV::localizedText("settingUI5.kUnableToResetPowerManagmentSettings",
                              "Unable to reset Power Management settings", language);
}

QString settingUI5::kSettingsRevertToDefaults(const QString& language)
{
    return KIV::localizedText("settingUI5.kSettingsRevertToDefaults", "Settings revert to defaults", language);
}

#undef SETTINGUI5_LOGO
