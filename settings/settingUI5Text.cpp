// The power settings editor: the editor's texts.
#include "settings/settingUI5.h"

QString settingUI5::kCaptionDisableWifiduringsleep(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionDisableBluetoothDuringSleep(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionPauseAppleMusic(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionPreventsSleep(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionBreaksFindMy(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kAuthorizeCaption(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kWakeForMaintenanceDescriptionLong(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionPowerAdaptor(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionBattery(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kDisplaySleepInfoDefault(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kMusicIntegrationRequires1015OrNewer(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kChangeListEntry(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionEnabled(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kCaptionDisabled(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kUnableToResetPowerManagmentSettings(const QString& language)
{
    (void)language;
    return {};
}

QString settingUI5::kSettingsRevertToDefaults(const QString& language)
{
    (void)language;
    return {};
}
