#pragma once
// One temporary home for the whole test binary: the standard user defaults are made once
// per process and keep the folder they were made in.
#include "support/TempHome.h"

inline testsupport::TempHome& trackingHome()
{
    static testsupport::TempHome home;
    return home;
}
