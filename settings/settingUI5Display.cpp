// The power settings editor: showing a source's settings, the option boxes and the display-sleep minutes.
#include "settings/settingUI5.h"

void settingUI5::displayPowerSettings()
{
}

void settingUI5::updateSelector()
{
}

void settingUI5::sleepValue_Action(settingUI5Controls::sleepValue& control)
{
    (void)control;
}

void settingUI5::displaySleepTimer_TextChange(fw::TextField& control)
{
    (void)control;
}
