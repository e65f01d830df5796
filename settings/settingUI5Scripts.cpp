// The power settings editor: the sleep and wake script fields and their enable boxes.
#include "settings/settingUI5.h"

KLFileSelector& settingUI5::scriptsWakeField() const
{
    return *scriptsWakeField_;
}

KLFileSelector& settingUI5::scriptsSleepField() const
{
    return *scriptsSleepField_;
}

bool settingUI5::scriptsWakeField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file)
{
    (void)control;
    (void)file;
    return false;
}

void settingUI5::scriptsWakeField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu)
{
    (void)control;
    (void)menu;
}

void settingUI5::scriptsWakeField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item)
{
    (void)control;
    (void)item;
}

void settingUI5::scriptsWakeField_Open(KLFileSelector& control)
{
    (void)control;
}

void settingUI5::scriptsWakeField_fileChanged(KLFileSelector& control)
{
    (void)control;
}

void settingUI5::scriptEnabled_Action(settingUI5Controls::scriptEnabled& control)
{
    (void)control;
}

bool settingUI5::scriptsSleepField_acceptDroppedFile(KLFileSelector& control, const QFileInfo& file)
{
    (void)control;
    (void)file;
    return false;
}

void settingUI5::scriptsSleepField_actionMenuCreate(KLFileSelector& control, fw::MenuItem*& menu)
{
    (void)control;
    (void)menu;
}

void settingUI5::scriptsSleepField_actionMenuSelected(KLFileSelector& control, fw::MenuItem& item)
{
    (void)control;
    (void)item;
}

void settingUI5::scriptsSleepField_Open(KLFileSelector& control)
{
    (void)control;
}

void settingUI5::scriptsSleepField_fileChanged(KLFileSelector& control)
{
    (void)control;
}
