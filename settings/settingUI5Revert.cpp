// The power settings editor: Restore Defaults, help, the notification settings button, icons and Smart Power Nap.
#include "settings/settingUI5.h"

void settingUI5::iconWell_Open(settingUI5Controls::iconWell& control)
{
    (void)control;
}

void settingUI5::infoLabel_Open(settingUI5Controls::infoLabel& control)
{
    (void)control;
}

void settingUI5::notificationsButton_Action(fw::PushButton& control)
{
    (void)control;
}

void settingUI5::smartPowerNapDescription_Open(fw::Label& control)
{
    (void)control;
}

void settingUI5::smartPowerNap_Action(fw::CheckBox& control)
{
    (void)control;
}

void settingUI5::button_revertToDefaults_Action(fw::PushButton& control)
{
    (void)control;
}

void settingUI5::button_showHelp_Action(fw::PushButton& control)
{
    (void)control;
}
