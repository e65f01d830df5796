// The power settings editor: opening, loading the power preferences, the current power source and the source switch.
#include "settings/settingUI5.h"

void settingUI5::Open()
{
}

void settingUI5::Close()
{
}

void settingUI5::Paint(fw::Graphics& g, const fw::PaintAreas& areas)
{
    (void)g;
    (void)areas;
}

void settingUI5::loadPowerSettings()
{
}

    // it cannot tell.
QString settingUI5::currentPowerSource() const
{
    return {};
}

void settingUI5::sourceSelector_Open(fw::SegmentedButton& control)
{
    (void)control;
}

void settingUI5::sourceSelector_Pressed(fw::SegmentedButton& control, qint64 segment)
{
    (void)control;
    (void)segment;
}
