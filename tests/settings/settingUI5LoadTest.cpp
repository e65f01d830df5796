#include "settings/settingUI5.h"

#include <gtest/gtest.h>

namespace {

TEST(settingUI5Texts, EnglishDefaults)
{
    struct Case {
        QString (*text)(const QString&);
        const char* expected;
    };
    const Case cases[] = {
        {settingUI5::kCaptionDisableWifiduringsleep, "Disable Wi-Fi during sleep"},
        {settingUI5::kCaptionDisableBluetoothDuringSleep, "Disable Bluetooth during sleep"},
        {settingUI5::kCaptionPauseAppleMusic, "Pause \xEF\xA3\xBF Music during sleep"},
        {settingUI5::kCaptionPreventsSleep, "This Mac won't fall asleep"},
        {settingUI5::kCaptionBreaksFindMy, "Stops \"Find My Mac\" working"},
        {settingUI5::kAuthorizeCaption, "Authorize"},
        {settingUI5::kWakeForMaintenanceDescriptionLong,
         "When enabled, this Mac will wake once an hour to back up using Time Machine, check email, calendar, "
         "photos and other iCloud operations."},
        {settingUI5::kCaptionPowerAdaptor, "Power Adaptor"},
        {settingUI5::kCaptionBattery, "Battery"},
        {settingUI5::kDisplaySleepInfoDefault, "Values less than 1 will prevent the display and Mac from falling asleep."},
        {settingUI5::kToolTipOptionDisabledAsTheMacOSSuggestsThisOptionMayNotBeAvailableOnThisMacOrForThisPowerSource,
         "Option disabled as the macOS suggests this option may not be available on this Mac or for this power source"},
        {settingUI5::kMusicIntegrationRequires1015OrNewer, "\xEF\xA3\xBF Music control requires 10.15 or newer"},
        {settingUI5::kChangeListEntry, "<status/> \"<keyLabel/>\" on <source/>"},
        {settingUI5::kCaptionEnabled, "Enabled"},
        {settingUI5::kCaptionDisabled, "Disabled"},
        {settingUI5::kResettingThePowerManagmentSettingsRequiresAnApprovalByYouTheCustomer,
         "Resetting the power management settings requires an approval by you the customer."},
        {settingUI5::kUnableToResetPowerManagmentSettings, "Unable to reset Power Management settings"},
        {settingUI5::kSettingsRevertToDefaults, "Settings revert to defaults"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text(QString()), QString::fromUtf8(c.expected));
        EXPECT_EQ(c.text(QStringLiteral("de")), QString::fromUtf8(c.expected));
    }
}

}
