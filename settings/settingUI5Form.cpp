// The power settings editor: the form: every control in its order, its design, and the connection of its events.
#include "settings/settingUI5.h"

void settingUI5::CreateControls()
{
    _CreateControls0();
    _CreateControls1();
}

void settingUI5::_CreateControls0()
{
}

void settingUI5::_CreateControls1()
{
}
