// The power settings editor: the Music automation permission.
#include "settings/settingUI5.h"

void settingUI5::button_appleMusicAuthorize_Action(fw::PushButton& control)
{
    (void)control;
}
