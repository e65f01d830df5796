// The power settings editor: Save and Cancel, and the pmset argument names.
#include "settings/settingUI5.h"

QString settingUI5::keytoPMSetKey(const QString& key)
{
    (void)key;
    return {};
}

void settingUI5::button_saveSettings_Action(fw::PushButton& control)
{
    (void)control;
}

void settingUI5::button_cancel_Action(fw::PushButton& control)
{
    (void)control;
}
